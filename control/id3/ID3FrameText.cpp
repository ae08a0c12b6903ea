/*
 * Turns the text of ID3v2 frame data into the form the tag texts keep. UTF-16 data is reduced to
 * its units before the first zero unit and converted to UTF-8, UTF-8 data loses its BOM and
 * everything from its first zero, and 8-bit data stays as it is. ID3TerminatedLength finds the end
 * of a zero-terminated string in the frame's encoding. DecodeID3Comment uses it to split a comment
 * frame into its description and its text.
 */
#include "control/id3/ID3FrameText.h"

#include "platform/CodePage.h"

namespace control {
namespace {

// The values of a frame's encoding byte.
enum : uint8_t { Latin1 = 0, Utf16WithBom = 1, Utf16BE = 2, Utf8 = 3 };

bool IsUtf16(uint8_t encoding) {
    return encoding == Utf16WithBom || encoding == Utf16BE;
}

bool StartsWith(std::string_view data, std::string_view prefix) {
    return data.substr(0, prefix.size()) == prefix;
}

// Units up to the first zero unit; an odd last byte is no whole unit and is dropped.
std::u16string Utf16Units(std::string_view bytes, bool bigEndian) {
    std::u16string text;
    // Only whole byte pairs are read: 5 bytes give at most two units.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<uint8_t>(bytes[i]);
        const auto second = static_cast<uint8_t>(bytes[i + 1]);
        const auto unit =
            static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
        if (unit == 0)
            break;
        text.push_back(unit);
    }
    return text;
}

ID3FrameText Utf16Text(std::string_view bytes, bool bigEndian) {
    // A byte-order mark overrides the endianness that the encoding implies, so UTF-16BE data that
    // starts with FF FE is read little-endian.
    if (StartsWith(bytes, "\xFF\xFE")) {
        bytes.remove_prefix(2);
        bigEndian = false;
    } else if (StartsWith(bytes, "\xFE\xFF")) {
        bytes.remove_prefix(2);
        bigEndian = true;
    }
    // The result is flagged UTF-8 even when no unit is left.
    return {platform::Utf16ToUtf8(Utf16Units(bytes, bigEndian)), true};
}

ID3FrameText Utf8Text(std::string_view bytes) {
    if (StartsWith(bytes, "\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    // Without a zero, find returns npos and substr keeps all the bytes.
    return {std::string(bytes.substr(0, bytes.find('\0'))), true};
}

// A description that is empty, or starts with its terminator, holds no character.
bool IsEmptyText(const ID3FrameText& text) {
    return text.bytes.empty() || text.bytes.front() == '\0';
}

} // namespace

ID3FrameText DecodeID3FrameText(uint8_t encoding, std::string_view data) {
    switch (encoding) {
    case Utf16WithBom:
        return Utf16Text(data, false);
    case Utf16BE:
        return Utf16Text(data, true);
    case Utf8:
        return Utf8Text(data);
    default:
        // A little-endian byte-order mark marks UTF-16 even behind an 8-bit encoding byte.
        if (StartsWith(data, "\xFF\xFE"))
            return Utf16Text(data, false);
        // 8-bit text comes back whole, zero bytes included, and is not flagged UTF-8.
        return {std::string(data), false};
    }
}

size_t ID3TerminatedLength(uint8_t encoding, std::string_view data) {
    if (!IsUtf16(encoding)) {
        const size_t zero = data.find('\0');
        // For example "ab\0cd" gives 3, the terminator included.
        return zero == std::string_view::npos ? data.size() : zero + 1;
    }
    // Only zero pairs that start at an even offset count: 61 00 00 62 00 00 gives 6, not 3.
    for (size_t i = 0; i + 1 < data.size(); i += 2)
        if (data[i] == '\0' && data[i + 1] == '\0')
            return i + 2;
    return data.size();
}

ID3CommentText DecodeID3Comment(std::string_view data) {
    constexpr size_t LanguageEnd = 4; // the encoding byte and three language bytes
    // Data too short for the encoding and language bytes gives an empty, non-UTF-8 text without a
    // description.
    if (data.size() < LanguageEnd)
        return {};
    const auto encoding = static_cast<uint8_t>(data[0]);
    std::string_view rest = data.substr(LanguageEnd);
    const size_t descriptionLength = ID3TerminatedLength(encoding, rest);
    const ID3FrameText description =
        DecodeID3FrameText(encoding, rest.substr(0, descriptionLength));
    ID3CommentText comment;
    comment.hasDescription = !IsEmptyText(description);
    // The text starts right after the description's terminator; when the description has none, it
    // takes the rest of the data and the text is empty.
    comment.text = DecodeID3FrameText(encoding, rest.substr(descriptionLength));
    return comment;
}

} // namespace control
