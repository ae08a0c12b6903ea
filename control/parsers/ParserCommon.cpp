/*
 * Holds the parsers' shared module state and helpers. SpreadBits fills a byte buffer with one bit
 * per entry, and GetBits32 and GetBits read it back through BitCursor. It also formats durations
 * and printf-style text, reports non-valid files and skips stacked ID3v2 tags. SpreadBits never
 * moves BitCursor, so a caller sets the cursor before reading a freshly spread array.
 */
#include "control/parsers/ParserCommon.h"

#include "control/interface/ModuleState.h"
#include "platform/CodePage.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace control {

uint8_t ScratchBuffer[ScratchBufferSize];
uint32_t BitCursor = 0;

void SpreadBits(const uint8_t* bytes, size_t count) {
    // Each byte takes eight of the 1024 entries, hence the clamp; entries past the spread bytes
    // keep their earlier values.
    count = std::min(count, ScratchBufferSize / 8);
    for (size_t k = 0; k < count; ++k)
        for (unsigned bit = 0; bit < 8; ++bit)
            ScratchBuffer[k * 8 + bit] = (bytes[k] >> (7 - bit)) & 1;
}

uint32_t GetBits32(unsigned n) {
    uint32_t value = 0;
    // Each bit shifts the value left, so entries 1, 0, 1 with n of 3 give 5. A read past the
    // buffer still advances BitCursor, so the cursor can end beyond the array.
    for (unsigned i = 0; i < n && i < 32; ++i) {
        uint32_t bit = BitCursor < ScratchBufferSize ? ScratchBuffer[BitCursor] & 1 : 0;
        value = value << 1 | bit;
        ++BitCursor;
    }
    return value;
}

uint16_t GetBits(unsigned n) {
    // Requests above 16 are cut to 16 so the value fits the return type.
    return static_cast<uint16_t>(GetBits32(n > 16 ? 16 : n));
}

std::u16string FormatLength(double seconds) {
    // Hours beyond int range cannot come from a real file; clamp the whole duration rather than
    // the hours alone, which would leave the minutes to overflow.
    constexpr double MaxSeconds = 2147483647.0 * 3600;
    // Non-finite or negative durations print as zero.
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    seconds = std::min(seconds, MaxSeconds);
    // Example: 3725.5 seconds gives 1 hour, a rest of 125.5, then 2 minutes and 5.5 seconds,
    // printed as 01:02:05.500.
    double hoursWhole = std::trunc(seconds / 3600);
    double rest = seconds - hoursWhole * 3600;
    double minutesWhole = std::trunc(rest / 60);
    rest -= minutesWhole * 60;
    return FormatText("%02d:%02d:%06.3f", static_cast<int>(hoursWhole),
                      static_cast<int>(minutesWhole), rest);
}

int ReportNonValid(AnalysisRecord& record, const std::u16string& fileName, const char* format,
                   bool topmost) {
    std::u16string message = platform::Utf8ToUtf16(format);
    // Only the first %s is replaced, and on the converted wide text, so a file name is never read
    // as a printf format.
    auto at = message.find(u"%s");
    if (at != std::u16string::npos)
        message.replace(at, 2, fileName);
    record.LastError = message;
    if (ShowMessageBoxEnabled()) {
        unsigned flags = platform::MB_OK | platform::MB_ICONEXCLAMATION;
        if (topmost)
            flags |= platform::MB_TOPMOST;
        platform::ShowMessage(record.LastError, u"Error!", flags);
    }
    return 1;
}

uint64_t SkipID3v2Tags(platform::InputFile& file, uint64_t position) {
    constexpr uint64_t TagHeaderSize = 10;
    constexpr uint8_t FooterFlag = 0x10;
    const uint64_t length = file.GetLength();
    // Testing position against length first keeps length - position from wrapping when an earlier
    // tag's size carried position past the end.
    while (position <= length && length - position >= TagHeaderSize) {
        uint8_t header[TagHeaderSize];
        file.Seek(static_cast<int64_t>(position), platform::InputFile::Origin::Begin);
        // Stops at the first block that is not a version 2 to 4 ID3 header, or whose size bytes
        // have a high bit set.
        if (file.Read(header, TagHeaderSize) != TagHeaderSize ||
            std::memcmp(header, "ID3", 3) != 0 || header[3] < 2 || header[3] > 4 ||
            ((header[6] | header[7] | header[8] | header[9]) & 0x80) != 0)
            break;
        // The size is four 7-bit groups: bytes 00 00 02 01 give 2 << 7 | 1, so 257 body bytes,
        // with the 10 header bytes added on top.
        const uint64_t body = uint64_t{header[6]} << 21 | uint64_t{header[7]} << 14 |
                              uint64_t{header[8]} << 7 | header[9];
        const bool footer = header[3] == 4 && (header[5] & FooterFlag) != 0;
        position += TagHeaderSize + body + (footer ? TagHeaderSize : 0);
    }
    return position;
}

std::u16string FormatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // vsnprintf consumes its va_list, so the first pass works on a copy and the original stays
    // usable for a second pass.
    va_copy(copy, args);
    // Report fields fit the stack buffer; only a longer text is formatted a second time.
    char buffer[256];
    int needed = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    std::string text;
    // A negative result (encoding error) or zero leaves the text empty.
    if (needed > 0 && static_cast<size_t>(needed) < sizeof buffer) {
        text.assign(buffer, static_cast<size_t>(needed));
    } else if (needed > 0) {
        // One extra byte holds the terminator that vsnprintf writes, and is trimmed afterwards.
        text.resize(static_cast<size_t>(needed) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<size_t>(needed));
    }
    va_end(args);
    return platform::Utf8ToUtf16(text);
}

} // namespace control
