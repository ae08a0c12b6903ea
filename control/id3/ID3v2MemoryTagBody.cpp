/*
 * Serves a tag body from bytes in memory that it only views, so those bytes must outlive the
 * object; reads that start past the end give nothing, and longer ones are cut at the end.
 */
#include "control/id3/ID3v2MemoryTagBody.h"

#include <algorithm>
#include <cstring>

namespace control {

size_t ID3v2MemoryTagBody::Read(uint64_t offset, uint8_t* out, size_t count) const {
    if (offset >= bytes_.size())
        return 0;
    // Offsets at or past the end returned 0 above, so the cast and the subtraction cannot wrap
    // around.
    const size_t got = std::min<size_t>(count, bytes_.size() - static_cast<size_t>(offset));
    std::memcpy(out, bytes_.data() + offset, got);
    return got;
}

std::string_view ID3v2MemoryTagBody::Bytes(uint64_t offset, uint64_t count) const {
    if (offset >= bytes_.size())
        return {};
    const auto start = static_cast<size_t>(offset);
    return bytes_.substr(start,
                         static_cast<size_t>(std::min<uint64_t>(count, bytes_.size() - start)));
}

} // namespace control
