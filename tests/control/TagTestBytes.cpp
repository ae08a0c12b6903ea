/*
 * Builds raw tag bytes for the reader tests and runs the readers over them from memory. Small
 * pieces (Text, the UTF-16 forms, Cat, Repeat) combine into ID3v2 frames and tags, ID3v1 tags, and
 * APE items and blocks, with sizes written in the layouts the readers parse. ReadID3 and ReadAPE
 * open the bytes as an in-memory file and set the chosen code page on the record before reading.
 * ByteNoise gives a repeatable byte stream for runs over random data.
 */
#include "tests/control/TagTestBytes.h"

#include "control/tags/TagReaders.h"
#include "platform/InputFile.h"

namespace tagtest {

using testsupport::PutBE;
using testsupport::PutLE;

Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes Utf16LE(const std::u16string& text) {
    Bytes out;
    for (char16_t unit : text)
        PutLE(out, unit, 2);
    return out;
}

Bytes Utf16BE(const std::u16string& text) {
    Bytes out;
    for (char16_t unit : text)
        PutBE(out, unit, 2);
    return out;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes Repeat(const std::string& text, size_t times) {
    Bytes out;
    for (size_t i = 0; i < times; ++i)
        out.insert(out.end(), text.begin(), text.end());
    return out;
}

// The sync-safe form uses four bytes of seven bits each, highest group first, with every top bit
// clear. For example, 200 becomes 00 00 01 48. Values above 28 bits lose their high bits.
static void PutSyncSafe(Bytes& out, uint32_t value) {
    for (int shift = 21; shift >= 0; shift -= 7)
        out.push_back(static_cast<uint8_t>(value >> shift & 0x7F));
}

Bytes Frame(const std::string& id, const Bytes& data, SizeStyle style) {
    Bytes out = Text(id);
    // Plain writes the size as an ordinary 32-bit big-endian number, as version 2.3 frames do.
    // SyncSafe uses the 2.4 form.
    if (style == SizeStyle::Plain)
        PutBE(out, data.size(), 4);
    else
        PutSyncSafe(out, static_cast<uint32_t>(data.size()));
    // Two zero flag bytes close the ten-byte header: four id bytes, four size bytes and two flag
    // bytes.
    PutBE(out, 0, 2);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes Unsynchronised(const Bytes& bytes) {
    Bytes out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        out.push_back(bytes[i]);
        // A zero is added after an FF when the next byte is E0 or above, is zero, or does not
        // exist. For example, FF E0 becomes FF 00 E0, while FF 41 stays as it is.
        if (bytes[i] == 0xFF &&
            (i + 1 == bytes.size() || bytes[i + 1] >= 0xE0 || bytes[i + 1] == 0))
            out.push_back(0);
    }
    return out;
}

Bytes UnsynchronisedFrame(const std::string& id, const Bytes& data) {
    Bytes length;
    // The length written in front is the size before unsynchronisation, so it is taken from data.
    // The frame size then covers this length field plus the longer stored bytes.
    PutSyncSafe(length, static_cast<uint32_t>(data.size()));
    Bytes frame = Frame(id, Cat({length, Unsynchronised(data)}), SizeStyle::SyncSafe);
    // Byte 9 is the second flag byte of the header; writing 03 there gives the flags named in the
    // header file.
    frame[9] = 0x03;
    return frame;
}

Bytes TextFrame(const std::string& id, uint8_t encoding, const Bytes& text, SizeStyle style) {
    return Frame(id, Cat({Bytes{encoding}, text}), style);
}

Bytes CommentFrame(uint8_t encoding, const Bytes& description, const Bytes& text, SizeStyle style) {
    // Encodings 1 and 2 are UTF-16, so the description ends with two zero bytes; every other
    // encoding ends it with one.
    const bool utf16 = encoding == 1 || encoding == 2;
    Bytes terminator = utf16 ? Bytes{0, 0} : Bytes{0};
    return Frame("COMM", Cat({Bytes{encoding}, Text("eng"), description, terminator, text}), style);
}

Bytes ID3v2Tag(uint8_t version, const Bytes& body, uint8_t flags) {
    Bytes out = Text("ID3");
    out.push_back(version);
    // The revision byte is zero. The size written next counts only the body, not the ten-byte
    // header.
    out.push_back(0);
    out.push_back(flags);
    PutSyncSafe(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Each field is cut or zero-padded to exactly width bytes, so every ID3v1 field sits at a fixed
// offset and the tag totals 3+30+30+30+4+30+1 = 128 bytes.
static Bytes Fixed(const std::string& text, size_t width) {
    Bytes out = Text(text.substr(0, width));
    out.resize(width, 0);
    return out;
}

Bytes ID3v1Tag(const std::string& title, const std::string& artist, const std::string& album,
               const std::string& year, const std::string& comment, uint8_t genre) {
    return Cat({Text("TAG"), Fixed(title, 30), Fixed(artist, 30), Fixed(album, 30), Fixed(year, 4),
                Fixed(comment, 30), Bytes{genre}});
}

Bytes ApeItem(const std::string& key, const Bytes& value, uint32_t flags) {
    Bytes out;
    // The value size and flags are written little-endian, then the key with a closing zero, then
    // the value with no terminator.
    PutLE(out, value.size(), 4);
    PutLE(out, flags, 4);
    out.insert(out.end(), key.begin(), key.end());
    out.push_back(0);
    out.insert(out.end(), value.begin(), value.end());
    return out;
}

Bytes ApeBlock(uint32_t tagSize, uint32_t itemCount, uint32_t flags) {
    Bytes out = Text("APETAGEX");
    // The block is the marker, then four 32-bit fields, then eight zero bytes: 8+16+8 = 32 bytes.
    PutLE(out, 2000, 4);
    PutLE(out, tagSize, 4);
    PutLE(out, itemCount, 4);
    PutLE(out, flags, 4);
    PutLE(out, 0, 8);
    return out;
}

Bytes ApeTag(const Bytes& items, bool withHeader) {
    // The tag size counts the items and the footer but not the header; for example, 20 bytes of
    // items give 52. The item count is always written as 1, whatever items holds.
    const auto tagSize = static_cast<uint32_t>(items.size() + 32);
    const uint32_t flags = withHeader ? ApeHasHeader : 0;
    Bytes out;
    if (withHeader)
        out = ApeBlock(tagSize, 1, flags | ApeIsHeader);
    return Cat({out, items, ApeBlock(tagSize, 1, flags)});
}

ID3Reading ReadID3(const Bytes& bytes, uint32_t codePage) {
    platform::InputFile file;
    file.OpenMemory(bytes, "tags.mp3");
    ID3Reading reading;
    // The page is set before the read so the reader sees it. id3v2Size is filled in by
    // ReadID3Tags.
    reading.record.CodePage = codePage;
    reading.result = control::ReadID3Tags(file, reading.id3v2Size, reading.record);
    return reading;
}

ApeReading ReadAPE(const Bytes& bytes, uint32_t codePage) {
    platform::InputFile file;
    file.OpenMemory(bytes, "tags.ape");
    ApeReading reading;
    reading.record.CodePage = codePage;
    for (std::u16string* field :
         {&reading.record.Title, &reading.record.Artist, &reading.record.Album,
          &reading.record.Genre, &reading.record.Year, &reading.record.Comment,
          &reading.record.TrackNum})
        *field = u"untouched";
    reading.result = control::ReadAPETag(file, reading.record);
    return reading;
}

uint8_t ByteNoise::Next() {
    // A linear congruential step modulo 2^32, relying on unsigned wrap-around. The top byte is
    // returned because the low bits of such a generator repeat with short periods. The same seed
    // always gives the same bytes.
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<uint8_t>(state_ >> 24);
}

Bytes ByteNoise::Take(size_t count) {
    Bytes out(count);
    for (uint8_t& b : out)
        b = Next();
    return out;
}

} // namespace tagtest
