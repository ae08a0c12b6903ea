/*
 * Rewrites the data of a frame in encoding 2 or 3 as encoding 1. A layout string per frame id says
 * which bytes are copied and which strings are re-encoded. A Cursor walks the data by that layout,
 * and each encoded string is decoded to UTF-16 units and written back little-endian behind an FF
 * FE mark. The steps stop early when the data runs out, so missing trailing parts are simply not
 * written.
 */
#include "control/writer/ID3v2EncodingConverter.h"

#include "platform/CodePage.h"

#include <algorithm>

namespace control {
namespace {

constexpr uint8_t Utf16WithBom = 1;
constexpr uint8_t Utf16BE = 2;
constexpr uint8_t Utf8 = 3;

// The steps of a frame layout: E encoding byte, L three language bytes, B one byte, D eight
// date bytes, A Latin-1 string with its zero byte, S encoded string with its terminator,
// R the rest as encoded strings, Y the rest as encoded strings each followed by a 4-byte time
// stamp, X the rest as it is.
const char* LayoutOf(std::string_view id) {
    if (id == "TXXX")
        return "ESR";
    if (id == "WXXX")
        return "ESX";
    if (id == "COMM" || id == "USLT")
        return "ELSR";
    if (id == "USER")
        return "ELR";
    if (id == "APIC")
        return "EABSX";
    if (id == "GEOB")
        return "EASSX";
    if (id == "SYLT")
        return "ELBBSY";
    if (id == "OWNE")
        return "EADR";
    if (id == "COMR")
        return "EADABSSAX";
    if (id == "IPLS" || (!id.empty() && id[0] == 'T'))
        return "ER";
    return nullptr;
}

// Reads the data step by step; every take stays inside it.
class Cursor {
  public:
    Cursor(std::string_view data, uint8_t encoding) : rest_(data), encoding_(encoding) {}

    bool AtEnd() const { return rest_.empty(); }
    std::string_view Take(size_t count) {
        const std::string_view taken = rest_.substr(0, std::min(count, rest_.size()));
        rest_.remove_prefix(taken.size());
        return taken;
    }
    std::string_view TakeLatin1String() {
        const size_t zero = rest_.find('\0');
        return Take(zero == std::string_view::npos ? rest_.size() : zero + 1);
    }
    // An encoded string and whether its terminator followed it.
    std::string_view TakeEncodedString(bool& terminated) {
        // A UTF-16BE terminator is an all-zero unit at an even offset, so the zero high byte of a
        // character such as 00 41 is not taken for one; UTF-8 ends at any zero byte.
        const size_t unit = encoding_ == Utf16BE ? 2 : 1;
        for (size_t i = 0; i + unit <= rest_.size(); i += unit) {
            if (rest_.substr(i, unit).find_first_not_of('\0') == std::string_view::npos) {
                terminated = true;
                const std::string_view text = rest_.substr(0, i);
                rest_.remove_prefix(i + unit);
                return text;
            }
        }
        terminated = false;
        return Take(rest_.size());
    }

  private:
    std::string_view rest_;
    uint8_t encoding_;
};

std::u16string Decode(std::string_view text, uint8_t encoding) {
    if (encoding == Utf8)
        return platform::Utf8ToUtf16(text);
    std::u16string units;
    // Bytes are read as big-endian pairs; an odd last byte is dropped.
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        units.push_back(static_cast<char16_t>(static_cast<uint8_t>(text[i]) << 8 |
                                              static_cast<uint8_t>(text[i + 1])));
    return units;
}

void AppendUtf16String(std::string& out, std::string_view text, uint8_t encoding, bool terminated) {
    // Each string gets its own mark, as encoding 1 requires. A terminator is written only when the
    // source had one, so an unterminated last string stays unterminated.
    out.append("\xFF\xFE", 2);
    for (char16_t unit : Decode(text, encoding)) {
        out.push_back(static_cast<char>(unit & 0xFF));
        out.push_back(static_cast<char>(unit >> 8));
    }
    if (terminated)
        out.append(2, '\0');
}

void AppendEncodedString(std::string& out, Cursor& cursor, uint8_t encoding) {
    bool terminated = false;
    const std::string_view text = cursor.TakeEncodedString(terminated);
    AppendUtf16String(out, text, encoding, terminated);
}

} // namespace

std::string ID3v2EncodingConverter::ToVersion3(std::string_view id, std::string_view data) {
    const char* layout = LayoutOf(id);
    const uint8_t encoding = data.empty() ? 0 : static_cast<uint8_t>(data[0]);
    // Empty data reads as encoding 0 and comes back as it is.
    if (!layout || (encoding != Utf16BE && encoding != Utf8))
        return std::string(data);
    Cursor cursor(data.substr(1), encoding);
    std::string out(1, static_cast<char>(Utf16WithBom));
    // The layout's first step, E, is the encoding byte already read, and out starts with encoding
    // 1 in its place. Example: COMM data 03 "eng" 00 "hi" becomes 01 "eng" FF FE 00 00 FF FE 68 00
    // 69 00.
    for (const char* step = layout + 1; *step != '\0' && !cursor.AtEnd(); ++step) {
        switch (*step) {
        case 'L':
            out.append(cursor.Take(3));
            break;
        case 'B':
            out.append(cursor.Take(1));
            break;
        case 'D':
            out.append(cursor.Take(8));
            break;
        case 'A':
            out.append(cursor.TakeLatin1String());
            break;
        case 'S':
            AppendEncodedString(out, cursor, encoding);
            break;
        case 'R':
            // Strings repeat until the data ends, so a terminator that ends the data starts no
            // further empty string.
            while (!cursor.AtEnd())
                AppendEncodedString(out, cursor, encoding);
            break;
        case 'Y':
            while (!cursor.AtEnd()) {
                AppendEncodedString(out, cursor, encoding);
                out.append(cursor.Take(4));
            }
            break;
        default: // X
            // Taking data.size() bytes takes whatever remains.
            out.append(cursor.Take(data.size()));
            break;
        }
    }
    return out;
}

} // namespace control
