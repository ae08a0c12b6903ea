/*
 * Turns the frames of an ID3v2 tag of version 2.2, 2.3 or 2.4 into version 2.3 frames and picks
 * the ones to keep when the tag is rewritten. Version3Frames walks the body, converts each frame
 * by its version and passes every result through WithVersion3Encodings. KeptFrames filters that
 * list against the fields the caller leaves unchanged, splitting a TDRC recording time through
 * ID3v2RecordingTime. Each frame built here has a 10-byte header with a plain 32-bit size.
 */
#include "control/writer/ID3v2FrameConverter.h"

#include "control/id3/ID3FrameText.h"
#include "control/writer/ID3v2EncodingConverter.h"
#include "control/id3/ID3v2MemoryTagBody.h"
#include "control/id3/ID3v2Numbers.h"
#include "control/writer/ID3v2RecordingTime.h"
#include "control/writer/ID3v2Version2Converter.h"
#include "control/tags/TagFieldMap.h"

namespace control {
namespace {

constexpr size_t FrameHeaderSize = 10;

// Tag header flags.
constexpr uint8_t TagUnsynchronised = 0x80;
// Bit 0x40 of a version 2.2 tag header marks a compressed tag, which Version3Frames declines.
constexpr uint8_t V2Compressed = 0x40;

// Frame flags of version 2.4.
constexpr uint8_t V4TagAlterDiscard = 0x40;
constexpr uint8_t V4FileAlterDiscard = 0x20;
constexpr uint8_t V4ReadOnly = 0x10;
// This flag shares the value 0x40 with V4TagAlterDiscard, but it lives in the format byte and the
// other in the status byte.
constexpr uint8_t V4Grouping = 0x40;
constexpr uint8_t V4Compressed = 0x08;
constexpr uint8_t V4Encrypted = 0x04;

// Frame flags of version 2.3.
constexpr uint8_t V3TagAlterDiscard = 0x80;
constexpr uint8_t V3FileAlterDiscard = 0x40;
constexpr uint8_t V3ReadOnly = 0x20;
constexpr uint8_t V3Compressed = 0x80;
constexpr uint8_t V3Encrypted = 0x40;
constexpr uint8_t V3Grouping = 0x20;

uint8_t Byte(std::string_view bytes, size_t index) {
    return static_cast<uint8_t>(bytes[index]);
}

// Version 2.3 frame sizes are plain big-endian, not synchsafe: 300 becomes 00 00 01 2C.
void AppendPlain32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>(value >> shift & 0xFF));
}

uint8_t MoveFlag(uint8_t flags, uint8_t from, uint8_t to) {
    return (flags & from) != 0 ? to : 0;
}

// The length of the extra header bytes in front of a version 2.3 frame's data.
size_t Version3ExtrasLength(uint8_t formatFlags) {
    // The extras are, in order, the size (4 bytes), the encryption method and the group, the same
    // order that ToVersion3 writes them.
    return ((formatFlags & V3Compressed) != 0 ? 4 : 0) +
           ((formatFlags & V3Encrypted) != 0 ? 1 : 0) + ((formatFlags & V3Grouping) != 0 ? 1 : 0);
}

} // namespace

std::string ID3v2FrameConverter::Version3Frame(std::string_view id, std::string_view data,
                                               uint8_t statusFlags, uint8_t formatFlags) {
    std::string frame(id);
    AppendPlain32(frame, static_cast<uint32_t>(data.size()));
    frame.push_back(static_cast<char>(statusFlags));
    frame.push_back(static_cast<char>(formatFlags));
    frame.append(data);
    return frame;
}

