#pragma once
#include <cstdint>
#include <string_view>

namespace control {

// One frame of an ID3v2 tag body, as the tag stores it.
struct ID3v2Frame {
    std::string_view id;   // four characters A-Z, 0-9 (three in version 2)
    uint8_t statusFlags;   // first flag byte (0 in version 2)
    uint8_t formatFlags;   // second flag byte (0 in version 2)
    std::string_view data; // everything after the frame header
};

// Walks the frames of a tag body (behind any extended header, after any tag-wide
// unsynchronisation was undone). Version 2 frames have 6-byte headers: a three-character id
// and a 24-bit size, no flags. Version 3 stores frame sizes as plain numbers and version 4
// in 7-bit groups, but writers mix the two up; the reading that lands on the next frame or
// the end of the tag wins. The walk ends at padding, at bytes that are no frame header, or at
// a frame that runs past the end of the body.
class ID3v2FrameWalker {
  public:
    ID3v2FrameWalker(uint8_t majorVersion, std::string_view frames)
        : majorVersion_(majorVersion), frames_(frames) {}

    // The next frame; false when there is none.
    bool Next(ID3v2Frame& frame);

  private:
    size_t HeaderSize() const { return majorVersion_ == 2 ? 6 : 10; }
    size_t IdSize() const { return majorVersion_ == 2 ? 3 : 4; }
    bool IsFrameHeaderAt(size_t offset) const;
    bool IsPlausibleFrameAt(size_t offset) const;
    int Landing(uint64_t offset) const;
    uint64_t FrameSize(size_t offset) const;

    uint8_t majorVersion_;
    std::string_view frames_;
    size_t offset_ = 0;
};

} // namespace control
