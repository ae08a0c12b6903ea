#pragma once
#include <cstddef>
#include <cstdint>

namespace control {

// The bytes of an ID3v2 tag body (behind its 10-byte header) as a frame walk reads them: from
// memory, or from a file a few bytes at a time, so that an analysis never loads cover art.
class ID3v2TagBody {
  public:
    virtual ~ID3v2TagBody() = default;
    // The body's size as the tag header declares it.
    virtual uint64_t Size() const = 0;
    // Up to count bytes from the offset; fewer where the bytes that are there end.
    virtual size_t Read(uint64_t offset, uint8_t* out, size_t count) const = 0;
};

} // namespace control