std::optional<std::string> ID3v2FrameConverter::ToVersion3(const ID3v2Frame& frame,
                                                           bool tagUnsynchronised) {
    const std::optional<ID3v2FrameContent> content =
        ID3v2FrameWalker::Content(4, tagUnsynchronised ? TagUnsynchronised : 0, frame);
    if (!content)
        return std::nullopt;
    const bool compressed = (frame.formatFlags & V4Compressed) != 0;
    // A version 2.3 compressed frame carries its decompressed size in front. Without a data length
    // in the 2.4 frame there is no size to give, so the frame is dropped.
    if (compressed && !content->dataLength)
        return std::nullopt;

    std::string payload;
    if (compressed)
        AppendPlain32(payload, *content->dataLength);
    if (content->encryptionMethod)
        payload.push_back(static_cast<char>(*content->encryptionMethod));
    if (content->group)
        payload.push_back(static_cast<char>(*content->group));
    payload += content->content;

    // Only these three status flags and three format flags carry over; any other flag is not
    // copied.
    const uint8_t status = MoveFlag(frame.statusFlags, V4TagAlterDiscard, V3TagAlterDiscard) |
                           MoveFlag(frame.statusFlags, V4FileAlterDiscard, V3FileAlterDiscard) |
                           MoveFlag(frame.statusFlags, V4ReadOnly, V3ReadOnly);
    const uint8_t format = MoveFlag(frame.formatFlags, V4Compressed, V3Compressed) |
                           MoveFlag(frame.formatFlags, V4Encrypted, V3Encrypted) |
                           MoveFlag(frame.formatFlags, V4Grouping, V3Grouping);
    return Version3Frame(frame.id, payload, status, format);
}

// A comment with a description is other data than the user's comment (players keep theirs
// so); so is any comment whose content cannot be looked into.
bool ID3v2FrameConverter::IsCommentWithDescription(std::string_view version3Frame) {
    // The frame must hold at least its 10-byte header, since Byte does no range check.
    const uint8_t format = Byte(version3Frame, 9);
    if ((format & (V3Compressed | V3Encrypted)) != 0)
        return true;
    const std::string_view data = version3Frame.substr(FrameHeaderSize);
    const size_t extras = Version3ExtrasLength(format);
    // When the extras are longer than the data, the result is false and the frame counts as a
    // plain comment.
    return extras <= data.size() && DecodeID3Comment(data.substr(extras)).hasDescription;
}

std::string ID3v2FrameConverter::WithVersion3Encodings(const std::string& version3Frame) {
    const uint8_t status = Byte(version3Frame, 8);
    const uint8_t format = Byte(version3Frame, 9);
    const std::string_view data = std::string_view(version3Frame).substr(FrameHeaderSize);
    const size_t extras = Version3ExtrasLength(format);
    // Compressed or encrypted data cannot be parsed for strings, so such a frame stays as it is.
    if ((format & (V3Compressed | V3Encrypted)) != 0 || extras > data.size())
        return version3Frame;
    const std::string_view id = std::string_view(version3Frame).substr(0, 4);
    const std::string text = ID3v2EncodingConverter::ToVersion3(id, data.substr(extras));
    // An unchanged result returns the original frame; a changed one is rebuilt, so its size field
    // follows the new data.
    if (text == data.substr(extras))
        return version3Frame;
    return Version3Frame(id, std::string(data.substr(0, extras)) + text, status, format);
}

std::optional<std::vector<std::string>>
ID3v2FrameConverter::Version3Frames(uint8_t majorVersion, uint8_t tagFlags, std::string_view body) {
    if (majorVersion < 2 || majorVersion > 4 || (majorVersion == 2 && (tagFlags & V2Compressed)))
        return std::nullopt;
    const bool unsynchronised = (tagFlags & TagUnsynchronised) != 0;
    std::vector<std::string> converted;
    const ID3v2MemoryTagBody frames(body);
    // The walk undoes the unsynchronisation of a whole version 2.2 or 2.3 body: the frames it
    // gives are written without it.
    ID3v2FrameWalker walker(majorVersion, tagFlags, frames);
    ID3v2FrameHeader header;
    while (walker.Next(header)) {
        const std::string data = walker.Data(header);
        const ID3v2Frame frame{header.id, header.statusFlags, header.formatFlags, data};
        std::optional<std::string> version3;
        if (majorVersion == 2) {
            version3 = ID3v2Version2Converter::ToVersion3(frame);
            // A version 2.2 frame that cannot be converted fails the whole tag, while a version
            // 2.4 frame that ToVersion3 rejects is only left out.
            if (!version3)
                return std::nullopt;
        } else if (majorVersion == 3) {
            // Rebuilding recomputes the size from the data that the walk gave.
            version3 = Version3Frame(frame.id, frame.data, frame.statusFlags, frame.formatFlags);
        } else {
            version3 = ToVersion3(frame, unsynchronised);
        }
        if (version3)
            converted.push_back(WithVersion3Encodings(*version3));
    }
    return converted;
}

