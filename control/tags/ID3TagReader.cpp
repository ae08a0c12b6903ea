// ReadID3Tags: the ID3v2 tag at the start of a file, or else the ID3v1 tag at its end.
#include "control/id3/GenreNames.h"
#include "control/id3/ID3FrameText.h"
#include "control/id3/ID3v2FrameWalker.h"
#include "control/id3/ID3v2Numbers.h"
#include "control/tags/DecodeTagText.h"
#include "control/tags/TagFieldMap.h"
#include "control/tags/TagReaders.h"
#include "control/tags/TagTextBuffers.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace control {
namespace {

using platform::InputFile;

constexpr uint32_t HeaderSize = 10;
constexpr uint32_t ID3v1Size = 128;
// Enough frame data for 255 bytes of text in any encoding behind a comment's description.
constexpr uint32_t MaxFrameDataRead = 4096;

// The body of an ID3v2 tag, read through the file as the walk needs it. Only the bytes that
// the file really holds are ever examined.
class FileTagBody : public ID3v2TagBody {
  public:
    FileTagBody(InputFile& file, uint64_t tagStart, uint64_t size, uint64_t available)
        : file_(file), tagStart_(tagStart), size_(size), available_(available) {}

    uint64_t Size() const override { return size_; }
    size_t Read(uint64_t offset, uint8_t* out, size_t count) const override {
        if (offset >= available_)
            return 0;
        const auto wanted = static_cast<uint32_t>(
            std::min<uint64_t>({count, available_ - offset, std::numeric_limits<uint32_t>::max()}));
        file_.Seek(static_cast<int64_t>(tagStart_ + HeaderSize + offset), InputFile::Origin::Begin);
        return file_.Read(out, wanted);
    }

  private:
    InputFile& file_;
    uint64_t tagStart_;
    uint64_t size_;      // as the tag header records it
    uint64_t available_; // the part of it inside the file
};

std::string_view AsText(const uint8_t* bytes, size_t count) {
    return std::string_view(reinterpret_cast<const char*>(bytes), count);
}

// Text behind an 8-bit encoding byte is cut at 255 bytes; when it has the shape of UTF-16LE
// (DecodeTagText reads it so), the cut keeps whole units.
void StoreFrameText(TagTextBuffers& texts, TagField field, const ID3FrameText& text) {
    if (text.utf8) {
        texts.StoreUtf8(field, text.bytes);
        return;
    }
    std::string_view bytes = text.bytes;
    constexpr size_t Limit = TagTextSize - 1;
    if (bytes.size() > Limit && static_cast<uint8_t>(bytes[1]) < 0x20)
        bytes = bytes.substr(0, Limit - 1);
    texts.StoreBytes(field, bytes);
}

// "(17)" names genre 17; "(17)Rock Music" keeps the text behind the reference. "(0)", negative
// numbers and texts without a leading reference stay as written.
int GenreReference(std::string_view text) {
    if (text.size() < 2 || text[0] != '(')
        return 0;
    size_t i = 1;
    const bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+')
        ++i;
    long long value = 0;
    bool anyDigit = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = std::min<long long>(value * 10 + (text[i] - '0'), std::numeric_limits<int>::max());
        anyDigit = true;
    }
    if (!anyDigit || negative)
        return 0;
    return static_cast<int>(value);
}

// 8-bit text passes through the ANSI code page and back, as the text of a wide string would.
std::string ThroughAnsiCodePage(std::string_view text) {
    return platform::EncodeCodePage(DecodeCodePageText(text, platform::CP_ACP), platform::CP_ACP);
}

void ResolveGenreReference(TagTextBuffers& texts) {
    const std::string_view genre = texts.Text(TagField::Genre);
    const int number = GenreReference(genre);
    if (number <= 0)
        return;
    const size_t close = genre.find(')');
    const std::string_view rest = close == std::string_view::npos ? genre : genre.substr(close + 1);
    if (texts.IsUtf8(TagField::Genre)) {
        if (!rest.empty()) {
            texts.StoreUtf8(TagField::Genre, std::string(rest));
            return;
        }
    } else if (std::string plain = ThroughAnsiCodePage(rest); !plain.empty()) {
        texts.StoreBytes(TagField::Genre, plain);
        return;
    }
    texts.StoreBytes(TagField::Genre, GenreName(static_cast<size_t>(number)));
}

bool IsYearDigits(std::string_view text) {
    return text.size() >= 4 &&
           std::all_of(text.begin(), text.begin() + 4, [](char c) { return c >= '0' && c <= '9'; });
}

class FrameReader {
  public:
    explicit FrameReader(TagTextBuffers& texts) : texts_(texts) {}

    // The recording time of version 2.4 gives the year only where no year frame does; a time
    // stamp shows its year.
    void KeepRecordingTime(std::string_view data) {
        if (data.empty() || recordingTime_)
            return;
        ID3FrameText text = DecodeID3FrameText(static_cast<uint8_t>(data[0]), data.substr(1));
        if (IsYearDigits(text.bytes))
            text.bytes.resize(4);
        recordingTime_ = std::move(text);
    }
    void StoreYearFromRecordingTime() {
        if (recordingTime_ && !haveYear_)
            StoreFrameText(texts_, TagField::Year, *recordingTime_);
    }

    void Store(size_t row, std::string_view data) {
        const TagField field = TagFieldMap[row].field;
        if (field == TagField::Comment) {
            StoreComment(data);
            return;
        }
        haveYear_ = haveYear_ || field == TagField::Year;
        if (data.empty()) {
            texts_.StoreBytes(field, {});
            return;
        }
        StoreFrameText(texts_, field,
                       DecodeID3FrameText(static_cast<uint8_t>(data[0]), data.substr(1)));
        if (field == TagField::Genre)
            ResolveGenreReference(texts_);
    }

