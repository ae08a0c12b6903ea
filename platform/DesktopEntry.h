#pragma once
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A program's freedesktop desktop entry, found the way the desktop finds it by its file name:
// in the user's folder ($XDG_DATA_HOME/applications) first, then in those of $XDG_DATA_DIRS.
// The first one found is the one file managers use.
class DesktopEntry {
  public:
    explicit DesktopEntry(std::string fileName) : fileName_(std::move(fileName)) {}

    // The user's entry: $XDG_DATA_HOME/applications/<name> (~/.local/share when unset); empty
    // when neither names an absolute folder.
    std::string UserPath() const;
    // Every place searched, in the desktop's order.
    std::vector<std::string> SearchPaths() const;
    // The entry the desktop uses, if any exists.
    std::optional<std::string> FirstFound() const;
    // Whether the entry's Exec line starts a program that exists and may be run (a bare name
    // is looked for in $PATH).
    static bool StartsWorkingProgram(const std::string& entryPath);
    // The program of an Exec line: its first argument, unquoted.
    static std::string ExecProgram(const std::string& entryText);
    // The entry with its Exec and TryExec lines naming the program by its full path, quoted
    // and escaped as the desktop reads it back.
    static std::string WithProgram(const std::string& entryText, const std::string& programPath);
    // Writes the user's entry and refreshes the user's desktop database, so that file managers
    // offer the program at once. False when the entry could not be written.
    bool WriteUserEntry(const std::string& text) const;

    // Where an installation put this entry, relative to a program in
    // <prefix>/libexec/sonoprobe/: a copy with one there is installed; any other runs from where
    // it was built or copied.
    std::string InstalledPath(const std::string& programPath) const;
    bool IsInstalled(const std::string& programPath) const;
    // The installed entry, made to start this very program.
    std::string InstalledTextFor(const std::string& programPath) const;
    // Offers an installed program to the desktop through the user's entry when the entry the
    // desktop uses starts no working program. Failures are skipped: the program runs without it.
    void OfferInstalledProgram(const std::string& programPath) const;

  private:
    std::string fileName_;
};

} // namespace platform
