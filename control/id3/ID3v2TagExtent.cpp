/*
 * Reads the 10-byte header at offset 0 to find the tag's extent: the "ID3" mark, the syncsafe body
 * size, and a "3DI" footer right after the body for a version 4 tag whose flags byte announces
 * one.
 */
#include "control/id3/ID3v2TagExtent.h"

#include <cstring>

namespace platform {
namespace {

constexpr size_t HeaderSize = 10;
constexpr size_t FooterSize = 10;
constexpr uint8_t FooterFlag = 0x10;

// Each of the four bytes gives its low 7 bits, most significant first; bytes 00 00 02 01 give
// 2*128+1 = 257.
uint32_t SyncSafe32(const uint8_t* bytes) {
    return uint32_t{bytes[0] & 0x7Fu} << 21 | uint32_t{bytes[1] & 0x7Fu} << 14 |
           uint32_t{bytes[2] & 0x7Fu} << 7 | uint32_t{bytes[3] & 0x7Fu};
}

} // namespace

ID3v2TagExtent ID3v2TagExtent::Of(const ReadAt& read, uint64_t fileLength) {
    uint8_t header[HeaderSize] = {};
    if (read(0, header, HeaderSize) < HeaderSize || std::memcmp(header, "ID3", 3) != 0)
        return {};
    ID3v2TagExtent extent;
    extent.headerAndBody = HeaderSize + uint64_t{SyncSafe32(header + 6)};
    if (extent.headerAndBody > fileLength || header[3] != 4 || (header[5] & FooterFlag) == 0)
        return extent;
    char footer[3] = {};
    if (read(extent.headerAndBody, footer, 3) == 3 && std::memcmp(footer, "3DI", 3) == 0)
        extent.footer = FooterSize;
    return extent;
}

} // namespace platform