std::optional<KeptID3v2Frames> ID3v2FrameConverter::KeptFrames(uint8_t majorVersion,
                                                               uint8_t tagFlags,
                                                               std::string_view body,
                                                               const TagFieldSet& unchanged) {
    const std::optional<std::vector<std::string>> frames =
        Version3Frames(majorVersion, tagFlags, body);
    if (!frames)
        return std::nullopt;
    // The year is kept when its field is unchanged; only then may the old date frames stay.
    const bool keepYear = unchanged[static_cast<size_t>(TagField::Year)];
    bool haveYear = false, haveDate = false, haveTime = false;
    // The first pass notes which of TYER, TDAT and TIME survive, for the recording-time split.
    // TYER counts only when the year is kept, since otherwise it is dropped below.
    for (const std::string& frame : *frames) {
        // Frames flagged to be discarded on tag alteration are skipped here and in the second
        // pass.
        if ((Byte(frame, 8) & V3TagAlterDiscard) != 0)
            continue;
        const std::string_view id = std::string_view(frame).substr(0, 4);
        haveYear = haveYear || (keepYear && id == "TYER");
        haveDate = haveDate || id == "TDAT";
        haveTime = haveTime || id == "TIME";
    }

    KeptID3v2Frames kept;
    for (const std::string& frame : *frames) {
        const std::string_view id = std::string_view(frame).substr(0, 4);
        if ((Byte(frame, 8) & V3TagAlterDiscard) != 0)
            continue;
        if (id == "TDRC") {
            // The year written afresh supersedes the recording time.
            if (!keepYear)
                continue;
            const std::optional<std::string> time = ID3v2RecordingTime::Version3Frames(
                std::string_view(frame).substr(FrameHeaderSize), haveYear, haveDate, haveTime);
            kept.frames += time ? *time : frame;
            kept.carried[static_cast<size_t>(TagField::Year)] = true;
            // After one TDRC, all three count as present for any later TDRC. When the split gives
            // nothing, the TDRC frame is kept as it is.
            haveYear = haveDate = haveTime = true;
            continue;
        }
        // The day, time and dates of recording belong to the old year: beside a new one they
        // would make a date of the old year.
        if (!keepYear && (id == "TDAT" || id == "TIME" || id == "TRDA"))
            continue;
        // FindFrameIdRow searches rows 0 to 6, so TPE1 maps to Artist through row 2; frames
        // outside the map are kept.
        const std::optional<size_t> row = FindFrameIdRow(id);
        if (!row) {
            kept.frames += frame;
            continue;
        }
        const TagField field = TagFieldMap[*row].field;
        const bool same = unchanged[static_cast<size_t>(field)];
        // A mapped frame stays when its field is unchanged. A comment with a description also
        // stays when Comment changes, but then it does not mark Comment as carried. Example: TIT2
        // with Title changed is dropped.
        if (same || (field == TagField::Comment && IsCommentWithDescription(frame))) {
            kept.frames += frame;
            kept.carried[static_cast<size_t>(field)] =
                kept.carried[static_cast<size_t>(field)] || same;
        }
    }
    return kept;
}

} // namespace control
