/*
 * Converts between file names as bytes and paths as UTF-16 so that any byte sequence comes back
 * unchanged. PathToWide decodes valid UTF-8 to UTF-16 and turns each byte of an ill-formed
 * sequence into one lone surrogate, EscapeBase plus the byte; WideToPath turns those units back
 * into their bytes and encodes everything else as UTF-8. Text that is all ASCII is copied unit for
 * unit in both directions. PathForDisplay hides escaped bytes behind U+FFFD, and
 * PathAsGivenOrUnquoted checks the disk through WideToPath before dropping quotes.
 */
#include "platform/PathEncoding.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace platform {
namespace {

// Adding a byte gives its escape unit: byte 0xE9 becomes U+DCE9. Only bytes 0x80-0xFF are ever
// escaped, so only U+DC80-U+DCFF is used.
constexpr char16_t EscapeBase = 0xDC00;

bool IsAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
}

bool IsAscii(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
}

bool IsEscapedByte(UChar32 c) {
    // Only this range is taken back as bytes; a lone surrogate anywhere else in U+D800-U+DFFF is
    // not an escaped byte.
    return c >= EscapeBase + 0x80 && c <= EscapeBase + 0xFF;
}

} // namespace

std::u16string PathToWide(std::string_view bytes) {
    if (IsAscii(bytes))
        return std::u16string(bytes.begin(), bytes.end());
    std::u16string wide;
    wide.reserve(bytes.size());
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int64_t>(bytes.size());
    for (int64_t i = 0; i < length;) {
        const int64_t start = i;
        UChar32 c = 0;
        U8_NEXT(data, i, length, c);
        if (c >= 0) {
            // Makes room for one unit, or two for a code point above U+FFFF (a surrogate pair),
            // then writes c at the first of them.
            wide.append(c > 0xFFFF ? 2 : 1, u'\0');
            size_t at = wide.size() - (c > 0xFFFF ? 2 : 1);
            U16_APPEND_UNSAFE(wide.data(), at, c);
            continue;
        }
        // Ill-formed bytes are never ASCII, so each one maps to U+DC80-U+DCFF.
        for (int64_t k = start; k < i; ++k)
            wide.push_back(static_cast<char16_t>(EscapeBase + data[k]));
    }
    return wide;
}

std::string WideToPath(std::u16string_view path) {
    if (IsAscii(path))
        return std::string(path.begin(), path.end());
    std::string bytes;
    // One UTF-16 unit needs at most three UTF-8 bytes, and a pair needs four, so three bytes per
    // unit always suffices.
    bytes.reserve(path.size() * 3);
    const auto length = static_cast<int64_t>(path.size());
    for (int64_t i = 0; i < length;) {
        UChar32 c = 0;
        // U16_NEXT hands back a lone surrogate as its own value, so U+DCE9 arrives as c = 0xDCE9
        // and is written as byte 0xE9.
        U16_NEXT(path.data(), i, length, c);
        if (IsEscapedByte(c)) {
            bytes.push_back(static_cast<char>(c - EscapeBase));
            continue;
        }
        if (U_IS_SURROGATE(c))
            c = 0xFFFD; // no name can hold it; it was never a byte of one
        uint8_t encoded[4];
        int32_t size = 0;
        U8_APPEND_UNSAFE(encoded, size, c);
        bytes.append(reinterpret_cast<const char*>(encoded), static_cast<size_t>(size));
    }
    return bytes;
}

std::u16string PathForDisplay(std::u16string_view path) {
    std::u16string shown(path);
    // Escaped bytes are always lone units, so checking each unit on its own finds all of them.
    for (char16_t& c : shown)
        if (IsEscapedByte(c))
            c = u'\uFFFD';
    return shown;
}

std::u16string PathAsGivenOrUnquoted(std::u16string path) {
    if (path.find(u'"') == std::u16string::npos)
        return path;
    struct stat info {};
    // Quotes stay when the quoted name exists or when stat fails for another reason, such as a
    // denied search; only a name that is surely missing is unquoted.
    if (::stat(WideToPath(path).c_str(), &info) == 0 || (errno != ENOENT && errno != ENOTDIR))
        return path;
    // Every double quote goes, not just those at the ends: "/tmp/a b" in quotes becomes /tmp/a b.
    path.erase(std::remove(path.begin(), path.end(), u'"'), path.end());
    return path;
}

} // namespace platform
