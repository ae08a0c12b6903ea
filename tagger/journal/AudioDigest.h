#pragma once
#include "control/id3/ID3v2TagExtent.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tagger {

// SHA-256 digests: of the audio behind a file's tag, which a save leaves as it is, and of the
// journal's own records, so that a damaged record is never trusted.
class AudioDigest {
  public:
    using Digest = std::array<uint8_t, 32>;

    // The digest of the bytes from the offset to the length; nothing when they cannot all be
    // read.
    static std::optional<Digest> OfRange(const platform::ID3v2TagExtent::ReadAt& read,
                                         uint64_t from, uint64_t length);
    static Digest OfBytes(std::string_view bytes);
};

} // namespace tagger
