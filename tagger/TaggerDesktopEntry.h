#pragma once
#include <string>

namespace tagger {

// File managers offer the tagger for folders through its freedesktop desktop entry, which the
// installation puts into <prefix>/share/applications/; an installed copy that the desktop does
// not find that way writes the user's own at start.
class TaggerDesktopEntry {
  public:
    static constexpr char FileName[] = "orvane-trackwright.desktop";

    // Failures are skipped: the program runs without its entry.
    static void Refresh(const std::string& programPath);
};

} // namespace tagger
