#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace viewer {

// The typed values behind the texts of a report, read back from the texts the control gives:
// nothing where a text holds no such value ("invalid", "undefined kbps", an empty field).
class ReportValues {
  public:
    // "44100 Hz", "48 kHz", "22.05 kHz", "48 KHz".
    static std::optional<uint64_t> SamplingRateHz(std::u16string_view text);
    // "128 kbps", "128.0 kbps (VBR)", "96 kbps (ABR)": the rate the text shows.
    static std::optional<uint64_t> BitrateBitsPerSecond(std::u16string_view text);
    // The bitrate is an average over the stream: marked variable or average, or a format whose
    // rate is the file's size over its length.
    static bool IsAverageBitrate(std::u16string_view bitrate, std::u16string_view codec);
    // "2 channels", "3/2 (L,C,R,l,r) + LFE ch" (six), "1+1 ch", "2.2/4 (...)": the
    // channels a layout names, the low-frequency channel included.
    static std::optional<uint32_t> ChannelCount(std::u16string_view text);
    // "00:05:12.237".
    static std::optional<double> LengthSeconds(std::u16string_view text);
    // "10.09 Mb ( 10,584,044 bytes )", in whatever grouping the locale gave.
    static std::optional<uint64_t> SizeBytes(std::u16string_view text);
};

} // namespace viewer
