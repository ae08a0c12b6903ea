#pragma once
#include "control/id3/ID3v2MemoryTagBody.h"
#include "control/id3/ID3v2TagBody.h"

#include <cstdint>
#include <limits>
#include <optional>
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

// A frame's data taken apart: the extra bytes in front that its format flags announce, and its
// content with any unsynchronisation undone.
struct ID3v2FrameContent {
    std::optional<uint8_t> group;
    std::optional<uint8_t> encryptionMethod;
    std::optional<uint32_t> dataLength; // the decompressed size (version 2.4: data length)
    std::string content;
};

// Walks the frames of a tag body, from behind its extended header. A version 2.2 or 2.3 tag
// marked unsynchronised is walked with the unsynchronisation of its whole body undone (which
// holds that body in memory); a version 2.4 tag marks it per frame (or for all of them in its
// header), undone in each frame's content. Version 2 frames have 6-byte headers: a three-character
// id and a 24-bit size, no flags. Version 3 stores frame sizes as plain numbers and version 4 in
// 7-bit groups, but writers mix the two up; the reading that lands on the next frame or the end of
// the tag wins. The walk ends at padding, at bytes that are no frame header, or with a frame
// that claims more than the body holds, which is cut at the body's end. The tag reader and the
// tag writer both walk so, and therefore agree on every frame.
class ID3v2FrameWalker {
  public:
    ID3v2FrameWalker(uint8_t majorVersion, uint8_t tagFlags, const ID3v2TagBody& body);
    ID3v2FrameWalker(const ID3v2FrameWalker&) = delete;
    ID3v2FrameWalker& operator=(const ID3v2FrameWalker&) = delete;

    // The next frame; false when there is none.
    bool Next(ID3v2FrameHeader& frame);

    // Up to limit bytes of a frame's data as the body walked holds them (with a tag-wide
    // unsynchronisation of version 2.2 and 2.3 undone): the extra bytes, then the content.
    std::string Data(const ID3v2FrameHeader& frame,
                     uint64_t limit = std::numeric_limits<uint64_t>::max()) const;
    // Up to limit bytes of a frame's content, taken apart; nothing when the data is too short
    // for the extra bytes its flags announce. The tag reader and the tag writer both read
    // frames so, and therefore agree on every text.
    std::optional<ID3v2FrameContent>
    Content(const ID3v2FrameHeader& frame,
            uint64_t limit = std::numeric_limits<uint64_t>::max()) const;
    // The same for the data of a frame in a tag of the given version and header flags.
    static std::optional<ID3v2FrameContent> Content(uint8_t majorVersion, uint8_t tagFlags,
                                                    const ID3v2Frame& frame);

    // The bytes with unsynchronisation undone: every FF 00 becomes FF.
    static std::string Resynchronise(std::string_view bytes);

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

    static std::string Resynchronised(const ID3v2TagBody& body);

    uint8_t majorVersion_;
    uint8_t tagFlags_;
    // The body as stored, or its resynchronised copy.
    std::string resynchronised_;
    std::optional<ID3v2MemoryTagBody> resynchronisedBody_;
    const ID3v2TagBody& body_;
    uint64_t offset_;
};

} // namespace control
