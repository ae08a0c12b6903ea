#pragma once
#include <string>

namespace tagger {

// The tagger's freedesktop desktop entry, through which file managers offer it for folders.
// Installing puts it into share/applications; at start an installed copy writes the user's
// entry when the entry the desktop finds starts no working program. A copy run from a build
// folder leaves the user's desktop alone.
class TaggerDesktopEntry {
  public:
    static constexpr char FileName[] = "orvane-trackwright.desktop";

    explicit TaggerDesktopEntry(std::string programPath);
    // <prefix>/lib/sonoprobe/Trackwright beside <prefix>/share/applications/.
    std::string InstalledEntryPath() const;
    // Failures are skipped: the program runs without its entry.
    void Update() const;

  private:
    std::string programPath_;
};

} // namespace tagger
