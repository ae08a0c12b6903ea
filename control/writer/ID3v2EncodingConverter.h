#pragma once
#include <string>
#include <string_view>

namespace control {

// Version 2.3 knows two text encodings: 0 (8-bit) and 1 (UTF-16 with a byte-order mark).
// Frames of version 2.4 may also use 2 (UTF-16BE without mark) and 3 (UTF-8), which version
// 2.3 readers reject; this converter gives such frames encoding 1.
class ID3v2EncodingConverter {
  public:
    // The frame data with every encoded string in encoding 1, for the frames whose layout is
    // known (texts, user texts and links, comments, lyrics, terms of use, pictures, objects,
    // synchronised lyrics, people lists, ownership and commercial frames). Data in encodings 0
    // and 1, and data of other frames, comes back as it is.
    static std::string ToVersion3(std::string_view id, std::string_view data);
};

} // namespace control
