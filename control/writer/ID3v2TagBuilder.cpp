/*
 * Builds the version 2.3 frames of the seven written fields and the header that goes in front of
 * them. Frame picks the 8-bit code-page form when the text survives a round trip through the code
 * page, and UTF-16 with a byte-order mark otherwise. COMM frames get a language and an empty
 * description before the text. Tag checks the body size against the header's 28 bits and prepends
 * the header.
 */
#include "control/writer/ID3v2TagBuilder.h"

#include "control/writer/ID3v2FrameConverter.h"
#include "platform/CodePage.h"

namespace control {
namespace {

constexpr char EncodingCodePage = 0;
constexpr char EncodingUtf16 = 1;
constexpr char ByteOrderMark[] = "\xFF\xFE";
constexpr char Language[] = "eng";
// The header stores the size in four bytes of seven bits each.
constexpr uint32_t MaxTagBodySize = (1u << 28) - 1;

void AppendUtf16LE(std::string& out, const std::u16string& text) {
    for (char16_t unit : text) {
        // Low byte first, to match the FF FE byte-order mark.
        out.push_back(static_cast<char>(unit & 0xFF));
        out.push_back(static_cast<char>(unit >> 8));
    }
}

// A text up to its first zero character, as the text of a frame ends there.
std::u16string UpToZero(const std::u16string& text) {
    return text.substr(0, text.find(u'\0'));
}

} // namespace

std::string ID3v2TagBuilder::UnicodeFrame(const char* id, const std::u16string& text) {
    std::string data(1, EncodingUtf16);
    data.append(ByteOrderMark, 2);
    AppendUtf16LE(data, UpToZero(text));
    // Two zero bytes end a UTF-16 text.
    data.append(2, '\0');
    return ID3v2FrameConverter::Version3Frame(id, data, 0, 0);
}

std::string ID3v2TagBuilder::UnicodeComment(const std::u16string& text) {
    std::string data(1, EncodingUtf16);
    data.append(Language, 3);
    // The description carries its own byte-order mark and two-byte terminator, and the text after
    // it gets a second mark.
    data.append(ByteOrderMark, 2); // the empty description
    data.append(2, '\0');
    data.append(ByteOrderMark, 2);
    AppendUtf16LE(data, UpToZero(text));
    return ID3v2FrameConverter::Version3Frame("COMM", data, 0, 0);
}

std::string ID3v2TagBuilder::EightBitFrame(const char* id, const std::string& bytes) {
    std::string data(1, EncodingCodePage);
    data.append(bytes);
    data.push_back('\0');
    return ID3v2FrameConverter::Version3Frame(id, data, 0, 0);
}

std::string ID3v2TagBuilder::EightBitComment(const std::string& bytes) {
    std::string data(1, EncodingCodePage);
    data.append(Language, 3);
    // In encoding 0, a single zero byte is the empty description's terminator.
    data.push_back('\0'); // the empty description
    data.append(bytes);
    return ID3v2FrameConverter::Version3Frame("COMM", data, 0, 0);
}

std::string ID3v2TagBuilder::Frame(const char* id, const std::u16string& text, bool useUnicode,
                                   uint32_t codePage) {
    const bool comment = std::string_view(id) == "COMM";
    if (!useUnicode) {
        // A character missing from the code page comes back as the default character, so the
        // decoded text differs and the frame falls back to UTF-16.
        const std::string bytes = platform::EncodeCodePage(text, codePage);
        // The code page's default character stands for what it lacks: such text goes Unicode.
        if (platform::DecodeCodePage(bytes, codePage) == text)
            return comment ? EightBitComment(bytes) : EightBitFrame(id, bytes);
    }
    return comment ? UnicodeComment(text) : UnicodeFrame(id, text);
}

std::vector<ID3v2FieldFrame> ID3v2TagBuilder::FieldFrames(const ID3v2TagTexts& texts,
                                                          bool useUnicode, uint32_t codePage) {
    const struct {
        const char* id;
        TagField field;
        const std::u16string& text;
    } order[] = {
        {"TPE1", TagField::Artist, texts.artist},   {"TALB", TagField::Album, texts.album},
        {"TIT2", TagField::Title, texts.title},     {"TRCK", TagField::TrackNum, texts.trackNum},
        {"TCON", TagField::Genre, texts.genre},     {"TYER", TagField::Year, texts.year},
        {"COMM", TagField::Comment, texts.comment},
    };
    std::vector<ID3v2FieldFrame> frames;
    for (const auto& [id, field, text] : order) {
        // Texts are cut at their first zero before conversion, so the round-trip comparison sees
        // the same cut text.
        const std::u16string shown = UpToZero(text);
        // Only the comment is left out when empty; an empty field of any other kind still gets a
        // frame.
        if (field != TagField::Comment || !shown.empty())
            frames.push_back({field, Frame(id, shown, useUnicode, codePage)});
    }
    return frames;
}

std::optional<std::string> ID3v2TagBuilder::Tag(const std::string& frames) {
    if (frames.size() > MaxTagBodySize)
        return std::nullopt;
    const auto size = static_cast<uint32_t>(frames.size());
    // "ID3", major version 3, revision 0, no flags.
    std::string tag("ID3\x03\x00\x00", 6);
    // A 300-byte body gives the size bytes 0, 0, 2 and 44, since 300 = 2 × 128 + 44.
    for (int shift = 21; shift >= 0; shift -= 7)
        tag.push_back(static_cast<char>(size >> shift & 0x7F));
    return tag + frames;
}

} // namespace control
