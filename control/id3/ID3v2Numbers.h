#pragma once
// The numbers of ID3v2 headers: big-endian, plain or in 7-bit groups ("sync-safe", the top bit
// of each byte 0, so that no header byte pair looks like an MPEG sync).
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace control {

// The four bytes from the offset; bytes past the end of the text count as 0.
inline uint32_t Plain32(std::string_view bytes, size_t at = 0) {
    uint32_t value = 0;
    for (size_t i = at; i < at + 4; ++i)
        value = value << 8 | (i < bytes.size() ? static_cast<uint8_t>(bytes[i]) : 0u);
    return value;
}

inline uint32_t SyncSafe32(std::string_view bytes, size_t at = 0) {
    uint32_t value = 0;
    for (size_t i = at; i < at + 4; ++i)
        value = value << 7 | (i < bytes.size() ? static_cast<uint8_t>(bytes[i]) & 0x7Fu : 0u);
    return value;
}

// The three-byte frame size of version 2.2.
inline uint32_t Plain24(std::string_view bytes, size_t at = 0) {
    return Plain32(bytes, at) >> 8;
}

} // namespace control
