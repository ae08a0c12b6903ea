#pragma once
#include "control/interface/AnalysisRecord.h"
#include "platform/ByteOrder.h"
#include "platform/InputFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace control {

// Shared ground of the stream parsers: a module-wide scratch buffer that holds magic numbers
// and the spread bit array, the bit cursor, the duration text and the failure report.
// Module-wide and unguarded: one analysis at a time per process.

constexpr size_t ScratchBufferSize = 1024;
extern uint8_t ScratchBuffer[ScratchBufferSize];
extern uint32_t BitCursor;

// Spreads up to 128 bytes into ScratchBuffer, one bit per entry, most significant bit first.
// Longer runs are cut at 128 bytes.
void SpreadBits(const uint8_t* bytes, size_t count);
// Takes n bits (1..16) from the bit array at BitCursor, the first one most significant.
// Entries past the end of the array count as 0 bits.
uint16_t GetBits(unsigned n);
// The same for n from 1 to 32.
uint32_t GetBits32(unsigned n);

// "%02d:%02d:%06.3f" with hours (not limited to two digits), minutes and seconds.
std::u16string FormatLength(double seconds);

// LastError = format with "%s" replaced by the file name; shows the "Error!" box when
// ShowMessageBox is on (kept above other windows when topmost). Returns 1, the parser's result.
int ReportNonValid(AnalysisRecord& record, const std::u16string& fileName, const char* format,
                   bool topmost = false);

// Header values no real stream can hold: a file claiming them is damaged, not unusual.
constexpr uint32_t MaxSampleRate = 1536000;
constexpr uint32_t MaxChannels = 32;
inline bool IsPossibleSampleRate(uint32_t hz) {
    return hz != 0 && hz <= MaxSampleRate;
}
inline bool IsPossibleChannelCount(uint32_t channels) {
    return channels != 0 && channels <= MaxChannels;
}

// The offset after the ID3v2 tags that follow one another from the position on (the position
// itself when there is none there). The offset may lie beyond the file's end.
uint64_t SkipID3v2Tags(platform::InputFile& file, uint64_t position);

// printf into wide text; the format and the arguments are ASCII or UTF-8.
std::u16string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Little- and big-endian numbers from a byte run.
using platform::LoadU16BE;
using platform::LoadU16LE;
using platform::LoadU32BE;
using platform::LoadU32LE;

} // namespace control
