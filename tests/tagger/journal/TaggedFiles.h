#pragma once
#include <string>

namespace journaltest {

// The kinds of tagged MP3 files users have, each made by a real encoder and tagged by
// mutagen: a version 2.3 tag with cover art, a version 2.3 tag in 8-bit (Latin-1) text, a
// version 2.4 tag in UTF-8, and no tag at all.
enum class TagKind { CoverArt, EightBit, Version24, None };

// Writes such a file; false (with the reason) when ffmpeg or mutagen is missing.
bool MakeTaggedFile(const std::string& path, TagKind kind, std::string& why);
const char* TagKindName(TagKind kind);

} // namespace journaltest
