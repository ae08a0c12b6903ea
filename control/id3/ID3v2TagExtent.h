#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

namespace platform {

// The bytes that an ID3v2 tag at the start of a file occupies: the 10-byte header, the size
// its header gives, and the footer of a version 2.4 tag that has one. Everything after it is
// the audio (with any tag at the end). The tag writer replaces exactly these bytes and the
// tagger's journal keeps them, so both work out the extent here.
struct ID3v2TagExtent {
    // Reads up to count bytes from the offset; fewer only at the end of the file.
    using ReadAt = std::function<size_t(uint64_t offset, void* buffer, size_t count)>;

    uint64_t headerAndBody = 0; // 0 when the file does not begin with a tag
    uint64_t footer = 0;

    uint64_t Length() const { return headerAndBody + footer; }

    // The extent of the tag at the start of a file of the given length. A tag that claims more
    // than the file holds keeps its claimed size, without a footer.
    static ID3v2TagExtent Of(const ReadAt& read, uint64_t fileLength);
};

} // namespace platform
