#include "control/parsers/MpegTables.h"
#include "control/parsers/ParserCommon.h"
#include "control/parsers/Parsers.h"
#include "control/tags/TagReaders.h"

#include <cmath>
#include <cstring>
#include <optional>

namespace control {
namespace {

using platform::InputFile;

constexpr const char* NonValidMp3 = "%s is non-valid MP3 file!";
constexpr uint64_t SearchWindow = 2048;
constexpr int MaxCandidates = 10;
constexpr uint32_t FirstFrameBytes = 50;
constexpr unsigned Mpeg1 = 3;
constexpr unsigned LayerI = 3;
constexpr unsigned LayerIII = 1;
constexpr uint64_t ID3v1Size = 128;

struct FrameHeader {
    unsigned version = 0;
    unsigned layer = 0;
    unsigned bitrateIndex = 0;
    unsigned samplingIndex = 0;
    unsigned channelMode = 0;
};

struct XingFields {
    uint32_t frames = 0;
    uint32_t bytes = 0;
};

// The versions a frame search looks for. MPEG-2.5 (the low rates of speech files) is looked
// for only where no MPEG-1 or MPEG-2 frame is found, so that it never displaces one.
enum class Versions { Mpeg1And2, Mpeg25 };

// Sync, a version of the search, a layer, and a bitrate index that is neither free format nor
// bad.
bool IsCandidate(const uint8_t* b, Versions versions) {
    const unsigned version = b[1] & 0x18;
    const unsigned bitrate = b[2] & 0xF0;
    const bool wanted =
        versions == Versions::Mpeg1And2 ? version == 0x18 || version == 0x10 : version == 0x00;
    return b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && wanted && (b[1] & 0x06) != 0 &&
           bitrate != 0x00 && bitrate != 0xF0;
}

// Layer III, with or without CRC: what a ".mp3" file holds.
bool IsLayerIII(uint8_t b1) {
    return (b1 & 0x06) == 0x02;
}

// The length in bytes of the frame whose header this is; 0 for a reserved sampling rate.
uint64_t FrameLength(const uint8_t* b) {
    const unsigned version = (b[1] >> 3) & 3;
    const unsigned layer = (b[1] >> 1) & 3;
    const uint64_t rate =
        static_cast<uint64_t>(MpegSamplingRate(version, static_cast<unsigned>(b[2] >> 2) & 3));
    const uint64_t bitsPerSecond =
        static_cast<uint64_t>(MpegBitrate(version, layer, static_cast<unsigned>(b[2] >> 4))) * 1000;
    const uint64_t padding = (b[2] >> 1) & 1;
    if (rate == 0)
        return 0;
    if (layer == LayerI)
        return (12 * bitsPerSecond / rate + padding) * 4;
    const uint64_t samplesPerEighth = layer == LayerIII && version != Mpeg1 ? 72 : 144;
    return samplesPerEighth * bitsPerSecond / rate + padding;
}

// A header of the same version, layer and sampling rate, with a usable bitrate index.
bool ContinuesStream(const uint8_t* first, const uint8_t* next) {
    constexpr uint8_t VersionAndLayer = 0x1E;
    constexpr uint8_t SamplingRate = 0x0C;
    const unsigned bitrate = next[2] & 0xF0;
    return next[0] == 0xFF && (next[1] & 0xE0) == 0xE0 &&
           (next[1] & VersionAndLayer) == (first[1] & VersionAndLayer) &&
           (next[2] & SamplingRate) == (first[2] & SamplingRate) && bitrate != 0x00 &&
           bitrate != 0xF0;
}

bool EndsInID3v1(InputFile& file) {
    uint8_t tag[3] = {};
    if (file.GetLength() < ID3v1Size)
        return false;
    file.Seek(-static_cast<int64_t>(ID3v1Size), InputFile::Origin::End);
    return file.Read(tag, 3) == 3 && std::memcmp(tag, "TAG", 3) == 0;
}

// A candidate in junk before the audio looks like a header by chance; a real first frame is
// followed by the next one where its length says, or by the end of the file, or by an ID3v1
// tag that ends the file.
bool IsConfirmed(InputFile& file, uint64_t position, const uint8_t* header) {
    const uint64_t frameLength = FrameLength(header);
    if (frameLength == 0)
        return false;
    const uint64_t length = file.GetLength();
    const uint64_t next = position + frameLength;
    // A frame cut by the end of the file (a cut download) ends the stream as the file's end does.
    if (next >= length || (next > length - ID3v1Size && EndsInID3v1(file)))
        return true;
    if (next > length - 4)
        return false;
    uint8_t following[4];
    file.Seek(static_cast<int64_t>(next), InputFile::Origin::Begin);
    if (file.Read(following, 4) < 4)
        return false;
    return ContinuesStream(header, following) ||
           (next + ID3v1Size == length && std::memcmp(following, "TAG", 3) == 0);
}

bool EndsInMp3(const std::u16string& name) {
    if (name.size() < 4)
        return false;
    std::u16string ending = name.substr(name.size() - 4);
    for (char16_t& c : ending)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return ending == u".mp3";
}

// The first frame header in the 2048 bytes after the ID3v2 tag. Of the candidates there at
// most ten are looked at; for ".mp3" files those that are not Layer III are passed over, and
// so is every candidate that no second header confirms.
std::optional<uint64_t> FindFirstFrame(InputFile& file, uint64_t start, bool layerIIIOnly,
                                       Versions versions) {
    const uint64_t length = file.GetLength();
    if (length < 4)
        return std::nullopt;
    const uint64_t end = std::min(start + SearchWindow, length - 4);
    int candidates = 0;
    for (uint64_t position = start; position < end; ++position) {
        uint8_t bytes[4];
        file.Seek(static_cast<int64_t>(position), InputFile::Origin::Begin);
        if (file.Read(bytes, 4) < 4)
            return std::nullopt;
        if (!IsCandidate(bytes, versions))
            continue;
        if ((!layerIIIOnly || IsLayerIII(bytes[1])) && IsConfirmed(file, position, bytes))
            return position;
        if (++candidates == MaxCandidates)
            return std::nullopt;
    }
    return std::nullopt;
}

FrameHeader DecodeHeader(const uint8_t* frame) {
    SpreadBits(frame, FirstFrameBytes);
    FrameHeader header;
    BitCursor = 11;
    header.version = GetBits(2);
    header.layer = GetBits(2);
    BitCursor += 1; // protection
    header.bitrateIndex = GetBits(4);
    header.samplingIndex = GetBits(2);
    BitCursor += 2; // padding, private
    header.channelMode = GetBits(2);
    return header;
}

// The offset just after a "Xing" magic in the first frame's bytes.
std::optional<uint32_t> FindXing(const uint8_t* frame) {
    for (uint32_t k = 0; k + 4 <= FirstFrameBytes; ++k)
        if (std::memcmp(frame + k, "Xing", 4) == 0)
            return k + 4;
    return std::nullopt;
}

// A VBRI header (Fraunhofer encoders) sits 32 bytes after the first frame's header: version,
// delay and quality, then the byte and frame counts.
constexpr uint32_t VbriOffset = 36;

std::optional<XingFields> ReadVbri(InputFile& file, uint64_t frameStart) {
    uint8_t bytes[18] = {};
    file.Seek(static_cast<int64_t>(frameStart + VbriOffset), InputFile::Origin::Begin);
    if (file.Read(bytes, sizeof bytes) != sizeof bytes || std::memcmp(bytes, "VBRI", 4) != 0)
        return std::nullopt;
    return XingFields{LoadU32BE(bytes + 14), LoadU32BE(bytes + 10)};
}

// Bytes the file does not hold count as zero.
uint32_t ReadU32BE(InputFile& file) {
    uint8_t bytes[4] = {};
    file.Read(bytes, 4);
    return LoadU32BE(bytes);
}

XingFields ReadXing(InputFile& file, uint64_t at) {
    file.Seek(static_cast<int64_t>(at), InputFile::Origin::Begin);
    const uint32_t flags = ReadU32BE(file) & 0x0F;
    XingFields fields;
    if (flags & 1)
        fields.frames = ReadU32BE(file);
    if (flags & 2)
        fields.bytes = ReadU32BE(file);
    return fields;
}

// A Xing header without a frame count, or with a byte count beyond the bytes that follow its
// frame (a cut file, a damaged header), tells nothing about the length: such a file is read
// at the first frame's bitrate over the bytes present.
std::optional<XingFields> UsableXing(const XingFields& xing, uint64_t bytesFromFrame) {
    if (xing.frames == 0 || xing.bytes > bytesFromFrame)
        return std::nullopt;
    return xing;
}

// The average bitrate of a Xing file with a frame count.
double XingBitrate(const XingFields& xing, double audioBytes, const FrameHeader& header) {
    const double perKilobit = MpegSamplingRate(header.version, header.samplingIndex) /
                              (header.version == Mpeg1 ? 144000.0 : 72000.0);
    return audioBytes * perKilobit / xing.frames;
}

void WriteStreamFields(AnalysisRecord& record, const FrameHeader& header) {
    const MpegChannelMode mode = MpegChannelModeOf(header.channelMode);
    record.Codec =
        FormatText("%s %s", MpegVersionName(header.version), MpegLayerName(header.layer));
    record.SamplingRate =
        FormatText("%d Hz", MpegSamplingRate(header.version, header.samplingIndex));
    record.Channels = FormatText("%d channels", mode.channels);
    record.AdditionalInfo = FormatText("%s", mode.text);
}

} // namespace

std::optional<uint64_t> FindMpegAudio(InputFile& file, uint64_t tagEnd,
                                      const std::u16string& fileName) {
    // Some taggers put a new tag in front of the old one instead of replacing it: the search
    // starts after the last tag of the run.
    const uint64_t start = SkipID3v2Tags(file, tagEnd);
    const bool layerIIIOnly = EndsInMp3(fileName);
    if (std::optional<uint64_t> frame =
            FindFirstFrame(file, start, layerIIIOnly, Versions::Mpeg1And2))
        return frame;
    return FindFirstFrame(file, start, layerIIIOnly, Versions::Mpeg25);
}

int ParseMP3(AnalysisRecord& record, InputFile& file, std::u16string fileName) {
    const uint64_t length = file.GetLength();
    uint64_t audioStart = 0;
    const uint64_t firstTagBytes = static_cast<uint32_t>(ReadID3Tags(file, audioStart, record));

    const std::optional<uint64_t> frameStart = FindMpegAudio(file, audioStart, fileName);
    // Further tags in front are no audio either; the fields come from the first tag.
    const uint64_t tagBytes = firstTagBytes + (SkipID3v2Tags(file, audioStart) - audioStart);
    if (!frameStart)
        return ReportNonValid(record, fileName, NonValidMp3, true);

    uint8_t frame[FirstFrameBytes] = {};
    file.Seek(static_cast<int64_t>(*frameStart), InputFile::Origin::Begin);
    file.Read(frame, FirstFrameBytes);
    const FrameHeader header = DecodeHeader(frame);
    const std::optional<uint32_t> xingAt = FindXing(frame);

    double audioBytes = length > tagBytes ? static_cast<double>(length - tagBytes) : 0.0;
    const int32_t tableBitrate = MpegBitrate(header.version, header.layer, header.bitrateIndex);
    double bitrate = tableBitrate;
    const std::optional<XingFields> counts =
        xingAt ? ReadXing(file, *frameStart + *xingAt) : ReadVbri(file, *frameStart);
    const std::optional<XingFields> xing =
        counts ? UsableXing(*counts, length - *frameStart) : std::nullopt;
    if (xing) {
        if (xing->bytes != 0)
            audioBytes = xing->bytes;
        bitrate = XingBitrate(*xing, audioBytes, header);
        record.Bitrate = FormatText("%.1f kbps (VBR)", bitrate);
    } else {
        record.Bitrate = FormatText("%d kbps", tableBitrate);
    }
    WriteStreamFields(record, header);
    record.Length = FormatLength(bitrate > 0 ? audioBytes * 8 / 1000 / bitrate : 0.0);
    return 0;
}

} // namespace control
