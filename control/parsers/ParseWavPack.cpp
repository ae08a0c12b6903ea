#include "control/tags/TagReaders.h"
#include "control/parsers/ParserCommon.h"
#include "control/parsers/Parsers.h"
#include "control/parsers/WholeFileBitrate.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace control {
namespace {

constexpr const char* NonValidWavPack = "%s is non-valid WavPack file!";
constexpr const char* StreamNotInImage = "%s: Wavepack file into ISO not found!";
constexpr const char* PlainCodec = "WavPack";
constexpr const char* ImageCodec = "ISO with WavPack";

constexpr std::string_view BlockId = "wvpk";
constexpr uint32_t BlockHeaderSize = 32;
// Disc images keep the stream somewhere in their first mebibyte.
constexpr uint64_t ImageSearchLimit = 0x100000;
// The total-samples value of a stream written without knowing its length.
constexpr uint32_t UnknownTotalSamples = 0xFFFFFFFF;

constexpr uint32_t SampleRates[16] = {6000,  8000,  9600,  11025, 12000, 16000, 22050,  24000,
                                      32000, 44100, 48000, 64000, 88200, 96000, 192000, 0};

constexpr uint32_t MonoFlag = 1u << 2;
constexpr uint32_t HybridFlag = 1u << 3;
constexpr uint32_t JointStereoFlag = 1u << 4;
constexpr unsigned SampleRateShift = 23;

// Metadata sub-blocks after the block header: an id byte, then the size in 16-bit words in one
// byte, or in three with the large flag. The odd-size flag means the last byte is padding.
constexpr uint8_t LargeSubBlock = 0x80;
constexpr uint8_t OddSizeSubBlock = 0x40;
constexpr uint8_t SubBlockFunction = 0x3F;
constexpr uint8_t SampleRateSubBlock = 0x27;
constexpr uint8_t DsdSubBlock = 0x0E;
constexpr uint32_t DsdFlag = 1u << 31;
constexpr unsigned CustomRateIndex = 15;
// Real blocks carry a handful of sub-blocks before the audio; a damaged one is not walked far.
constexpr int MaxSubBlocks = 64;

struct BlockHeader {
    uint32_t blockSize = 0;
    uint16_t version = 0;
    uint32_t totalSamples = 0;
    uint32_t flags = 0;
    uint32_t sampleRate = 0;
    // DSD: the stored bytes per second are sampleRate << dsdRateShift, eight samples each.
    std::optional<unsigned> dsdRateShift;
};

// Case-sensitive, unlike the extension test that chose this parser.
bool IsImageName(const std::u16string& name) {
    constexpr std::u16string_view ending = u"iso.wv";
    return name.size() >= ending.size() &&
           name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
}

// The offset of the first block identifier that starts in the image's first mebibyte. The
// region is read in one piece, with the three bytes that complete an identifier starting at its
// last offset.
std::optional<uint64_t> FindStreamInImage(platform::InputFile& file, uint64_t length) {
    const uint64_t limit = std::min(length, ImageSearchLimit);
    std::vector<char> head(static_cast<size_t>(std::min(length, limit + BlockId.size() - 1)));
    file.Seek(0, platform::InputFile::Origin::Begin);
    const uint32_t got = file.Read(head.data(), static_cast<uint32_t>(head.size()));
    const size_t at = std::string_view(head.data(), got).find(BlockId);
    if (at == std::string_view::npos || at >= limit)
        return std::nullopt;
    return at;
}

unsigned SampleRateIndex(uint32_t flags) {
    return (flags >> SampleRateShift) & 0xF;
}

struct SubBlock {
    uint64_t position = 0; // of its data
    uint64_t size = 0;
};

// The first metadata sub-block of the function in the block, when the block holds it whole.
std::optional<SubBlock> FindSubBlock(platform::InputFile& file, uint64_t start, uint32_t blockSize,
                                     uint8_t function) {
    const uint64_t end = start + 8 + uint64_t{blockSize};
    uint64_t position = start + BlockHeaderSize;
    for (int count = 0; count < MaxSubBlocks && position + 2 <= end; ++count) {
        uint8_t head[4] = {};
        file.Seek(static_cast<int64_t>(position), platform::InputFile::Origin::Begin);
        if (file.Read(head, 4) < 2)
            return std::nullopt;
        const bool large = (head[0] & LargeSubBlock) != 0;
        const uint64_t words = large ? uint64_t{LoadU32LE(head) >> 8} : head[1];
        position += large ? 4 : 2;
        if ((head[0] & SubBlockFunction) == function) {
            const uint64_t size =
                words * 2 - ((head[0] & OddSizeSubBlock) != 0 && words > 0 ? 1 : 0);
            if (position + size > end)
                return std::nullopt;
            return SubBlock{position, size};
        }
        position += words * 2;
    }
    return std::nullopt;
}

// A rate outside the table is stored in a sample-rate sub-block of the block: 3 or 4 bytes,
// little-endian. 0 when the block has none.
uint32_t ReadCustomSampleRate(platform::InputFile& file, uint64_t start, uint32_t blockSize) {
    const std::optional<SubBlock> block = FindSubBlock(file, start, blockSize, SampleRateSubBlock);
    if (!block || block->size < 3 || block->size > 4)
        return 0;
    uint8_t rate[4] = {};
    file.Seek(static_cast<int64_t>(block->position), platform::InputFile::Origin::Begin);
    if (file.Read(rate, static_cast<uint32_t>(block->size)) != block->size)
        return 0;
    return LoadU32LE(rate);
}

// DSD audio is stored in bytes of eight 1-bit samples, at the header's rate times the power of
// two that the first byte of the DSD sub-block gives. Nothing when the block has no such
// sub-block or its shift is beyond any real stream.
std::optional<unsigned> ReadDsdRateShift(platform::InputFile& file, uint64_t start,
                                         uint32_t blockSize) {
    constexpr unsigned MaxRateShift = 8;
    const std::optional<SubBlock> block = FindSubBlock(file, start, blockSize, DsdSubBlock);
    uint8_t shift = 0;
    if (!block || block->size < 1)
        return std::nullopt;
    file.Seek(static_cast<int64_t>(block->position), platform::InputFile::Origin::Begin);
    if (file.Read(&shift, 1) != 1 || shift > MaxRateShift)
        return std::nullopt;
    return shift;
}

// A header cut off by the end of the file counts as no header.
bool ReadBlockHeader(platform::InputFile& file, uint64_t start, BlockHeader& header) {
    uint8_t bytes[BlockHeaderSize] = {};
    file.Seek(static_cast<int64_t>(start), platform::InputFile::Origin::Begin);
    if (file.Read(bytes, BlockHeaderSize) != BlockHeaderSize ||
        std::memcmp(bytes, BlockId.data(), BlockId.size()) != 0)
        return false;
    header.blockSize = LoadU32LE(bytes + 4);
    header.version = LoadU16LE(bytes + 8);
    header.totalSamples = LoadU32LE(bytes + 12);
    header.flags = LoadU32LE(bytes + 24);
    const unsigned index = SampleRateIndex(header.flags);
    header.sampleRate = index == CustomRateIndex
                            ? ReadCustomSampleRate(file, start, header.blockSize)
                            : SampleRates[index];
    if ((header.flags & DsdFlag) != 0)
        header.dsdRateShift = ReadDsdRateShift(file, start, header.blockSize);
    return true;
}

std::u16string ChannelsText(uint32_t flags) {
    if (flags & MonoFlag)
        return u"1 ch (mono)";
    return flags & JointStereoFlag ? u"2 ch (joint stereo)" : u"2 ch (true stereo)";
}

std::u16string SampleFormatText(uint32_t flags) {
    const unsigned bitsPerSample = (flags & 3) * 8 + 8;
    return FormatText("%u bit/sample (%s mode)", bitsPerSample,
                      flags & HybridFlag ? "hybrid" : "lossless");
}

// The stored units (samples, or bytes of DSD) per second.
double StoredRate(const BlockHeader& header) {
    return static_cast<double>(header.sampleRate) * (1u << header.dsdRateShift.value_or(0));
}

// Length and bitrate stay empty when the stream's sample count is unknown.
void WriteTiming(AnalysisRecord& record, const BlockHeader& header, uint64_t fileLength) {
    if (header.totalSamples == UnknownTotalSamples)
        return;
    const double seconds = static_cast<double>(header.totalSamples) / StoredRate(header);
    record.Length = FormatLength(seconds);
    record.Bitrate = FormatWholeFileBitrate(fileLength, seconds);
}

void WriteStreamFields(AnalysisRecord& record, const char* codec, const BlockHeader& header,
                       uint64_t fileLength) {
    record.Codec = FormatText("%s ver %d.%02d", codec, header.version >> 8, header.version & 0xFF);
    record.Channels = ChannelsText(header.flags);
    if (header.dsdRateShift) {
        record.AdditionalInfo = u"1 bit/sample (DSD)";
        record.SamplingRate = FormatText("%.0f Hz", StoredRate(header) * 8);
    } else {
        record.AdditionalInfo = SampleFormatText(header.flags);
        record.SamplingRate = FormatText("%u Hz", header.sampleRate);
    }
    WriteTiming(record, header, fileLength);
}

// ID3 tags first; the APE tag only when the file has neither ID3 tag.
void ReadTags(platform::InputFile& file, AnalysisRecord& record) {
    uint64_t id3v2Size = 0;
    if (ReadID3Tags(file, id3v2Size, record) == 0)
        ReadAPETag(file, record);
}

} // namespace

int ParseWavPack(AnalysisRecord& record, platform::InputFile& file, std::u16string fileName) {
    const uint64_t length = file.GetLength();
    const bool image = IsImageName(fileName);
    const char* codec = image ? ImageCodec : PlainCodec;
    record.Codec = FormatText("%s", codec);

    uint64_t streamStart = 0;
    if (image) {
        std::optional<uint64_t> found = FindStreamInImage(file, length);
        if (!found)
            return ReportNonValid(record, fileName, StreamNotInImage);
        streamStart = *found;
    }

    BlockHeader header;
    // A header whose rate is 0 or beyond any real stream is damaged.
    if (length < BlockHeaderSize || !ReadBlockHeader(file, streamStart, header) ||
        !IsPossibleSampleRate(header.sampleRate))
        return ReportNonValid(record, fileName, NonValidWavPack);

    WriteStreamFields(record, codec, header, length);
    ReadTags(file, record);
    return 0;
}

} // namespace control
