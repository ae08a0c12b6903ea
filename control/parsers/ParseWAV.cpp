#include "control/tags/TagReaders.h"
#include "control/tags/TagTextBuffers.h"
#include "control/parsers/ParserCommon.h"
#include "control/parsers/Parsers.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace control {
namespace {

using platform::InputFile;

constexpr const char* NonValidWave = "%s is non-valid PCM/WAVE file!";
constexpr uint64_t ChunkHeaderSize = 8;
// Real files carry a handful of chunks; a damaged one is not walked far.
constexpr int MaxChunks = 1000;

bool ReadTag(InputFile& file, const char* expected) {
    std::memset(ScratchBuffer, 0, 4);
    file.Read(ScratchBuffer, 4);
    return LoadU32LE(ScratchBuffer) == LoadU32LE(reinterpret_cast<const uint8_t*>(expected));
}

uint32_t ReadU32(InputFile& file) {
    uint8_t bytes[4] = {};
    file.Read(bytes, 4);
    return LoadU32LE(bytes);
}

uint16_t ReadU16(InputFile& file) {
    uint8_t bytes[2] = {};
    file.Read(bytes, 2);
    return LoadU16LE(bytes);
}

// The fmt chunk sizes whose first 16 bytes hold the PCM fields: the plain form, the form with
// an (empty) extension size, and the extensible form.
bool IsKnownFmtSize(uint32_t size) {
    return size == 16 || size == 18 || size == 40;
}

// Chunk ids are four printable characters; anything else is no chunk (zero fill, cut data).
bool IsChunkId(const uint8_t* id) {
    return std::all_of(id, id + 4, [](uint8_t c) { return c >= 0x20 && c < 0x7F; });
}

struct Chunk {
    uint8_t id[4] = {};
    uint64_t bodyStart = 0;
    uint64_t size = 0; // as the chunk header records it
};

// The chunks from the offset up to the end, each starting at an even offset.
class ChunkWalk {
  public:
    ChunkWalk(InputFile& file, uint64_t start, uint64_t end)
        : file_(file), next_(start), end_(std::min(end, file.GetLength())) {}

    bool Next(Chunk& chunk) {
        if (++count_ > MaxChunks || next_ > end_ || end_ - next_ < ChunkHeaderSize)
            return false;
        uint8_t header[ChunkHeaderSize];
        file_.Seek(static_cast<int64_t>(next_), InputFile::Origin::Begin);
        if (file_.Read(header, sizeof header) != sizeof header || !IsChunkId(header))
            return false;
        std::memcpy(chunk.id, header, 4);
        chunk.bodyStart = next_ + ChunkHeaderSize;
        chunk.size = LoadU32LE(header + 4);
        next_ = chunk.bodyStart + chunk.size + (chunk.size & 1);
        return true;
    }

    // Goes on after a chunk whose size is not the one its header records (the 64-bit form).
    void ResumeAfter(uint64_t bodyStart, uint64_t size) {
        next_ = size > UINT64_MAX - bodyStart - 1 ? UINT64_MAX : bodyStart + size + (size & 1);
    }

  private:
    InputFile& file_;
    uint64_t next_;
    uint64_t end_;
    int count_ = 0;
};

bool IsChunk(const Chunk& chunk, const char* id) {
    return std::memcmp(chunk.id, id, 4) == 0;
}

// The 64-bit form keeps the sizes that do not fit 32 bits in a ds64 chunk right after the
// form type; the data chunk's own size field then holds 0xFFFFFFFF.
constexpr uint32_t SizeInDs64 = 0xFFFFFFFF;

struct WaveLayout {
    uint64_t fmtAt = 12;
    std::optional<uint64_t> ds64DataSize;
};

// "RIFF" with its size, or the 64-bit form ("RF64", "BW64") with its ds64 chunk; then "WAVE".
std::optional<WaveLayout> ReadForm(InputFile& file) {
    uint8_t form[12] = {};
    if (file.Read(form, sizeof form) != sizeof form || std::memcmp(form + 8, "WAVE", 4) != 0)
        return std::nullopt;
    WaveLayout layout;
    if (std::memcmp(form, "RIFF", 4) == 0)
        return LoadU32LE(form + 4) < 36 ? std::nullopt : std::optional(layout);
    if (std::memcmp(form, "RF64", 4) != 0 && std::memcmp(form, "BW64", 4) != 0)
        return std::nullopt;
    uint8_t ds64[24] = {};
    if (file.Read(ds64, sizeof ds64) != sizeof ds64 || std::memcmp(ds64, "ds64", 4) != 0 ||
        LoadU32LE(ds64 + 4) < 16)
        return std::nullopt;
    const uint64_t ds64Size = LoadU32LE(ds64 + 4);
    layout.ds64DataSize = uint64_t{LoadU32LE(ds64 + 20)} << 32 | LoadU32LE(ds64 + 16);
    layout.fmtAt = 20 + ds64Size + (ds64Size & 1);
    file.Seek(static_cast<int64_t>(layout.fmtAt), InputFile::Origin::Begin);
    return layout;
}

// Tag text of an INFO item or an ID3v2 frame: UTF-8 where the bytes are well-formed UTF-8
// beyond ASCII (what current writers store), else 8-bit text of the code page.
bool IsWellFormedUtf8(std::string_view text) {
    bool beyondAscii = false;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<uint8_t>(text[i]);
        const size_t extra = lead < 0x80                   ? 0
                             : lead >= 0xC2 && lead < 0xE0 ? 1
                             : lead >= 0xE0 && lead < 0xF0 ? 2
                             : lead >= 0xF0 && lead < 0xF5 ? 3
                                                           : 4;
        if (extra == 4 || text.size() - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k)
            if ((static_cast<uint8_t>(text[i + k]) & 0xC0) != 0x80)
                return false;
        beyondAscii = beyondAscii || extra > 0;
        i += extra + 1;
    }
    return beyondAscii;
}

