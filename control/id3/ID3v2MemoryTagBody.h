#pragma once
#include "control/id3/ID3v2TagBody.h"

#include <string_view>

namespace control {

// A tag body held in memory.
class ID3v2MemoryTagBody : public ID3v2TagBody {
  public:
    explicit ID3v2MemoryTagBody(std::string_view bytes) : bytes_(bytes) {}
    uint64_t Size() const override { return bytes_.size(); }
    size_t Read(uint64_t offset, uint8_t* out, size_t count) const override;
    // The bytes of a frame that the walk found, which lie inside the body.
    std::string_view Bytes(uint64_t offset, uint64_t count) const;

  private:
    std::string_view bytes_;
};

} // namespace control
