#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// The real names of tests/fixtures/codepages/legacy-names.tsv written as tag bytes: each line
// once as an ID3v1 tag (fields cut to 30 bytes on a character boundary) and once as ID3v2.3
// frames with encoding 0 (whole).
struct LegacyNameFile {
    uint32_t codePage; // 20127 for ASCII names
    std::string language;
    std::string folder;       // artist / album / form
    std::string artistFolder; // artist / form
    bool id3v1 = false;
    // Title, artist, album: the bytes the tag holds and the text they stand for.
    std::vector<std::string> bytes;
    std::vector<std::u16string> expected;
};

// Reads the list; throws std::runtime_error when a line is malformed or a name does not fit
// its code page exactly.
std::vector<LegacyNameFile> LoadLegacyNameSet(const std::string& path);

} // namespace testsupport
