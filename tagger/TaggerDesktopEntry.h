#pragma once
#include <string>

namespace tagger {

// The tagger's freedesktop desktop entry (~/.local/share/applications), through which file
// managers offer it for folders. Written at start when it is missing or names another program
// file.
class TaggerDesktopEntry {
  public:
    static constexpr char FileName[] = "orvane-trackwright.desktop";

    explicit TaggerDesktopEntry(std::string programPath);
    // Empty when neither XDG_DATA_HOME nor HOME is an absolute path.
    static std::string Path();
    std::string Text() const;
    // Failures are skipped: the program runs without its entry.
    void Update() const;

  private:
    std::string programPath_;
};

} // namespace tagger
