#pragma once
#include <optional>
#include <string>

namespace tagger {

// A playlist file as text to show and edit: read as UTF-8, or in the ANSI code page when it is
// not valid UTF-8 (lists written by older programs), up to a zero byte if there is one. The
// text has "\n" line breaks; writing it back restores the file's own CR LF when it had them.
class PlaylistFile {
  public:
    struct Content {
        std::u16string text;
        bool crLf = false;
    };

    // Nothing when the file cannot be read.
    static std::optional<Content> Read(const std::string& path);
    // The text as UTF-8, replacing the file in one step. 0, or the errno of the failure with
    // the file as it was.
    static int Write(const std::string& path, const Content& content);
    // Writes a new playlist in one step: 0 or the errno of the failure.
    static int WriteBytes(const std::string& path, const std::string& bytes);
};

} // namespace tagger
