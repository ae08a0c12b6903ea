#pragma once
#include <array>
#include <string>

namespace platform {
class RegistryHive;
}

namespace viewer {

// The "Sonoprobe" verb on the supported audio files: written into the registry as the shell
// menus of the system read it on every start when missing or different (the program may have
// moved), and never removed. File managers offer the program through a freedesktop desktop
// entry: the installation puts one into <prefix>/share/applications/; an installed copy that
// the desktop does not find that way writes the user's own.
class ShellVerbs {
  public:
    static constexpr std::array<const char16_t*, 9> AssociatedExtensions = {
        u".ac3", u".mp3", u".dts", u".ogg", u".flac", u".wav", u".pcm", u".ape", u".wv"};
    static constexpr char DesktopEntryName[] = "orvane-sonoprobe.desktop";

    explicit ShellVerbs(std::string programPath) : programPath_(std::move(programPath)) {}

    // The program in quotes, then "%1" in quotes.
    std::u16string VerbCommand() const;
    // The registry verbs of every extension, then the user's desktop entry when one is needed.
    // Failures are skipped.
    void Refresh() const;

    // $XDG_DATA_HOME/applications/ (~/.local/share/applications/ when unset) and the entry's
    // name; empty when neither names an absolute folder.
    static std::string DesktopEntryPath();
    // The installed entry, made to start this very program.
    std::string DesktopEntryText() const;
    // Where an installation put the entry, relative to the program: a copy with one there is
    // installed; any other runs from where it was built or copied.
    std::string InstalledEntryPath() const;
    bool IsInstalledCopy() const;

  private:
    void RefreshExtension(platform::RegistryHive& model, const std::u16string& extension) const;
    void UpdateCommandKey(platform::RegistryHive& model, const std::u16string& key) const;

    std::string programPath_;
};

} // namespace viewer