  private:
    // Players keep machine data in comments with a description; a comment without one is the
    // user's and wins over them. Among equals the last one wins.
    void StoreComment(std::string_view data) {
        const ID3CommentText comment = DecodeID3Comment(data);
        if (comment.hasDescription && haveUserComment_)
            return;
        haveUserComment_ = haveUserComment_ || !comment.hasDescription;
        StoreFrameText(texts_, TagField::Comment, comment.text);
    }

    TagTextBuffers& texts_;
    bool haveUserComment_ = false;
    bool haveYear_ = false;
    std::optional<ID3FrameText> recordingTime_;
};

// The tag at tagStart, whose body the file holds up to bodyEnd.
void ReadID3v2(InputFile& file, uint64_t tagStart, uint64_t bodyEnd, const uint8_t* header,
               uint32_t bodySize, TagTextBuffers& texts) {
    const FileTagBody body(file, tagStart, bodySize,
                           std::min<uint64_t>(bodySize, bodyEnd - tagStart - HeaderSize));
    FrameReader reader(texts);
    ID3v2FrameWalker walker(header[3], header[5], body);
    ID3v2FrameHeader frame;
    const bool version2 = header[3] == 2;
    while (walker.Next(frame)) {
        const std::optional<size_t> row =
            version2 ? FindVersion2FrameIdRow(frame.id) : FindFrameIdRow(frame.id);
        const bool recordingTime = !version2 && frame.id == "TDRC";
        if (!row && !recordingTime)
            continue;
        const std::optional<ID3v2FrameContent> content = walker.Content(frame, MaxFrameDataRead);
        if (!content)
            continue;
        if (row)
            reader.Store(*row, content->content);
        else
            reader.KeepRecordingTime(content->content);
    }
    reader.StoreYearFromRecordingTime();
}

std::string_view FixedText(const uint8_t* bytes, size_t width) {
    const auto* end = std::find(bytes, bytes + width, uint8_t{0});
    return AsText(bytes, static_cast<size_t>(end - bytes));
}

void StoreID3v1(const uint8_t* tag, TagTextBuffers& texts) {
    texts.StoreBytes(TagField::Title, FixedText(tag + 3, 30));
    texts.StoreBytes(TagField::Artist, FixedText(tag + 33, 30));
    texts.StoreBytes(TagField::Album, FixedText(tag + 63, 30));
    texts.StoreBytes(TagField::Year, FixedText(tag + 93, 4));
    texts.StoreBytes(TagField::Comment, FixedText(tag + 97, 30));
    texts.StoreBytes(TagField::Genre, GenreName(tag[127]));
    // Version 1.1 keeps a track number in the comment's last byte, behind a zero byte.
    if (tag[125] == 0 && tag[126] != 0)
        texts.StoreBytes(TagField::TrackNum, std::to_string(tag[126]));
}

// Reads the last 128 bytes into tag when they are an ID3v1 tag. A file shorter than that has
// none.
bool ReadID3v1(InputFile& file, uint8_t (&tag)[ID3v1Size]) {
    if (file.GetLength() < ID3v1Size)
        return false;
    file.Seek(-int64_t{ID3v1Size}, InputFile::Origin::End);
    return file.Read(tag, ID3v1Size) == ID3v1Size && std::memcmp(tag, "TAG", 3) == 0;
}

} // namespace

bool ReadEmbeddedID3v2(InputFile& file, uint64_t offset, uint64_t size, TagTextBuffers& texts) {
    uint8_t header[HeaderSize];
    const uint64_t end = std::min(file.GetLength(), offset + size);
    if (offset > end || end - offset < HeaderSize)
        return false;
    file.Seek(static_cast<int64_t>(offset), InputFile::Origin::Begin);
    if (file.Read(header, HeaderSize) < HeaderSize || std::memcmp(header, "ID3", 3) != 0)
        return false;
    ReadID3v2(file, offset, end, header, SyncSafe32(AsText(header, HeaderSize), 6), texts);
    return true;
}

int32_t ReadID3Tags(InputFile& file, uint64_t& id3v2Size, AnalysisRecord& record) {
    return ReadID3Tags(file, id3v2Size, record, ModuleTagTexts());
}

int32_t ReadID3Tags(InputFile& file, uint64_t& id3v2Size, AnalysisRecord& record,
                    TagTextBuffers& texts) {
    texts.Clear();
    id3v2Size = 0;
    int32_t result = 0;

    uint8_t header[HeaderSize];
    file.Seek(0, InputFile::Origin::Begin);
    if (file.Read(header, HeaderSize) < HeaderSize)
        return 0;
    if (std::memcmp(header, "ID3", 3) == 0) {
        const uint32_t bodySize = SyncSafe32(AsText(header, HeaderSize), 6);
        id3v2Size = uint64_t{bodySize} + HeaderSize;
        result = static_cast<int32_t>(bodySize);
        ReadID3v2(file, 0, file.GetLength(), header, bodySize, texts);
    }

    uint8_t tag[ID3v1Size];
    if (ReadID3v1(file, tag)) {
        result += ID3v1Size;
        if (result == ID3v1Size)
            StoreID3v1(tag, texts);
    }
    texts.WriteToRecord(record, PlainTextDecoding::TagText);
    file.Seek(0, InputFile::Origin::End);
    return result;
}

} // namespace control