struct InfoItem {
    const char* id;
    TagField field;
};
constexpr InfoItem InfoItems[] = {
    {"INAM", TagField::Title},    {"IART", TagField::Artist},   {"IPRD", TagField::Album},
    {"ICRD", TagField::Year},     {"IGNR", TagField::Genre},    {"ICMT", TagField::Comment},
    {"ITRK", TagField::TrackNum}, {"IPRT", TagField::TrackNum}, // IPRT: as ffmpeg writes it
};

// The items of a LIST chunk of type INFO, each a zero-terminated text; a field that a tag
// before it filled keeps its text.
void ReadInfoList(InputFile& file, const Chunk& list, TagTextBuffers& texts) {
    uint8_t type[4] = {};
    file.Seek(static_cast<int64_t>(list.bodyStart), InputFile::Origin::Begin);
    if (list.size < 4 || file.Read(type, 4) != 4 || std::memcmp(type, "INFO", 4) != 0)
        return;
    ChunkWalk items(file, list.bodyStart + 4, list.bodyStart + list.size);
    Chunk item;
    std::string text;
    while (items.Next(item)) {
        const InfoItem* known =
            std::find_if(std::begin(InfoItems), std::end(InfoItems),
                         [&](const InfoItem& i) { return IsChunk(item, i.id); });
        if (known == std::end(InfoItems) || !texts.Text(known->field).empty())
            continue;
        text.resize(static_cast<size_t>(std::min<uint64_t>(item.size, TagTextSize)));
        file.Seek(static_cast<int64_t>(item.bodyStart), InputFile::Origin::Begin);
        text.resize(file.Read(text.data(), static_cast<uint32_t>(text.size())));
        text.resize(std::min(text.find('\0'), text.size()));
        if (IsWellFormedUtf8(text))
            texts.StoreUtf8(known->field, text);
        else
            texts.StoreBytes(known->field, text);
    }
}

struct WaveChunks {
    std::optional<uint64_t> dataBytes;
    bool tagged = false;
};

// Walks the chunks after fmt: the audio bytes of the data chunk that the file holds, and the
// tags of an ID3v2 tag in an "id3 " chunk and of a LIST INFO chunk (the ID3v2 fields first).
WaveChunks ReadChunks(InputFile& file, uint64_t afterFmt, const WaveLayout& layout,
                      TagTextBuffers& texts) {
    WaveChunks found;
    std::optional<Chunk> info;
    ChunkWalk walk(file, afterFmt, file.GetLength());
    Chunk chunk;
    while (walk.Next(chunk)) {
        if (IsChunk(chunk, "data") && !found.dataBytes) {
            const uint64_t size =
                layout.ds64DataSize && chunk.size == SizeInDs64 ? *layout.ds64DataSize : chunk.size;
            found.dataBytes = std::min(size, file.GetLength() - chunk.bodyStart);
            walk.ResumeAfter(chunk.bodyStart, size);
        } else if ((IsChunk(chunk, "id3 ") || IsChunk(chunk, "ID3 ")) && !found.tagged) {
            found.tagged = ReadEmbeddedID3v2(file, chunk.bodyStart, chunk.size, texts);
        } else if (IsChunk(chunk, "LIST") && !info) {
            info = chunk;
        }
    }
    if (info) {
        ReadInfoList(file, *info, texts);
        found.tagged = true;
    }
    return found;
}

} // namespace

int ParseWAV(AnalysisRecord& record, InputFile& file, std::u16string fileName) {
    const uint64_t length = file.GetLength();
    record.Codec = u"PCM (Pulse Code Modulation)";
    const std::optional<WaveLayout> layout = length < 36 ? std::nullopt : ReadForm(file);
    if (!layout || !ReadTag(file, "fmt "))
        return ReportNonValid(record, fileName, NonValidWave);
    const uint32_t fmtSize = ReadU32(file);
    if (!IsKnownFmtSize(fmtSize))
        return ReportNonValid(record, fileName, NonValidWave);
    const uint64_t headerBytes = layout->fmtAt + 8 + uint64_t{fmtSize};
    if (length < headerBytes)
        return ReportNonValid(record, fileName, NonValidWave);

    ReadU16(file); // format tag: shown like PCM whatever it says
    const uint16_t channels = ReadU16(file);
    const uint32_t samplesPerSecond = ReadU32(file);
    const uint32_t byteRate = ReadU32(file);
    ReadU16(file); // block align
    const uint16_t bitsPerSample = ReadU16(file);

    record.SamplingRate = FormatText("%d Hz", static_cast<int32_t>(samplesPerSecond));
    record.Channels = FormatText("%d channels", channels);
    record.AdditionalInfo = FormatText("%u bit/sample", bitsPerSample);
    record.Bitrate = FormatText("%llu kbps", static_cast<unsigned long long>(byteRate) * 8 / 1000);
    TagTextBuffers& texts = ModuleTagTexts();
    texts.Clear();
    const WaveChunks chunks = ReadChunks(file, headerBytes, *layout, texts);
    if (chunks.tagged)
        texts.WriteToRecord(record, PlainTextDecoding::TagText);
    // Chunks after the audio (tags, cover art) are no audio; a file without a data chunk counts
    // everything after the header.
    const uint64_t audioBytes = chunks.dataBytes.value_or(length - headerBytes);
    const double seconds =
        byteRate == 0 ? 0.0 : static_cast<double>(audioBytes) / static_cast<double>(byteRate);
    record.Length = FormatLength(seconds);
    return 0;
}

} // namespace control
