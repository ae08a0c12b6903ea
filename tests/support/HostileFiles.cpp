/*
 * Builds a fixed list of small audio files that are malformed or sit at a boundary, and writes
 * them to disk. The formats are MP3 with ID3 tags, WAVE, FLAC, Ogg Vorbis, AC-3, DTS, WavPack and
 * Monkey's Audio with APE tags, plus empty and all-0xFF files. Byte helpers append integers and
 * text to a vector, and format helpers build one container part from them. The Add functions join
 * these parts into named files, each with a one-line recipe. A file is a list of (offset, bytes)
 * pieces inside a declared length, so a 1 GiB file keeps only its written pieces in memory.
 * MakeHostileFiles gathers every group, and WriteHostileFile sizes each file with ftruncate before
 * writing its pieces at their offsets.
 */
#include "tests/support/HostileFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string_view>
#include <unistd.h>

namespace testsupport {
namespace {

using Bytes = std::vector<uint8_t>;

// OneGiB is the declared length of the sparse files and SixteenMiB the size of the all-0xFF files.
// ImageSearchSpan (1 MiB) places disc-image WavPack blocks at the offset the recipes call the last
// one searched, and one byte past it.
constexpr uint64_t OneGiB = uint64_t{1} << 30;
constexpr size_t SixteenMiB = size_t{1} << 24;
constexpr uint64_t ImageSearchSpan = 0x100000;

// Appends the low count bytes of value, least significant first, so Le(out, 2000, 4) gives D0 07
// 00 00; higher bytes are dropped.
void Le(Bytes& out, uint64_t value, int count) {
    for (int i = 0; i < count; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Appends the low count bytes, most significant first, so Be(out, 6, 3) gives 00 00 06, the
// three-byte size used by the version 2.2 frame.
void Be(Bytes& out, uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Copies the view's characters with no terminator. A literal converted implicitly ends at its
// first zero byte, which is why the header-only file builds its view with an explicit length of
// 10.
void Put(Bytes& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

void Put(Bytes& out, const Bytes& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void Fill(Bytes& out, size_t count, uint8_t value = 0) {
    out.insert(out.end(), count, value);
}

// Zeros up to the given size.
Bytes PadTo(Bytes bytes, size_t size) {
    // Never shortens: a vector already at or past size comes back unchanged, so callers that need
    // a cut use resize instead.
    if (bytes.size() < size)
        bytes.resize(size, 0);
    return bytes;
}

Bytes Str(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// Texts of an exact byte count in each encoding. Their characters are chosen so that the cut at
// 255 bytes falls inside a character where it can.
Bytes Latin1Text(size_t count) {
    // One byte per character, with the letters a to z repeating, so a cut at any byte falls
    // between characters.
    Bytes out;
    for (size_t i = 0; i < count; ++i)
        out.push_back(static_cast<uint8_t>('a' + i % 26));
    return out;
}

// U+0416 units after a little-endian byte-order mark; an odd count leaves half a unit.
Bytes Utf16LeText(size_t count) {
    // After the mark, even positions get 0x16 and odd ones 0x04, which is U+0416 in little-endian
    // order. For count 255 the last byte is a lone 0x16.
    Bytes out = {0xFF, 0xFE};
    while (out.size() < count)
        out.push_back(out.size() % 2 == 0 ? 0x16 : 0x04);
    // Shortens only when count is below 2, cutting into the byte-order mark itself; otherwise the
    // loop has already stopped at count.
    out.resize(count);
    return out;
}

// U+0416 units big-endian without a byte-order mark.
Bytes Utf16BeText(size_t count) {
    // Even positions get 0x04 and odd ones 0x16, so an odd count ends on a lone 0x04.
    Bytes out;
    while (out.size() < count)
        out.push_back(out.size() % 2 == 0 ? 0x04 : 0x16);
    return out;
}

// "a", then as many three-byte euro signs as fit, then "b"s to the count.
Bytes Utf8Text(size_t count) {
    Bytes out = {'a'};
    // For count 256, 255 / 3 = 85 euro signs fill bytes 1 to 255 and no 'b' follows, so a cut at
    // 255 bytes falls between the second and third byte of the last sign. For 255, 84 signs and
    // two 'b's give 1 + 252 + 2 = 255.
    for (size_t i = 0; i < (count - 1) / 3; ++i)
        Put(out, "\xE2\x82\xAC");
    Fill(out, (count - 1) % 3, 'b');
    return out;
}

// ID3v2 ------------------------------------------------------------------------------------

void SyncSafe(Bytes& out, uint32_t value) {
    // Writes value as four 7-bit groups, most significant first, with the top bit of each byte
    // clear. 0x0FFFFFFF becomes 7F 7F 7F 7F, and bits above 28 are dropped.
    for (int shift = 21; shift >= 0; shift -= 7)
        out.push_back(static_cast<uint8_t>(value >> shift & 0x7F));
}

// The ten-byte header is "ID3", the major version, the revision and flags as two zero bytes, then
// the body size in sync-safe form. The size counts the body only, not the header.
Bytes Id3Tag(uint8_t major, const Bytes& body) {
    Bytes out = Str("ID3");
    out.push_back(major);
    Fill(out, 2);
    SyncSafe(out, static_cast<uint32_t>(body.size()));
    Put(out, body);
    return out;
}

// A frame whose size field holds the given four bytes, whatever the data is.
Bytes Id3FrameSized(std::string_view id, uint32_t sizeField, const Bytes& data) {
    // The ten-byte frame header holds a four-letter id, a four-byte big-endian size and two zero
    // flag bytes. The size is written as given, not in sync-safe form, so a version 2.4 size must
    // be passed already split into 7-bit groups, as 0x7F7F7F7F is.
    Bytes out = Str(id);
    Be(out, sizeField, 4);
    Fill(out, 2);
    Put(out, data);
    return out;
}

// A version 2.3 frame: the size is a plain number.
Bytes Id3Frame(std::string_view id, const Bytes& data) {
    // The size counts only the data, not the ten header bytes.
    return Id3FrameSized(id, static_cast<uint32_t>(data.size()), data);
}

// A text frame body is the ID3v2 encoding byte (0 Latin-1, 1 UTF-16 with a byte-order mark, 2
// UTF-16BE, 3 UTF-8) followed by the text with no terminator.
Bytes EncodedText(uint8_t encoding, const Bytes& text) {
    Bytes out = {encoding};
    Put(out, text);
    return out;
}

Bytes Id3v1(std::string_view title, std::string_view artist, std::string_view album,
            std::string_view year, std::string_view comment, uint8_t genre) {
    // The 128-byte layout is "TAG", then title, artist and album of 30 bytes each, a 4-byte year,
    // a 30-byte comment and one genre byte. Each text is cut or zero-padded to its width, so a
    // 30-character field has no closing zero.
    const std::pair<std::string_view, size_t> fields[] = {
        {title, 30}, {artist, 30}, {album, 30}, {year, 4}, {comment, 30}};
    Bytes out = Str("TAG");
    for (const auto& [text, width] : fields) {
        Bytes field = Str(text);
        field.resize(width, 0);
        Put(out, field);
    }
    out.push_back(genre);
    return out;
}

// MPEG-1 Layer III, 128 kbps, 44,100 Hz, joint stereo unless the header bytes say otherwise.
Bytes Mp3Frame(uint8_t b1 = 0xFB, uint8_t b2 = 0x90, uint8_t b3 = 0x64) {
    // The frame length is 144 × 128,000 / 44,100 = 417 bytes, so 4 header bytes plus 413 zeros put
    // the next frame at exactly byte 417. Callers vary b1 (version and layer) and b2 (bitrate and
    // rate index), but the byte count stays 417.
    Bytes out = {0xFF, b1, b2, b3};
    Fill(out, 413);
    return out;
}

// A frame with a Xing header after the 32 bytes of side information.
Bytes XingFrame(uint8_t b2, uint32_t flags, std::vector<uint32_t> fields) {
    Bytes out = {0xFF, 0xFB, b2, 0x64};
    // The 32 zero bytes are MPEG-1 stereo side information, so "Xing" starts at byte 36. Flags bit
    // 0 announces a frame count and bit 1 a byte count, and the fields follow in that order: flags
    // 3 with {0, 4000000} means 0 frames and 4,000,000 bytes.
    Fill(out, 32);
    Put(out, "Xing");
    Be(out, flags, 4);
    for (uint32_t field : fields)
        Be(out, field, 4);
    // Padding to 417 keeps the frame at the length its header implies, so the second frame in
    // Mp3Stream lands where it should.
    return PadTo(out, 417);
}

// The frame, then a second one where its length says: a stream whose first frame is confirmed.
Bytes Mp3Stream(Bytes first = Mp3Frame()) {
    // Appends to the copy taken by value, so the caller's frame is left as it was.
    Put(first, Mp3Frame());
    return first;
}

// A tag holding one frame, then two MPEG frames.
Bytes Mp3WithFrames(const Bytes& frames, uint8_t major = 3) {
    // The tag body is the given frames alone, with no padding. major changes only the version
    // byte, not how the frames were encoded.
    Bytes out = Id3Tag(major, frames);
    Put(out, Mp3Frame());
    Put(out, Mp3Frame());
    return out;
}

// APE tags --------------------------------------------------------------------------------

constexpr uint32_t ApeHasHeader = 1u << 31;
// Flag bits of an APEv2 header or footer: bit 31 says the tag has a header, and bit 29 marks the
// block itself as the header. The footer carries only bit 31.
constexpr uint32_t ApeIsHeader = 1u << 29;

// An item is the value length and the item flags as four-byte little-endian words, then the key,
// one zero byte and the value. lengthField is written as given, so it can differ from the value's
// real size.
Bytes ApeItem(std::string_view key, const Bytes& value, uint32_t lengthField, uint32_t flags = 0) {
    Bytes out;
    Le(out, lengthField, 4);
    Le(out, flags, 4);
    Put(out, key);
    out.push_back(0);
    Put(out, value);
    return out;
}

Bytes ApeItem(std::string_view key, const Bytes& value) {
    return ApeItem(key, value, static_cast<uint32_t>(value.size()));
}

// Writes a 32-byte header or footer: "APETAGEX", version 2000, tag size, item count, flags and
// eight reserved zeros.
Bytes ApeBlock(uint32_t tagSize, uint32_t count, uint32_t flags) {
    Bytes out = Str("APETAGEX");
    Le(out, 2000, 4);
    Le(out, tagSize, 4);
    Le(out, count, 4);
    Le(out, flags, 4);
    Fill(out, 8);
    return out;
}

// Header, items and footer; the size fields may be given instead of taken from the items.
Bytes ApeTag(const Bytes& items, uint32_t count = 1, uint64_t headerSize = UINT64_MAX,
             uint64_t footerSize = UINT64_MAX) {
    // The APEv2 size counts the items plus the footer but not the header, hence items + 32.
    // UINT64_MAX in headerSize or footerSize means use this computed size. A "Title"/"Song" item
    // of 8 + 6 + 4 = 18 bytes gives a size of 50.
    const auto size = static_cast<uint32_t>(items.size() + 32);
    Bytes out = ApeBlock(headerSize == UINT64_MAX ? size : static_cast<uint32_t>(headerSize), count,
                         ApeHasHeader | ApeIsHeader);
    Put(out, items);
    Put(out, ApeBlock(footerSize == UINT64_MAX ? size : static_cast<uint32_t>(footerSize), count,
                      ApeHasHeader));
    return out;
}

// Items and a footer without a header, as version 1 tags are.
Bytes ApeFooterTag(const Bytes& items, uint32_t footerSize) {
    // Without a header the footer flags are 0, and footerSize is written exactly as passed.
    Bytes out = items;
    Put(out, ApeBlock(footerSize, 1, 0));
    return out;
}

// Monkey's Audio --------------------------------------------------------------------------

struct MacHeader {
    // The defaults describe (45 − 1) × 294,912 + 253,872 = 13,230,000 blocks, which is 300 seconds
    // of 16-bit stereo at 44,100 Hz.
    uint16_t version = 3990;
    uint16_t level = 2000;
    uint32_t blocksPerFrame = 294912;
    uint32_t finalFrameBlocks = 253872;
    uint32_t totalFrames = 45;
    uint16_t bits = 16;
    uint16_t channels = 2;
    uint32_t sampleRate = 44100;
};

// The descriptor form (version 3980 on), followed by some audio bytes.
Bytes MacFile(const MacHeader& h, size_t size = 200) {
    // After "MAC " and the version, 46 zero bytes fill the rest of a 52-byte descriptor. The
    // 24-byte header follows, from the compression level to the sample rate, and ends at byte 76;
    // the zero word after level is a flags field.
    Bytes out = Str("MAC ");
    Le(out, h.version, 2);
    Fill(out, 46);
    Le(out, h.level, 2);
    Le(out, 0, 2);
    Le(out, h.blocksPerFrame, 4);
    Le(out, h.finalFrameBlocks, 4);
    Le(out, h.totalFrames, 4);
    Le(out, h.bits, 2);
    Le(out, h.channels, 2);
    Le(out, h.sampleRate, 4);
    // Zeros pad the file to size, 200 by default. The 80-byte case resizes afterwards, because
    // PadTo never cuts.
    return PadTo(out, size);
}

Bytes MacWithTag(const Bytes& tag, const MacHeader& h = {}) {
    // The tag follows the 200-byte file directly, so its footer ends the file.
    Bytes out = MacFile(h);
    Put(out, tag);
    return out;
}

// WAVE ------------------------------------------------------------------------------------

struct WaveHeader {
    // The defaults agree with each other: riffSize 436 is the 444-byte file less the 8 bytes of
    // "RIFF" and the size field, and byteRate 176,400 is 44,100 × 2 channels × 2 bytes.
    uint32_t riffSize = 436;
    uint32_t fmtSize = 16;
    uint16_t channels = 2;
    uint32_t sampleRate = 44100;
    uint32_t byteRate = 176400;
    uint16_t bits = 16;
};

Bytes WaveHead(const WaveHeader& h) {
    Bytes out = Str("RIFF");
    Le(out, h.riffSize, 4);
    Put(out, "WAVEfmt ");
    Le(out, h.fmtSize, 4);
    // Format tag 1 is PCM. fmtSize changes only the size field; the fmt body written is always 16
    // bytes, for 36 bytes in all.
    Le(out, 1, 2);
    Le(out, h.channels, 2);
    Le(out, h.sampleRate, 4);
    Le(out, h.byteRate, 4);
    // Block align is fixed at 4, whatever channels and bits say.
    Le(out, 4, 2);
    Le(out, h.bits, 2);
    return out;
}

// 36 header bytes, a data chunk header and 400 bytes of samples: 444 bytes.
Bytes WaveFile(const WaveHeader& h) {
    Bytes out = WaveHead(h);
    Put(out, "data");
    Le(out, 400, 4);
    Fill(out, 400);
    return out;
}

// FLAC ------------------------------------------------------------------------------------

enum : uint8_t { StreamInfoBlock = 0, PaddingBlock = 1, VorbisCommentBlock = 4 };

Bytes FlacBlockHeader(uint8_t type, bool last, uint32_t length) {
    // Bit 7 of the first byte marks the last metadata block and the low bits give the type. A
    // 24-bit big-endian length follows, so 0xFFFFFF, about 16 MiB, is the largest.
    Bytes out = {static_cast<uint8_t>((last ? 0x80 : 0) | type)};
    Be(out, length, 3);
    return out;
}

Bytes FlacBlock(uint8_t type, bool last, const Bytes& data) {
    Bytes out = FlacBlockHeader(type, last, static_cast<uint32_t>(data.size()));
    Put(out, data);
    return out;
}

// The fields are ORed into STREAMINFO bit fields without masks. sampleRate must fit 20 bits,
// channelsMinusOne 3, bitsMinusOne 5 and totalSamples 36, or the value spills into its neighbour.
// streamInfoLength changes only the block header; the body stays 34 bytes.
struct FlacStream {
    uint32_t sampleRate = 44100;
    unsigned channelsMinusOne = 1;
    unsigned bitsMinusOne = 15;
    uint64_t totalSamples = 441000; // ten seconds
    uint32_t streamInfoLength = 34;
};

// "fLaC" and a STREAMINFO block that is not the last one.
Bytes FlacStart(const FlacStream& s) {
    Bytes out = Str("fLaC");
    Put(out, FlacBlockHeader(StreamInfoBlock, false, s.streamInfoLength));
    // Minimum and maximum block size are both 4096, then minimum and maximum frame size are 14 and
    // 12000, in three bytes each.
    Be(out, 4096, 2);
    Be(out, 4096, 2);
    Be(out, 14, 3);
    Be(out, 12000, 3);
    // The sample rate at bit 44, channels − 1 at bit 41, bits − 1 at bit 36 and the 36-bit sample
    // count below them fill one big-endian 64-bit word. The defaults give 44,100 Hz, 2 channels
    // and 16 bits.
    Be(out,
       uint64_t{s.sampleRate} << 44 | uint64_t{s.channelsMinusOne} << 41 |
           uint64_t{s.bitsMinusOne} << 36 | s.totalSamples,
       8);
    Fill(out, 16, 0xA5); // MD5 signature
    // The whole start is 42 bytes: the marker, a four-byte block header and the 34-byte body.
    return out;
}

Bytes VorbisComments(const std::string& vendor, uint32_t count, const std::vector<Bytes>& entries) {
    Bytes out;
    // Lengths here are little-endian, unlike the big-endian FLAC block headers. count is written
    // as given and does not depend on how many entries follow, so a block can claim 0xFFFFFFFF
    // comments while holding one.
    Le(out, vendor.size(), 4);
    Put(out, vendor);
    Le(out, count, 4);
    for (const Bytes& entry : entries) {
        Le(out, entry.size(), 4);
        Put(out, entry);
    }
    return out;
}

Bytes Entry(std::string_view key, const Bytes& value) {
    // Key and value are joined without adding "=", so callers pass keys such as "TITLE=".
    Bytes out = Str(key);
    Put(out, value);
    return out;
}

// STREAMINFO, a PADDING block that takes the file past 150 bytes, and the last block.
Bytes FlacWithLastBlock(const Bytes& lastBlock, const FlacStream& s = {}) {
    // The 42-byte start plus 4 + 128 bytes of padding puts the last block at byte 174.
    Bytes out = FlacStart(s);
    Put(out, FlacBlock(PaddingBlock, false, Bytes(128, 0)));
    Put(out, lastBlock);
    return out;
}

Bytes FlacWithComments(const Bytes& comments) {
    return FlacWithLastBlock(FlacBlock(VorbisCommentBlock, true, comments));
}

// Ogg Vorbis ------------------------------------------------------------------------------

struct VorbisId {
    uint32_t version = 0;
    uint8_t channels = 2;
    uint32_t sampleRate = 44100;
    uint32_t maximum = 128000;
    uint32_t nominal = 128000;
    uint32_t minimum = 128000;
};

Bytes VorbisIdFields(const VorbisId& id) {
    Bytes out;
    Le(out, id.version, 4);
    out.push_back(id.channels);
    Le(out, id.sampleRate, 4);
    Le(out, id.maximum, 4);
    Le(out, id.nominal, 4);
    Le(out, id.minimum, 4);
    // 0xB8 holds the two block sizes as powers of two: the low nibble 8 gives 256 and the high
    // nibble 11 gives 2048. 0x01 is the framing bit.
    out.push_back(0xB8);
    out.push_back(0x01);
    return out;
}

// The first page's header and segment table, the identification packet, then zeros.
Bytes OggFile(const VorbisId& id) {
    // The page header is "OggS", version 0 and header type 2, the beginning of a stream. Then 20
    // zero bytes cover granule position, serial number, sequence number and checksum, and one
    // segment of 30 bytes follows.
    Bytes out = Str("OggS");
    out.push_back(0);
    out.push_back(2);
    Fill(out, 20);
    out.push_back(1);
    out.push_back(30);
    // The 30-byte packet is type 1, "vorbis", 21 bytes of fields and the two trailing bytes.
    out.push_back(1);
    Put(out, "vorbis");
    Put(out, VorbisIdFields(id));
    // The page takes 58 bytes, and zeros pad it to 400.
    return PadTo(out, 400);
}

// "OggS" and the signature at the given offset.
Bytes OggSignatureAt(size_t offset, const Bytes& after) {
    // The text "vorbis" begins exactly at offset, with zeros from byte 4 up to it, so 999 and 1000
    // place it on either side of the search limit named in the recipes.
    Bytes out = PadTo(Str("OggS"), offset);
    Put(out, "vorbis");
    Put(out, after);
    return out;
}

// AC-3, DTS, WavPack ----------------------------------------------------------------------

Bytes Ac3File(uint8_t codes, uint8_t info, size_t size) {
    // The sync word 0B 77 and two bytes where a CRC goes come first. The next byte holds the
    // sample-rate code in its top two bits and the frame-size code in its low six: 0x1E is rate
    // code 0 with size code 30, and 38 is the first size code past the table. Every later byte is
    // info.
    Bytes out = {0x0B, 0x77, 0x12, 0x34, codes};
    Fill(out, size - out.size(), info);
    return out;
}

Bytes DtsFile(uint8_t headerByte, size_t size) {
    // The four-byte sync word is followed by headerByte repeated, so every header field is read
    // from the same bit pattern.
    Bytes out = {0x7F, 0xFE, 0x80, 0x01};
    Fill(out, size - out.size(), headerByte);
    return out;
}

// Bits 23 to 26 of the flags hold the sample-rate index: 9 means 44,100 Hz and 15 names no rate.
constexpr uint32_t WvRateShift = 23;

Bytes WvHeader(uint32_t totalSamples, uint32_t flags, uint16_t version = 0x410) {
    Bytes out = Str("wvpk");
    // The 32-byte header is "wvpk", a block size of 1000, the version, two zero bytes, total
    // samples, block index 0, 4410 samples in this block, the flags and a fixed CRC word. The
    // block size field is not matched to the bytes that follow.
    Le(out, 1000, 4);
    Le(out, version, 2);
    Fill(out, 2);
    Le(out, totalSamples, 4);
    Le(out, 0, 4);
    Le(out, 4410, 4);
    Le(out, flags, 4);
    Le(out, 0x12345678, 4);
    return out;
}

// Stereo 16-bit lossless at 44,100 Hz unless the flags say otherwise.
constexpr uint32_t WvStereo16At44100 = 1u | 9u << WvRateShift;

Bytes WvFile(uint32_t totalSamples, uint32_t flags, size_t size = 1000) {
    // Zeros follow the 32-byte header up to size.
    return PadTo(WvHeader(totalSamples, flags), size);
}

// The collection ----------------------------------------------------------------------------

class Collection {
  public:
    void Add(std::string name, std::string recipe, Bytes bytes) {
        // One piece at offset 0 whose size is the file's length, so the whole file is written.
        HostileFile file{std::move(name), std::move(recipe), bytes.size(), {}};
        file.pieces.emplace_back(0, std::move(bytes));
        files_.push_back(std::move(file));
    }
    // Each piece is written at its own offset inside length, and every range no piece covers reads
    // back as zeros.
    void AddSparse(std::string name, std::string recipe, uint64_t length,
                   std::vector<std::pair<uint64_t, Bytes>> pieces) {
        files_.push_back({std::move(name), std::move(recipe), length, std::move(pieces)});
    }
    // Moves the list out and leaves the member valid but unspecified, so it is called once, at the
    // end of MakeHostileFiles.
    std::vector<HostileFile> Take() { return std::move(files_); }

  private:
    std::vector<HostileFile> files_;
};

void AddId3SizeFiles(Collection& c) {
    // One Latin-1 "Hello" body, the encoding byte plus five letters, is shared by the size cases.
    const Bytes hello = EncodedText(0, Str("Hello"));
    {
        // The header is built by hand so its size field can be 7F 7F 7F 7F, which is 2^28 − 1. The
        // 10 header bytes, a 16-byte frame and a 417-byte MPEG frame make the 443 bytes of the
        // recipe.
        Bytes tag = Str("ID3\x03");
        Fill(tag, 2);
        Put(tag, Bytes{0x7F, 0x7F, 0x7F, 0x7F});
        Put(tag, Id3Frame("TIT2", hello));
        Put(tag, Mp3Frame());
        c.Add("id3-tag-size-past-file.mp3", "ID3v2 tag size 2^28-1 in a file of 443 bytes", tag);
    }
    {
        Bytes frame = Id3FrameSized("TIT2", 0xFFFFFFFF, hello);
        // Twenty zeros after the 16-byte frame make the 36-byte tag, far smaller than the size the
        // frame claims.
        Fill(frame, 20);
        c.Add("id3-frame-size-ffffffff.mp3", "frame size 0xFFFFFFFF inside a 36-byte tag",
              Mp3WithFrames(frame));
    }
    {
        Bytes frame = Id3FrameSized("TIT2", 0x7F7F7F7F, hello);
        Fill(frame, 20);
        c.Add("id3v24-frame-size-7f7f7f7f.mp3", "version 2.4 frame size of 2^28-1 in 7-bit groups",
              Mp3WithFrames(frame, 4));
    }
    {
        // An empty body gives a size field of zero. The 128-byte ID3v1 tag follows the single MPEG
        // frame.
        Bytes file = Id3Tag(3, {});
        Put(file, Mp3Frame());
        Put(file, Id3v1("Version one", "Artist one", "", "1999", "", 17));
        c.Add("id3-size-zero-with-id3v1.mp3", "ID3v2 tag of size 0 in front of an ID3v1 tag", file);
    }
    {
        Bytes frames;
        // 60,000 ten-byte frames, 600,000 bytes in all, stand before the one frame that has
        // content.
        for (int i = 0; i < 60000; ++i)
            Put(frames, Id3Frame("TIT2", {}));
        Put(frames, Id3Frame("TPE1", EncodedText(0, Str("Artist"))));
        c.Add("id3-60000-empty-frames.mp3", "60,000 frames of size 0 before the artist",
              Mp3WithFrames(frames));
    }
    c.Add("id3-header-only.mp3", "ten bytes: an ID3v2 header and nothing else",
          Str(std::string_view("ID3\x03\0\0\0\0\0\0", 10)));
    c.Add("id3-truncated-4-bytes.mp3", "the first four bytes of an ID3v2 header", Str("ID3\x03"));
    c.Add("tag-3-bytes.mp3", "a file of only \"TAG\", far shorter than an ID3v1 tag", Str("TAG"));
    {
        // A version 2.2 frame has a three-letter id and a three-byte size, here 6, with no flag
        // bytes, followed by the six-byte body.
        Bytes frames = Str("TT2");
        Be(frames, 6, 3);
        Put(frames, hello);
        c.Add("id3v22-frames.mp3", "version 2.2 tag with three-letter frame ids",
              Mp3WithFrames(frames, 2));
    }
}

void AddId3TextFiles(Collection& c) {
    struct Encoding {
        const char* name;
        uint8_t code;
        Bytes (*text)(size_t);
    } encodings[] = {{"latin1", 0, Latin1Text},
                     {"utf16-bom", 1, Utf16LeText},
                     {"utf16be", 2, Utf16BeText},
                     {"utf8", 3, Utf8Text}};
    // Each of the four text makers runs at 254 to 257 bytes and at 4096, giving 20 files. For code
    // 1 the byte-order mark is counted in the length.
    for (const Encoding& e : encodings)
        for (size_t count : {254, 255, 256, 257, 4096})
            c.Add("id3-" + std::string(e.name) + "-" + std::to_string(count) + ".mp3",
                  "title of " + std::to_string(count) + " bytes in encoding " +
                      std::to_string(e.code),
                  Mp3WithFrames(Id3Frame("TIT2", EncodedText(e.code, e.text(count)))));

    const auto title = [&](const char* name, const char* recipe, uint8_t encoding,
                           const Bytes& text) {
        c.Add(name, recipe, Mp3WithFrames(Id3Frame("TIT2", EncodedText(encoding, text))));
    };
    // FF FE, then 'A', then 0xD800 in little-endian order with no low surrogate after it, then
    // 'B'.
    title("id3-utf16-lone-high-surrogate.mp3", "a high surrogate followed by a letter", 1,
          {0xFF, 0xFE, 'A', 0, 0x00, 0xD8, 'B', 0});
    // Big-endian 'A', then 0xDC00 on its own, then 'B'.
    title("id3-utf16be-lone-low-surrogate.mp3", "a low surrogate with no high one before it", 2,
          {0, 'A', 0xDC, 0x00, 0, 'B'});
    // The last unit is 0xD83D, a high surrogate, and nothing follows it.
    title("id3-utf16-surrogate-at-end.mp3", "the text ends inside a surrogate pair", 1,
          {0xFF, 0xFE, 'A', 0, 0x3D, 0xD8});
    title("id3-utf16-bom-only.mp3", "UTF-16 text that is only a byte-order mark", 1, {0xFF, 0xFE});

    const auto comment = [&](const char* name, const char* recipe, const Bytes& data) {
        c.Add(name, recipe, Mp3WithFrames(Id3Frame("COMM", data)));
    };
    // Encoding 1 and language "eng" are followed by the UTF-16 description "des" with no two-byte
    // terminator, so no text field follows.
    comment("id3-comm-utf16-description-unterminated.mp3",
            "UTF-16 comment description without its two zero bytes",
            {1, 'e', 'n', 'g', 0xFF, 0xFE, 'd', 0, 'e', 0, 's', 0});
    {
        // Encoding 0 and "eng" are followed by a description that runs to the end of the frame.
        Bytes data = {0};
        Put(data, "engdescription without end");
        comment("id3-comm-latin1-description-unterminated.mp3",
                "8-bit comment description without its zero byte", data);
    }
    // Three bytes: the encoding byte and two of the three language letters.
    comment("id3-comm-3-bytes.mp3", "comment frame shorter than encoding and language",
            {0, 'e', 'n'});

    const auto genre = [&](const char* name, const char* recipe, std::string_view text) {
        c.Add(name, recipe, Mp3WithFrames(Id3Frame("TCON", EncodedText(0, Str(text)))));
    };
    // Twenty nines, about 10^20, exceed 2^64, which is about 1.8 × 10^19.
    genre("id3-genre-number-overflow.mp3", "genre reference beyond every integer type",
          "(99999999999999999999)");
    genre("id3-genre-unclosed.mp3", "genre reference without its closing parenthesis", "(17");
    genre("id3-genre-negative.mp3", "negative genre reference", "(-17)");
    genre("id3-genre-255.mp3", "genre reference to a number without a name", "(255)");

    // Mp3Stream gives two frames, 834 bytes, padded to 1000 so that the ID3v1 tag takes bytes 1000
    // to 1127.
    Bytes v1 = PadTo(Mp3Stream(), 1000);
    Put(v1, Id3v1("Title", "", "", "", "", 255));
    c.Add("id3v1-genre-255.mp3", "ID3v1 genre byte 255", v1);
    Bytes full = PadTo(Mp3Stream(), 1000);
    // Each text is exactly its field's width, so no zero ends any of them.
    Put(full, Id3v1(std::string(30, 'T'), std::string(30, 'A'), std::string(30, 'L'), "1999",
                    std::string(30, 'C'), 17));
    c.Add("id3v1-fields-unterminated.mp3", "ID3v1 fields that fill their whole width", full);
}

void AddMp3StreamFiles(Collection& c) {
    c.Add("mp3-xing-frames-zero.mp3", "Xing header with a frame count of 0",
          PadTo(Mp3Stream(XingFrame(0x90, 3, {0, 4000000})), 2000));
    // No second frame follows here. b2 0x9C keeps bitrate index 9 but sets the sampling-rate bits
    // to 3.
    c.Add("mp3-xing-rate-index-3.mp3", "Xing header, frame count 0 and the reserved rate index",
          PadTo(XingFrame(0x9C, 1, {0}), 2000));
    c.Add("mp3-xing-counts-ffffffff.mp3", "Xing frame and byte counts of 0xFFFFFFFF",
          PadTo(Mp3Stream(XingFrame(0x90, 3, {0xFFFFFFFF, 0xFFFFFFFF})), 2000));
    {
        Bytes cut = XingFrame(0x90, 3, {});
        cut.resize(40);
        c.Add("mp3-xing-truncated.mp3", "the file ends right after the Xing magic", cut);
    }
    // b2 0x00 gives bitrate index 0 and rate index 0.
    c.Add("mp3-free-format.mp3", "free-format bitrate index 0", PadTo(Mp3Frame(0xFB, 0x00), 3000));
    c.Add("mp3-bitrate-index-15.mp3", "the bad bitrate index 15",
          PadTo(Mp3Frame(0xFB, 0xF0), 3000));
    // b1 0xE3 sets the version bits to 00 (MPEG-2.5), 0xEB sets them to 01 (reserved), and 0xF9
    // sets the layer bits to 00 (reserved).
    c.Add("mp3-mpeg25.mp3", "MPEG-2.5 frames", PadTo(Mp3Frame(0xE3), 3000));
    c.Add("mp3-reserved-version.mp3", "the reserved MPEG version", PadTo(Mp3Frame(0xEB), 3000));
    c.Add("mp3-reserved-layer.mp3", "the reserved layer", PadTo(Mp3Frame(0xF9), 3000));
    {
        Bytes file;
        for (int i = 0; i < 12; ++i) {
            // FF FD is MPEG-1 Layer II without CRC. It is repeated every 64 bytes, twelve times.
            Put(file, Bytes{0xFF, 0xFD, 0x90, 0x64});
            Fill(file, 60);
        }
        c.Add("mp3-layer2-candidates-only.mp3", "twelve Layer II headers, none of Layer III",
              PadTo(file, 3000));
    }
    {
        // 2048 zero bytes put the frame's sync at offset 2048; the next case puts it one byte
        // earlier.
        Bytes late(2048, 0);
        Put(late, Mp3Frame());
        c.Add("mp3-frame-at-2048.mp3", "first frame just outside the search window", late);
        Bytes inside(2047, 0);
        Put(inside, Mp3Frame());
        c.Add("mp3-frame-at-2047.mp3", "first frame at the last offset of the search window",
              inside);
    }
    c.Add("mp3-sampling-index-3.mp3", "the reserved sampling-rate index, 16,000 bytes",
          PadTo(Mp3Frame(0xFB, 0x9C), 16000));
}

void AddWaveFiles(Collection& c) {
    c.Add("wav-riff-size-ffffffff.wav", "RIFF size 0xFFFFFFFF in a 444-byte file",
          WaveFile({.riffSize = 0xFFFFFFFF}));
    c.Add("wav-riff-size-35.wav", "RIFF size 35, below the header", WaveFile({.riffSize = 35}));
    c.Add("wav-fmt-size-ffffffff.wav", "fmt chunk size 0xFFFFFFFF",
          WaveFile({.fmtSize = 0xFFFFFFFF}));
    {
        // 36 header bytes and 8 zeros make 44 bytes, while a 40-byte fmt body starting at byte 20
        // would end at byte 60.
        Bytes file = WaveHead({.fmtSize = 40});
        Fill(file, 8);
        c.Add("wav-fmt-size-40-past-file.wav", "extensible fmt chunk of 40 bytes in a 44-byte file",
              file);
    }
    c.Add("wav-byte-rate-zero.wav", "byte rate 0", WaveFile({.byteRate = 0}));
    // 0xFFFFFFFF × 8 bits needs 35 bits.
    c.Add("wav-byte-rate-ffffffff.wav", "byte rate 0xFFFFFFFF, whose bit rate passes 2^32",
          WaveFile({.byteRate = 0xFFFFFFFF}));
    c.Add("wav-sample-rate-80000000.wav", "sample rate 2^31", WaveFile({.sampleRate = 0x80000000}));
    c.Add("wav-channels-bits-zero.wav", "no channels of no bits",
          WaveFile({.channels = 0, .bits = 0}));
    {
        Bytes head = WaveHead({});
        head.resize(35);
        c.Add("wav-35-bytes.wav", "a WAVE header one byte short", head);
    }
    {
        // RIFF size 1000 and a four-byte LIST chunk holding "INFO" come first. The fmt chunk,
        // copied from WaveHead from byte 12 on, follows at byte 24, and zeros pad the file to 444.
        Bytes file = Str("RIFF");
        Le(file, 1000, 4);
        Put(file, "WAVELIST");
        Le(file, 4, 4);
        Put(file, "INFO");
        const Bytes head = WaveHead({});
        Put(file, Bytes(head.begin() + 12, head.end()));
        c.Add("wav-list-before-fmt.wav", "a LIST chunk before the fmt chunk", PadTo(file, 444));
    }
    // 4000 letters with no header of any kind.
    c.Add("raw-samples.pcm", "headerless samples", Latin1Text(4000));
}

void AddFlacFiles(Collection& c) {
    {
        // 42 bytes of start and 108 zeros. STREAMINFO is not marked last, so the zeros sit where
        // the next block header would be.
        Bytes file = FlacStart({});
        c.Add("flac-150-bytes.flac", "a FLAC start of exactly 150 bytes", PadTo(file, 150));
    }
    {
        Bytes file = FlacStart({});
        // Each header is four bytes, so 240,000 bytes of empty padding blocks come before the last
        // block.
        for (int i = 0; i < 60000; ++i)
            Put(file, FlacBlockHeader(PaddingBlock, false, 0));
        Put(file, FlacBlock(VorbisCommentBlock, true,
                            VorbisComments("reference libFLAC", 1, {Entry("TITLE=", Str("End"))})));
        c.Add("flac-60000-empty-blocks.flac", "60,000 empty blocks before the comments", file);
    }
    {
        Bytes file = FlacStart({});
        // A padding block claims 0xFFFFFF bytes. The 29-byte comment block after it makes the
        // start 75 bytes, padded to 200.
        Put(file, FlacBlockHeader(PaddingBlock, false, 0xFFFFFF));
        Put(file, FlacBlock(VorbisCommentBlock, true,
                            VorbisComments("x", 1, {Entry("TITLE=", Str("Hidden"))})));
        c.Add("flac-block-length-past-file.flac", "a block of 16 MiB in a file of 200 bytes",
              PadTo(file, 200));
    }
    c.Add("flac-streaminfo-length-ffffff.flac", "STREAMINFO length 0xFFFFFF",
          PadTo(FlacStart({.streamInfoLength = 0xFFFFFF}), 400));
    // 65,494 zeros follow the 42 bytes.
    c.Add("flac-zero-filled-after-streaminfo.flac", "64 KiB of zeros behind STREAMINFO",
          PadTo(FlacStart({}), 65536));
    c.Add("flac-sample-rate-zero.flac", "sample rate 0", PadTo(FlacStart({.sampleRate = 0}), 400));
    c.Add("flac-total-samples-zero.flac", "total samples 0",
          PadTo(FlacStart({.totalSamples = 0}), 400));
    // 2^36 − 1 = 68,719,476,735 is the largest 36-bit count, the same number of seconds at 1 Hz.
    c.Add("flac-total-samples-max-at-1-hz.flac", "2^36 - 1 samples at 1 Hz",
          PadTo(FlacStart({.sampleRate = 1, .totalSamples = (uint64_t{1} << 36) - 1}), 400));
    // 7 and 31 are the largest values of the 3-bit and 5-bit fields: 8 channels and 32 bits.
    c.Add("flac-8-channels-32-bits.flac", "the largest channel and sample size codes",
          PadTo(FlacStart({.channelsMinusOne = 7, .bitsMinusOne = 31}), 400));
    {
        // Vendor length 0 and two comments announced; the first claims 0xFFFFFFFF bytes, but only
        // "TITLE=X" follows.
        Bytes comments;
        Le(comments, 0, 4);
        Le(comments, 2, 4);
        Le(comments, 0xFFFFFFFF, 4);
        Put(comments, "TITLE=X");
        c.Add("flac-comment-length-ffffffff.flac", "comment length 0xFFFFFFFF",
              FlacWithComments(comments));
    }
    {
        // Vendor length 0xFFFFFFFF, with the count of 1 and the seven-byte comment lying inside
        // the claimed vendor string.
        Bytes comments;
        Le(comments, 0xFFFFFFFF, 4);
        Le(comments, 1, 4);
        Le(comments, 7, 4);
        Put(comments, "TITLE=X");
        c.Add("flac-vendor-length-ffffffff.flac", "vendor string length 0xFFFFFFFF",
              FlacWithComments(comments));
    }
    c.Add("flac-comment-count-ffffffff.flac", "comment count 0xFFFFFFFF with one comment",
          FlacWithComments(VorbisComments("v", 0xFFFFFFFF, {Entry("TITLE=", Str("Only"))})));
    {
        Bytes file = FlacStart({});
        // The last block claims 0xFFFFFF bytes, and vendor length 0 and count 0xFFFFFFFF follow.
        // The zeros up to 1 MiB read as comment lengths of 0, so (1,048,576 − 54) / 4, about
        // 262,130 empty comments, come before the file ends.
        Put(file, FlacBlockHeader(VorbisCommentBlock, true, 0xFFFFFF));
        Le(file, 0, 4);
        Le(file, 0xFFFFFFFF, 4);
        c.Add("flac-empty-comments-1mib.flac",
              "comment count 0xFFFFFFFF and 1 MiB of empty comments", PadTo(file, size_t{1} << 20));
    }
    // UTF-8 values of 254 to 257 bytes put the 255-byte cut inside or between euro signs,
    // depending on the count.
    for (size_t count : {254, 255, 256, 257})
        c.Add("flac-comment-value-" + std::to_string(count) + ".flac",
              "title of " + std::to_string(count) + " bytes of UTF-8",
              FlacWithComments(VorbisComments("v", 1, {Entry("TITLE=", Utf8Text(count))})));
    // The six bytes of "TITLE=" plus 4090 make the entry exactly 4096 bytes; 4091 makes 4097.
    c.Add("flac-comment-entry-4096.flac", "a comment of exactly 4096 bytes",
          FlacWithComments(VorbisComments("v", 1, {Entry("TITLE=", Utf8Text(4090))})));
    c.Add("flac-comment-entry-4097.flac", "a comment of 4097 bytes",
          FlacWithComments(VorbisComments("v", 1, {Entry("TITLE=", Utf8Text(4091))})));
    {
        // The ID3v2 tag comes before "fLaC", followed by a comment block with no comments.
        Bytes file = Id3Tag(3, Id3Frame("TIT2", EncodedText(0, Str("Hello"))));
        Put(file, FlacWithComments(VorbisComments("v", 0, {})));
        c.Add("flac-id3v2-before-marker.flac", "an ID3v2 tag in front of the marker", file);
    }
}

void AddOggFiles(Collection& c) {
    // The 58-byte first page fits whole within the 150 bytes, and the zeros after it are cut.
    c.Add("ogg-150-bytes.ogg", "a standard start cut to 150 bytes", [] {
        Bytes file = OggFile({});
        file.resize(150);
        return file;
    }());
    // Only "OggS" and zeros, 1100 bytes in all.
    c.Add("ogg-no-vorbis.ogg", "an Ogg page without the Vorbis signature",
          PadTo(Str("OggS"), 1100));
    c.Add("ogg-signature-at-999.ogg", "the signature at the last offset searched",
          OggSignatureAt(999, VorbisIdFields({})));
    c.Add("ogg-signature-at-1000.ogg", "the signature one byte past the search",
          OggSignatureAt(1000, VorbisIdFields({})));
    {
        // Ten of the 23 identification bytes follow "vorbis" at offset 200.
        Bytes cut = VorbisIdFields({});
        cut.resize(10);
        c.Add("ogg-id-header-cut.ogg", "the file ends inside the identification header",
              OggSignatureAt(200, cut));
    }
    c.Add("ogg-version-1.ogg", "Vorbis version 1", OggFile({.version = 1}));
    // 0xFFFFFFFF is −1 as a signed 32-bit value.
    c.Add("ogg-bitrates-ffffffff.ogg", "all three bitrates stored as -1",
          OggFile({.maximum = 0xFFFFFFFF, .nominal = 0xFFFFFFFF, .minimum = 0xFFFFFFFF}));
    c.Add("ogg-nominal-zero.ogg", "nominal bitrate 0 between two bounds",
          OggFile({.maximum = 192000, .nominal = 0, .minimum = 64000}));
    c.Add("ogg-rate-channels-zero.ogg", "no channels at 0 Hz",
          OggFile({.channels = 0, .sampleRate = 0}));
    c.Add("ogg-unset-maximum.ogg", "maximum stored as -1, minimum 0",
          OggFile({.maximum = 0xFFFFFFFF, .nominal = 112000, .minimum = 0}));
}

void AddAc3DtsFiles(Collection& c) {
    // 0x1E is rate code 0 with frame-size code 30, in only 20 bytes.
    c.Add("ac3-20-bytes.ac3", "a sync word in a file of 20 bytes", Ac3File(0x1E, 0, 20));
    c.Add("ac3-all-ff.ac3", "every code at its largest value", Ac3File(0xFF, 0xFF, 21));
    c.Add("ac3-frmsizecod-38.ac3", "the first frame size code without a bitrate",
          Ac3File(38, 0, 1000));
    c.Add("dts-11-bytes.dts", "a sync word in a file of 11 bytes", DtsFile(0, 11));
    c.Add("dts-all-ff.dts", "every header code at its largest value", DtsFile(0xFF, 1000));
    // The 14-bit form of the sync word is 1F FF E8 00, followed by zeros up to 1000 bytes.
    c.Add("dts-14-bit.dts", "the 14-bit form of the sync word",
          PadTo(Bytes{0x1F, 0xFF, 0xE8, 0x00}, 1000));
}

void AddWavPackFiles(Collection& c) {
    c.Add("wv-31-bytes.wv", "a block header one byte short", [] {
        // The 32-byte header cut to 31 bytes.
        Bytes file = WvHeader(441000, WvStereo16At44100);
        file.resize(31);
        return file;
    }());
    c.Add("wv-rate-index-15.wv", "the sample-rate index without a rate",
          WvFile(441000, 1u | 15u << WvRateShift));
    c.Add("wv-total-samples-zero.wv", "total samples 0", WvFile(0, WvStereo16At44100));
    c.Add("wv-total-samples-unknown.wv", "total samples unknown (0xFFFFFFFF)",
          WvFile(0xFFFFFFFF, WvStereo16At44100));
    // 4096 zeros with no "wvpk" anywhere.
    c.Add("image-no-block.iso.wv", "a disc image without a WavPack block", Bytes(4096, 0));
    {
        // The first block's "wvpk" starts at 1,048,575 and the second at 1,048,576. Each header is
        // followed by 100 zeros.
        Bytes last(ImageSearchSpan - 1, 0);
        Put(last, WvHeader(441000, WvStereo16At44100));
        c.Add("image-block-at-last-offset.iso.wv", "a block at the last offset searched",
              PadTo(last, last.size() + 100));
        Bytes past(ImageSearchSpan, 0);
        Put(past, WvHeader(441000, WvStereo16At44100));
        c.Add("image-block-past-search.iso.wv", "a block one byte past the search",
              PadTo(past, past.size() + 100));
    }
    {
        // The header starts at byte 90 and the image ends at byte 100, keeping 10 of its 32 bytes.
        Bytes cut(90, 0);
        Put(cut, WvHeader(441000, WvStereo16At44100));
        cut.resize(100);
        c.Add("image-block-cut-by-end.iso.wv", "a block header cut by the end of the image", cut);
    }
    {
        // A 2000-byte WavPack file, then an 18-byte item and a footer that claims 0xFFFFFFFF
        // bytes.
        Bytes file = WvFile(441000, WvStereo16At44100, 2000);
        Put(file, ApeFooterTag(ApeItem("Title", Str("Song")), 0xFFFFFFFF));
        c.Add("wv-ape-tag-size-ffffffff.wv", "APE footer whose tag size is 0xFFFFFFFF", file);
    }
}

void AddApeFiles(Collection& c) {
    // 80 bytes keep the 76-byte header whole, plus four zeros.
    c.Add("ape-80-bytes.ape", "a Monkey's Audio header in 80 bytes", [] {
        Bytes file = MacFile({});
        file.resize(80);
        return file;
    }());
    c.Add("ape-total-frames-zero.ape", "no frames", MacFile({.totalFrames = 0}));
    c.Add("ape-blocks-overflow.ape", "frames times blocks per frame past 2^64 / 2, at 1 Hz",
          MacFile({.blocksPerFrame = 0xFFFFFFFF,
                   .finalFrameBlocks = 0,
                   .totalFrames = 0xFFFFFFFF,
                   .sampleRate = 1}));
    c.Add("ape-sample-rate-zero.ape", "sample rate 0", MacFile({.sampleRate = 0}));
    c.Add("ape-channels-zero.ape", "no channels", MacFile({.channels = 0}));
    c.Add("ape-bits-zero.ape", "no bits per sample", MacFile({.bits = 0}));
    c.Add("ape-level-ffff.ape", "compression level 65535", MacFile({.level = 0xFFFF}));
    // A footer only, claiming 0x7FFFFFFF bytes, after a 200-byte file.
    c.Add("ape-tag-size-past-file.ape", "APE footer whose tag size is 0x7FFFFFFF",
          MacWithTag(ApeFooterTag(ApeItem("Title", Str("Song")), 0x7FFFFFFF)));
    // The item's length field claims 0xFFFFFFFF, while only four value bytes and the footer
    // follow. The header and footer sizes still come from the real item bytes.
    c.Add("ape-item-length-ffffffff.ape", "item value length 0xFFFFFFFF",
          MacWithTag(ApeTag(ApeItem("Title", Str("Song"), 0xFFFFFFFF))));
    c.Add("ape-key-unterminated.ape", "an item key without its zero byte", [] {
        // Length 4 and flags 0, then "TitleSong" with no zero between key and value.
        Bytes item;
        Le(item, 4, 4);
        Le(item, 0, 4);
        Put(item, "TitleSong");
        return MacWithTag(ApeTag(item));
    }());
    // Only the header's size field is replaced; the count stays 1 and the footer keeps the
    // computed size.
    c.Add("ape-header-size-ffffffff.ape", "tag header size 0xFFFFFFFF, footer size right",
          MacWithTag(ApeTag(ApeItem("Title", Str("Song")), 1, 0xFFFFFFFF)));
    c.Add("ape-item-count-ffffffff.ape", "item count 0xFFFFFFFF with one item",
          MacWithTag(ApeTag(ApeItem("Artist", Str("Singer")), 0xFFFFFFFF)));
    for (size_t count : {254, 255, 256, 257, 4096})
        c.Add("ape-value-" + std::to_string(count) + ".ape",
              "title of " + std::to_string(count) + " bytes of UTF-8",
              MacWithTag(ApeTag(ApeItem("Title", Utf8Text(count)))));
}

void AddEmptyAndFilledFiles(Collection& c) {
    // These nine extensions, plus the disc image below, make ten empty files.
    for (const char* ext : {"mp3", "wav", "pcm", "flac", "ogg", "ac3", "dts", "ape", "wv"})
        c.Add(std::string("empty.") + ext, "a file of 0 bytes", {});
    c.Add("empty.iso.wv", "a disc image of 0 bytes", {});
    // Every byte is 0xFF, so every offset begins with the eleven set bits of an MPEG sync.
    for (const char* ext : {"mp3", "ape", "iso.wv"})
        c.Add(std::string("ff-16mib.") + ext, "16 MiB of 0xFF bytes", Bytes(SixteenMiB, 0xFF));
}

void AddSparseFiles(Collection& c) {
    // The 128-byte ID3v1 tag is placed at OneGiB − 128 and so forms the file's last bytes.
    Bytes v1 = Id3v1("Far end", "", "", "", "", 0);
    c.AddSparse("sparse-1gib.mp3", "1 GiB of holes between the first frame and an ID3v1 tag",
                OneGiB, {{0, Mp3Stream()}, {OneGiB - v1.size(), v1}});
    // Only the start of each file is held in memory; the rest of the gigabyte is left to
    // ftruncate.
    c.AddSparse("sparse-1gib.wav", "a WAVE header before 1 GiB of holes", OneGiB,
                {{0, WaveFile({})}});
    c.AddSparse("sparse-1gib.flac", "STREAMINFO before 1 GiB of holes", OneGiB,
                {{0, FlacStart({})}});
    {
        // The same start as the 1 MiB comment file, but the gigabyte of zeros runs far past the
        // 0xFFFFFF bytes the block claims.
        Bytes start = FlacStart({});
        Put(start, FlacBlockHeader(VorbisCommentBlock, true, 0xFFFFFF));
        Le(start, 0, 4);
        Le(start, 0xFFFFFFFF, 4);
        c.AddSparse("sparse-1gib-empty-comments.flac",
                    "comment count 0xFFFFFFFF before 1 GiB of holes", OneGiB, {{0, start}});
    }
    {
        // A tag size of 1 GiB − 4096, counted back from the file's end, puts the tag's start at
        // byte 4096, past the 200-byte MacFile. The 32-byte footer fills the last 32 bytes.
        const uint64_t tagSize = OneGiB - 4096;
        Bytes footer = ApeBlock(static_cast<uint32_t>(tagSize), 1, 0);
        c.AddSparse("sparse-1gib-ape-tag.ape", "an APE tag of 1 GiB of holes", OneGiB,
                    {{0, MacFile({})}, {OneGiB - footer.size(), footer}});
    }
    // With no pieces, the whole gigabyte is left to ftruncate.
    c.AddSparse("sparse-1gib.iso.wv", "a disc image of 1 GiB of holes", OneGiB, {});
}

void WriteAll(int fd, const uint8_t* data, size_t size, uint64_t offset) {
    // pwrite may write fewer bytes than asked, so data, size and offset advance by what was
    // written until nothing is left. EINTR repeats the call, and any other error throws with the
    // strerror text.
    while (size > 0) {
        const ssize_t done = ::pwrite(fd, data, size, static_cast<off_t>(offset));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error(std::string("pwrite: ") + std::strerror(errno));
        }
        data += done;
        size -= static_cast<size_t>(done);
        offset += static_cast<uint64_t>(done);
    }
}

} // namespace

// The order of these calls is the order of the returned list.
std::vector<HostileFile> MakeHostileFiles() {
    Collection c;
    AddId3SizeFiles(c);
    AddId3TextFiles(c);
    AddMp3StreamFiles(c);
    AddWaveFiles(c);
    AddFlacFiles(c);
    AddOggFiles(c);
    AddAc3DtsFiles(c);
    AddWavPackFiles(c);
    AddApeFiles(c);
    AddEmptyAndFilledFiles(c);
    AddSparseFiles(c);
    return c.Take();
}

std::string WriteHostileFile(const std::string& folder, const HostileFile& file) {
    // The folder must already exist, or open fails and the function throws; the file goes directly
    // under it.
    const std::string path = folder + "/" + file.name;
    // O_TRUNC empties any earlier file of this name, so afterwards the file holds exactly this
    // length and these pieces. Mode 0644 is reduced by the umask.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
    try {
        // Setting the length first makes every range no piece covers read as zeros. On file
        // systems with sparse files those ranges take no space, so a 1 GiB file costs only its
        // pieces.
        if (::ftruncate(fd, static_cast<off_t>(file.length)) != 0)
            throw std::runtime_error("ftruncate: " + std::string(std::strerror(errno)));
        // Each piece is written at its offset, and one ending past length would extend the file.
        for (const auto& [offset, bytes] : file.pieces)
            WriteAll(fd, bytes.data(), bytes.size(), offset);
    } catch (...) {
        ::close(fd);
        // The descriptor is closed before the same exception goes on to the caller.
        throw;
    }
    ::close(fd);
    // Returns the full path built from folder and name.
    return path;
}

} // namespace testsupport
