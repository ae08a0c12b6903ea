#pragma once
#include "control/id3/ID3v2TagBody.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace control {

// One frame of an ID3v2 tag body, as the tag stores it.
struct ID3v2Frame {
    std::string_view id;   // four characters A-Z, 0-9 (three in version 2)
    uint8_t statusFlags;   // first flag byte (0 in version 2)
    uint8_t formatFlags;   // second flag byte (0 in version 2)
    std::string_view data; // everything after the frame header
};

// Where the walk found a frame.
struct ID3v2FrameHeader {
    std::string id; // four characters A-Z, 0-9 (three in version 2)
    uint8_t statusFlags = 0;
    uint8_t formatFlags = 0;
    uint64_t dataOffset = 0; // in the body
    uint64_t dataSize = 0;
};

// Walks the frames of a tag body (after any tag-wide unsynchronisation was undone), from
// behind its extended header. Version 2 frames have 6-byte headers: a three-character id and a
// 24-bit size, no flags. Version 3 stores frame sizes as plain numbers and version 4 in 7-bit
// groups, but writers mix the two up; the reading that lands on the next frame or the end of
// the tag wins. The walk ends at padding, at bytes that are no frame header, or with a frame
// that claims more than the body holds, which is cut at the body's end. The tag reader and the
// tag writer both walk so, and therefore agree on every frame.
class ID3v2FrameWalker {
  public:
    ID3v2FrameWalker(uint8_t majorVersion, uint8_t tagFlags, const ID3v2TagBody& body);

    // The next frame; false when there is none.
    bool Next(ID3v2FrameHeader& frame);

    // The length of the extended header at the start of the body (tag flag 0x40, versions 3
    // and 4): version 3 counts the bytes after its size field, version 4 all of them. 0 when
    // there is none, or its size does not fit the body.
    static uint64_t ExtendedHeaderLength(uint8_t majorVersion, uint8_t tagFlags,
                                         const ID3v2TagBody& body);

  private:
    size_t HeaderSize() const { return majorVersion_ == 2 ? 6 : 10; }
    size_t IdSize() const { return majorVersion_ == 2 ? 3 : 4; }
    // The frame header at the offset, when the body holds one there: an id of A-Z, 0-9.
    bool HeaderAt(uint64_t offset, std::string& header) const;
    bool IsPlausibleFrameAt(uint64_t offset) const;
    int Landing(uint64_t offset) const;
    uint64_t FrameSize(uint64_t offset, std::string_view header) const;

    uint8_t majorVersion_;
    const ID3v2TagBody& body_;
    uint64_t offset_;
};

} // namespace control
