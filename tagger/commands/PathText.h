#pragma once
#include <QString>

#include <string>
#include <string_view>

namespace tagger {

// The one conversion between Qt text and file system paths in the tagger. Paths are bytes and
// need not be valid UTF-8; as text they keep each undecodable byte as a lone surrogate, so
// that the text turns back into the very same bytes. What a person sees shows such a byte as
// U+FFFD, and a path is never rebuilt from that.
class PathText {
  public:
    static QString FromPath(std::string_view bytes);
    static std::string ToPath(const QString& text);
    // The text of a path (or of path bytes) as the window shows it.
    static QString Shown(const QString& text);
    static QString Shown(std::string_view bytes);
};

} // namespace tagger
