/*
 * Reads a tab-separated list of names and their code pages and turns each line into two fixtures:
 * one written as an ID3v1 tag and one as ID3v2.3 frames. Each fixture holds the encoded bytes and
 * the UTF-16 text those bytes stand for. Every field must round-trip through its code page before
 * it is used. For the ID3v1 form, whole UTF-16 units are then dropped from the end until the
 * encoding fits the fixed field width.
 */
#include "tests/support/LegacyNameSet.h"

#include "platform/CodePage.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {
namespace {

// Byte width of the ID3v1 title, artist and album fields.
constexpr size_t ID3v1FieldBytes = 30;

// Keeps the empty field between two adjacent tabs, but a trailing tab adds no final empty field
// because getline stops at the end of the stream.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> parts;
    std::stringstream stream(line);
    std::string part;
    while (std::getline(stream, part, '\t'))
        parts.push_back(part);
    return parts;
}

// Encodes, then decodes again; any difference means the code page cannot hold the text exactly, so
// it throws, naming the page and the text.
std::string Encoded(const std::u16string& text, uint32_t page) {
    std::string bytes = platform::EncodeCodePage(text, page);
    if (platform::DecodeCodePage(bytes, page) != text)
        throw std::runtime_error("Not in code page " + std::to_string(page) + ": " +
                                 platform::Utf16ToUtf8(text));
    return bytes;
}

// The longest beginning of the text whose bytes fit an ID3v1 field.
std::u16string ID3v1Cut(const std::u16string& text, uint32_t page) {
    // Drops one UTF-16 unit at a time and re-encodes after each drop, so a multibyte character
    // leaves whole rather than as half its bytes; empty text comes back empty.
    std::u16string cut = text;
    while (platform::EncodeCodePage(cut, page).size() > ID3v1FieldBytes)
        cut.pop_back();
    return cut;
}

} // namespace

std::vector<LegacyNameFile> LoadLegacyNameSet(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("Cannot read " + path);
    std::vector<LegacyNameFile> files;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> parts = SplitTabs(line);
        if (parts.size() != 5)
            throw std::runtime_error("Malformed line: " + line);
        // std::stoul throws std::invalid_argument on a code page column that is not a number.
        const auto page = static_cast<uint32_t>(std::stoul(parts[0]));
        // Each line gives two files, the ID3v1 one first.
        for (bool id3v1 : {true, false}) {
            const std::string form = id3v1 ? " (ID3v1)" : " (ID3v2.3)";
            LegacyNameFile file{
                page, parts[1], parts[2] + " / " + parts[3] + form, parts[2] + form, id3v1, {}, {}};
            // Order is title (column 4), artist (column 2), album (column 3).
            for (const std::string& field : {parts[4], parts[2], parts[3]}) {
                std::u16string text = platform::Utf8ToUtf16(field);
                // Checks the whole field before the cut, so a name that does not fit its code page
                // is refused even when the cut would have removed the offending part.
                Encoded(text, page);
                if (id3v1)
                    text = ID3v1Cut(text, page);
                file.bytes.push_back(Encoded(text, page));
                file.expected.push_back(text);
            }
            files.push_back(std::move(file));
        }
    }
    return files;
}

} // namespace testsupport
