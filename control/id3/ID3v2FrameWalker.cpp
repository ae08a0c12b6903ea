/*
 * Walks the frames of an ID3v2 tag body and takes their data apart. When a version 2.2 or 2.3 tag
 * is unsynchronised as a whole, the constructor reads the body into memory, undoes the
 * unsynchronisation there, and walks that copy through an ID3v2MemoryTagBody. Each call to Next
 * reads the header at offset_, settles the frame's size, and moves offset_ past the data; for
 * versions 3 and 4 it compares the plain and the 7-bit reading by where each one lands. Data and
 * Content then read a frame that Next returned. Content strips the extra bytes that the format
 * flags announce and undoes per-frame unsynchronisation.
 */
#include "control/id3/ID3v2FrameWalker.h"

#include "control/id3/ID3v2Numbers.h"

#include <algorithm>

namespace control {
namespace {

constexpr uint8_t TagUnsynchronised = 0x80;
constexpr uint8_t TagExtendedHeader = 0x40;

// Format flags of version 2.3 frames.
constexpr uint8_t V3Compressed = 0x80;
constexpr uint8_t V3Encrypted = 0x40;
constexpr uint8_t V3Grouping = 0x20;

// Format flags of version 2.4 frames.
constexpr uint8_t V4Grouping = 0x40;
constexpr uint8_t V4Encrypted = 0x04;
constexpr uint8_t V4Unsynchronised = 0x02;
constexpr uint8_t V4DataLength = 0x01;

// An unsynchronised frame's content is at most twice as long as stored as when restored.
constexpr uint64_t MaxExtrasLength = 6;

bool WholeBodyUnsynchronised(uint8_t majorVersion, uint8_t tagFlags) {
    return majorVersion < 4 && (tagFlags & TagUnsynchronised) != 0;
}

bool TakeByte(std::string_view& data, std::optional<uint8_t>& value) {
    if (data.empty())
        return false;
    value = static_cast<uint8_t>(data[0]);
    data.remove_prefix(1);
    return true;
}

bool TakeNumber(std::string_view& data, bool syncSafe, std::optional<uint32_t>& value) {
    if (data.size() < 4)
        return false;
    value = syncSafe ? SyncSafe32(data) : Plain32(data);
    data.remove_prefix(4);
    return true;
}

bool IsFrameIdChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

// The initialisers depend on the order the members are declared in: the memory body views
// resynchronised_, body_ refers to that body or to the caller's, and offset_ is read through
// body_. That self-reference is why copying is deleted.
ID3v2FrameWalker::ID3v2FrameWalker(uint8_t majorVersion, uint8_t tagFlags, const ID3v2TagBody& body)
    : majorVersion_(majorVersion), tagFlags_(tagFlags),
      resynchronised_(WholeBodyUnsynchronised(majorVersion, tagFlags) ? Resynchronised(body)
                                                                      : std::string()),
      resynchronisedBody_(WholeBodyUnsynchronised(majorVersion, tagFlags)
                              ? std::optional<ID3v2MemoryTagBody>(resynchronised_)
                              : std::nullopt),
      body_(resynchronisedBody_ ? *resynchronisedBody_ : body),
      offset_(ExtendedHeaderLength(majorVersion, tagFlags, body_)) {}

std::string ID3v2FrameWalker::Resynchronise(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Only the zero directly after an FF is dropped: FF 00 E0 becomes FF E0, and FF 00 00
        // becomes FF 00.
        out.push_back(bytes[i]);
        if (static_cast<uint8_t>(bytes[i]) == 0xFF && i + 1 < bytes.size() && bytes[i + 1] == '\0')
            ++i;
    }
    return out;
}

// The bytes of the body that are there, resynchronised.
std::string ID3v2FrameWalker::Resynchronised(const ID3v2TagBody& body) {
    constexpr size_t Chunk = 64 * 1024;
    std::string stored;
    // Reads in 64 KiB chunks and stops at the first short read, keeping whatever bytes arrived.
    for (uint64_t offset = 0; offset < body.Size();) {
        const size_t wanted = static_cast<size_t>(std::min<uint64_t>(Chunk, body.Size() - offset));
        const size_t start = stored.size();
        stored.resize(start + wanted);
        const size_t got =
            body.Read(offset, reinterpret_cast<uint8_t*>(stored.data() + start), wanted);
        stored.resize(start + got);
        if (got < wanted)
            break;
        offset += got;
    }
    return Resynchronise(stored);
}

uint64_t ID3v2FrameWalker::ExtendedHeaderLength(uint8_t majorVersion, uint8_t tagFlags,
                                                const ID3v2TagBody& body) {
    if ((tagFlags & TagExtendedHeader) == 0 || (majorVersion != 3 && majorVersion != 4))
        return 0;
    std::string size(4, '\0');
    if (body.Read(0, reinterpret_cast<uint8_t*>(size.data()), size.size()) < size.size())
        return 0;
    // Version 3's size leaves out its own four bytes: a size of 6 gives 10. A length under 4 or
    // past the body counts as no extended header.
    const uint64_t length = majorVersion == 3 ? uint64_t{Plain32(size)} + 4 : SyncSafe32(size);
    return length >= 4 && length <= body.Size() ? length : 0;
}

bool ID3v2FrameWalker::HeaderAt(uint64_t offset, std::string& header) const {
    // The offset is checked against the size before subtracting, so the subtraction cannot wrap
    // around; padding fails the id check, so the walk ends there.
    if (offset > body_.Size() || body_.Size() - offset < HeaderSize())
        return false;
    header.assign(HeaderSize(), '\0');
    if (body_.Read(offset, reinterpret_cast<uint8_t*>(header.data()), header.size()) <
        header.size())
        return false;
    return std::all_of(header.begin(), header.begin() + static_cast<long>(IdSize()), IsFrameIdChar);
}

// A frame header that the walk could land on: besides its id, one reading of its size must
// keep the frame inside the tag. Bytes of a picture that merely look like an id rarely pass.
bool ID3v2FrameWalker::IsPlausibleFrameAt(uint64_t offset) const {
    std::string header;
    if (!HeaderAt(offset, header))
        return false;
    // Both readings of a version 3 or 4 size are tried, because FrameSize may choose either of
    // them.
    const uint64_t room = body_.Size() - offset - HeaderSize();
    if (majorVersion_ == 2)
        return Plain24(header, 3) <= room;
    return Plain32(header, 4) <= room || SyncSafe32(header, 4) <= room;
}

// How well a frame size ends: best at the end of the tag or on the next frame header, less
// well in padding, not at all elsewhere.
int ID3v2FrameWalker::Landing(uint64_t offset) const {
    // Scores: 2 for the exact end of the body or a plausible frame header, 1 for a zero byte
    // (padding), and 0 otherwise, past the end included.
    if (offset == body_.Size())
        return 2;
    if (offset > body_.Size())
        return 0;
    if (IsPlausibleFrameAt(offset))
        return 2;
    uint8_t first = 1;
    return body_.Read(offset, &first, 1) == 1 && first == 0 ? 1 : 0;
}

uint64_t ID3v2FrameWalker::FrameSize(uint64_t offset, std::string_view header) const {
    if (majorVersion_ == 2)
        return Plain24(header, 3);
    const uint32_t plain = Plain32(header, 4);
    const uint32_t syncSafe = SyncSafe32(header, 4);
    const uint32_t preferred = majorVersion_ == 3 ? plain : syncSafe;
    const uint32_t other = majorVersion_ == 3 ? syncSafe : plain;
    const uint64_t dataStart = offset + HeaderSize();
    // The version's own reading wins unless the other one lands strictly better. For example, v4
    // size bytes 00 00 01 00 read as 128 in 7-bit groups and 256 plainly; if only 256 lands on the
    // next header, 256 is used.
    if (preferred == other || Landing(dataStart + other) <= Landing(dataStart + preferred))
        return preferred;
    return other;
}

bool ID3v2FrameWalker::Next(ID3v2FrameHeader& frame) {
    std::string header;
    if (!HeaderAt(offset_, header))
        return false;
    const uint64_t dataStart = offset_ + HeaderSize();
    // A frame that claims more than the tag holds is cut at its end, and is the last one.
    const uint64_t size = std::min(FrameSize(offset_, header), body_.Size() - dataStart);
    const bool flagged = majorVersion_ != 2;
    frame.id = header.substr(0, IdSize());
    // Bytes 8 and 9 of a ten-byte header are the status and format flags.
    frame.statusFlags = flagged ? static_cast<uint8_t>(header[8]) : 0;
    frame.formatFlags = flagged ? static_cast<uint8_t>(header[9]) : 0;
    frame.dataOffset = dataStart;
    frame.dataSize = size;
    offset_ = dataStart + size;
    return true;
}

std::string ID3v2FrameWalker::Data(const ID3v2FrameHeader& frame, uint64_t limit) const {
    const uint64_t wanted = std::min(frame.dataSize, limit);
    std::string data(static_cast<size_t>(wanted), '\0');
    // Shrinks to what the body actually returned.
    data.resize(body_.Read(frame.dataOffset, reinterpret_cast<uint8_t*>(data.data()), data.size()));
    return data;
}

std::optional<ID3v2FrameContent> ID3v2FrameWalker::Content(const ID3v2FrameHeader& frame,
                                                           uint64_t limit) const {
    // Enough stored bytes for the extras and limit bytes of restored content.
    const uint64_t stored = limit > (std::numeric_limits<uint64_t>::max() - MaxExtrasLength) / 2
                                ? limit
                                : MaxExtrasLength + 2 * limit;
    const std::string data = Data(frame, stored);
    std::optional<ID3v2FrameContent> content =
        Content(majorVersion_, tagFlags_, {frame.id, frame.statusFlags, frame.formatFlags, data});
    // The restored content is then cut to exactly limit bytes.
    if (content && content->content.size() > limit)
        content->content.resize(static_cast<size_t>(limit));
    return content;
}

std::optional<ID3v2FrameContent> ID3v2FrameWalker::Content(uint8_t majorVersion, uint8_t tagFlags,
                                                           const ID3v2Frame& frame) {
    ID3v2FrameContent content;
    std::string_view data = frame.data;
    const uint8_t format = frame.formatFlags;
    if (majorVersion == 3) {
        // Version 3 extras come in the order decompressed size, encryption method, group; if any
        // of them is missing, the frame gives nothing.
        if (((format & V3Compressed) != 0 && !TakeNumber(data, false, content.dataLength)) ||
            ((format & V3Encrypted) != 0 && !TakeByte(data, content.encryptionMethod)) ||
            ((format & V3Grouping) != 0 && !TakeByte(data, content.group)))
            return std::nullopt;
    } else if (majorVersion == 4) {
        // Version 4 uses the opposite order, group, encryption method, data length, and its length
        // is read in 7-bit groups.
        if (((format & V4Grouping) != 0 && !TakeByte(data, content.group)) ||
            ((format & V4Encrypted) != 0 && !TakeByte(data, content.encryptionMethod)) ||
            ((format & V4DataLength) != 0 && !TakeNumber(data, true, content.dataLength)))
            return std::nullopt;
        // The tag-wide flag also counts for every frame in version 4; versions 2.2 and 2.3 were
        // already resynchronised as a whole by the constructor.
        if ((format & V4Unsynchronised) != 0 || (tagFlags & TagUnsynchronised) != 0) {
            content.content = Resynchronise(data);
            return content;
        }
    }
    // Version 2 frames, and any other version, keep their data unchanged.
    content.content = data;
    return content;
}

} // namespace control
