/*
 * Reads the display texts of a report back as numbers. Each parser first narrows the UTF-16 text
 * to ASCII, turning any non-ASCII unit into DEL so that it matches no digit or unit word. It then
 * reads a plain decimal with LeadingNumber and accepts only the exact unit suffixes it knows.
 * Anything else yields an empty optional.
 */
#include "viewer/ReportValues.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>

namespace viewer {
namespace {

std::string Ascii(std::u16string_view text) {
    std::string ascii;
    ascii.reserve(text.size());
    for (const char16_t c : text)
        ascii += c < 0x80 ? static_cast<char>(c) : '\x7f';
    return ascii;
}

bool StartsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

// A decimal number at the start of the text and what follows it.
std::optional<std::pair<double, std::string_view>> LeadingNumber(std::string_view text) {
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // Only fixed notation is read, with no exponent, and infinite or negative values are refused.
    if (error != std::errc() || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return std::pair{value, text.substr(static_cast<size_t>(end - text.data()))};
}

std::optional<uint64_t> Scaled(double value, double factor) {
    const double scaled = std::round(value * factor);
    // The limit converts to 2^64 as a double, so any rounded value too large for uint64_t is
    // refused.
    if (scaled >= 18446744073709551615.0)
        return std::nullopt;
    return static_cast<uint64_t>(scaled);
}

} // namespace

std::optional<uint64_t> ReportValues::SamplingRateHz(std::u16string_view text) {
    const std::string ascii = Ascii(text);
    const auto number = LeadingNumber(ascii);
    if (!number)
        return std::nullopt;
    if (number->second == " Hz")
        return Scaled(number->first, 1);
    // Kilohertz is scaled and rounded: "22.05 kHz" gives 22050.
    if (number->second == " kHz" || number->second == " KHz")
        return Scaled(number->first, 1000);
    return std::nullopt;
}

std::optional<uint64_t> ReportValues::BitrateBitsPerSecond(std::u16string_view text) {
    const std::string ascii = Ascii(text);
    const auto number = LeadingNumber(ascii);
    // Anything may follow " kbps": "128.0 kbps (VBR)" gives 128000.
    if (!number || !StartsWith(number->second, " kbps"))
        return std::nullopt;
    return Scaled(number->first, 1000);
}

bool ReportValues::IsAverageBitrate(std::u16string_view bitrate, std::u16string_view codec) {
    if (bitrate.ends_with(u" (VBR)") || bitrate.ends_with(u" (ABR)"))
        return true;
    // For these codecs, any non-empty bitrate counts as an average, whatever its marking.
    for (const std::u16string_view wholeFile :
         {u"FLAC", u"WavPack", u"ISO with WavPack", u"Monkey\u2019s Audio"})
        if (codec.starts_with(wholeFile))
            return !bitrate.empty();
    return false;
}

std::optional<uint32_t> ReportValues::ChannelCount(std::u16string_view text) {
    const std::string ascii = Ascii(text);
    if (const auto number = LeadingNumber(ascii); number && number->second == " channels")
        return number->first <= UINT32_MAX ? std::optional(static_cast<uint32_t>(number->first))
                                           : std::nullopt;
    // A layout: the channels of each group ("3/2", "1+1", "2.2/4"), then the LFE channel.
    const std::string_view layout = std::string_view(ascii).substr(0, ascii.find(' '));
    uint32_t count = 0;
    bool anyGroup = false;
    for (size_t at = 0; at < layout.size();) {
        uint32_t group = 0;
        const auto [end, error] =
            std::from_chars(layout.data() + at, layout.data() + layout.size(), group);
        // A group above 64, or a non-digit where a group should start, ends the parse with
        // nothing.
        if (error != std::errc() || group > 64)
            return std::nullopt;
        count += group;
        anyGroup = true;
        at = static_cast<size_t>(end - layout.data());
        if (at < layout.size()) {
            if (layout[at] != '/' && layout[at] != '+' && layout[at] != '.')
                return std::nullopt;
            ++at;
        }
    }
    // An empty layout, as from an empty field, has no group and yields nothing.
    if (!anyGroup)
        return std::nullopt;
    return ascii.find("LFE") != std::string::npos ? count + 1 : count;
}

std::optional<double> ReportValues::LengthSeconds(std::u16string_view text) {
    const std::string ascii = Ascii(text);
    uint64_t hours = 0, minutes = 0;
    const char* at = ascii.data();
    const char* end = ascii.data() + ascii.size();
    auto hoursRead = std::from_chars(at, end, hours);
    if (hoursRead.ec != std::errc() || hoursRead.ptr == end || *hoursRead.ptr != ':')
        return std::nullopt;
    auto minutesRead = std::from_chars(hoursRead.ptr + 1, end, minutes);
    if (minutesRead.ec != std::errc() || minutesRead.ptr == end || *minutesRead.ptr != ':')
        return std::nullopt;
    const auto seconds = LeadingNumber(std::string_view(minutesRead.ptr + 1, end));
    if (!seconds || !seconds->second.empty())
        return std::nullopt;
    // "00:05:12.237" gives 0 * 3600 + 5 * 60 + 12.237 = 312.237; hours and minutes take digits
    // only, and nothing may follow the seconds.
    return static_cast<double>(hours) * 3600 + static_cast<double>(minutes) * 60 + seconds->first;
}

std::optional<uint64_t> ReportValues::SizeBytes(std::u16string_view text) {
    // The last "( " and the last " bytes )" bound the count, and each non-digit between them is
    // skipped: " 10,584,044" gives 10584044.
    const size_t open = text.rfind(u"( ");
    const size_t close = text.rfind(u" bytes )");
    if (open == std::u16string_view::npos || close == std::u16string_view::npos || close < open)
        return std::nullopt;
    uint64_t bytes = 0;
    bool anyDigit = false;
    for (const char16_t c : text.substr(open + 2, close - open - 2)) {
        if (c < u'0' || c > u'9')
            continue;
        // Refuses before multiplying whenever bytes * 10 + 9 could exceed UINT64_MAX.
        if (bytes > (UINT64_MAX - 9) / 10)
            return std::nullopt;
        bytes = bytes * 10 + static_cast<uint64_t>(c - u'0');
        anyDigit = true;
    }
    return anyDigit ? std::optional<uint64_t>(bytes) : std::nullopt;
}

} // namespace viewer
