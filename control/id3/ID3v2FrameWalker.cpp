#include "control/id3/ID3v2FrameWalker.h"

#include "control/id3/ID3v2Numbers.h"

#include <algorithm>

namespace control {
namespace {

constexpr uint8_t TagExtendedHeader = 0x40;

bool IsFrameIdChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

ID3v2FrameWalker::ID3v2FrameWalker(uint8_t majorVersion, uint8_t tagFlags, const ID3v2TagBody& body)
    : majorVersion_(majorVersion), body_(body),
      offset_(ExtendedHeaderLength(majorVersion, tagFlags, body)) {}

uint64_t ID3v2FrameWalker::ExtendedHeaderLength(uint8_t majorVersion, uint8_t tagFlags,
                                                const ID3v2TagBody& body) {
    if ((tagFlags & TagExtendedHeader) == 0 || (majorVersion != 3 && majorVersion != 4))
        return 0;
    std::string size(4, '\0');
    if (body.Read(0, reinterpret_cast<uint8_t*>(size.data()), size.size()) < size.size())
        return 0;
    const uint64_t length = majorVersion == 3 ? uint64_t{Plain32(size)} + 4 : SyncSafe32(size);
    return length >= 4 && length <= body.Size() ? length : 0;
}

bool ID3v2FrameWalker::HeaderAt(uint64_t offset, std::string& header) const {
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
    const uint64_t room = body_.Size() - offset - HeaderSize();
    if (majorVersion_ == 2)
        return Plain24(header, 3) <= room;
    return Plain32(header, 4) <= room || SyncSafe32(header, 4) <= room;
}

// How well a frame size ends: best at the end of the tag or on the next frame header, less
// well in padding, not at all elsewhere.
int ID3v2FrameWalker::Landing(uint64_t offset) const {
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
    frame.statusFlags = flagged ? static_cast<uint8_t>(header[8]) : 0;
    frame.formatFlags = flagged ? static_cast<uint8_t>(header[9]) : 0;
    frame.dataOffset = dataStart;
    frame.dataSize = size;
    offset_ = dataStart + size;
    return true;
}

} // namespace control
