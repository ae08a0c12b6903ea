/*
 * Converts the four saved numbers to and from a 16-byte little-endian stream, at offsets 0, 4, 8
 * and 12 for version, extent X, extent Y and stock mask, whatever the host byte order.
 */
#include "control/component/PersistedControlState.h"

namespace control {
namespace {

// Byte i holds bits 8i to 8i+7: 0x00010000 is written as 00 00 01 00.
void PutLE32(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Each byte is widened to uint32_t before its shift, so in[3] << 24 cannot overflow int.
uint32_t GetLE32(const uint8_t* in) {
    return uint32_t{in[0]} | uint32_t{in[1]} << 8 | uint32_t{in[2]} << 16 | uint32_t{in[3]} << 24;
}

} // namespace

std::array<uint8_t, PersistedControlState::StreamSize> PersistedControlState::ToBytes() const {
    std::array<uint8_t, StreamSize> bytes{};
    PutLE32(&bytes[0], Version);
    PutLE32(&bytes[4], static_cast<uint32_t>(ExtentX));
    PutLE32(&bytes[8], static_cast<uint32_t>(ExtentY));
    PutLE32(&bytes[12], StockProperties);
    return bytes;
}

std::optional<PersistedControlState> PersistedControlState::FromBytes(const uint8_t* bytes,
                                                                      size_t size) {
    // Bytes beyond the first 16 are ignored.
    if (!bytes || size < StreamSize)
        return std::nullopt;
    PersistedControlState state;
    state.Version = GetLE32(&bytes[0]);
    // Only the high 16 bits, the major version, must match: 0x00010005 loads, 0x00020000 does not.
    if (state.Version >> 16 != CurrentVersion >> 16)
        return std::nullopt;
    // Extents are read back as signed, so 0xFFFFFFFF becomes -1.
    state.ExtentX = static_cast<int32_t>(GetLE32(&bytes[4]));
    state.ExtentY = static_cast<int32_t>(GetLE32(&bytes[8]));
    state.StockProperties = GetLE32(&bytes[12]);
    return state;
}

} // namespace control
