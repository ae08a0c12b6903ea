/*
 * Turns the fields of one analysed file into a single-line JSON object. FileObject drives an
 * ObjectWriter that appends members, in call order, to one growing string. Each typed member (a
 * number parsed by ReportValues, a flag, or seconds) comes before the text it was read from, and
 * is null where that text held no value. Every string value goes through AppendString, which
 * converts UTF-16 to UTF-8, escapes the characters JSON needs plus DEL and C1, joins surrogate
 * pairs and escapes unpaired surrogates.
 */
#include "viewer/JsonReport.h"

#include "viewer/ReportValues.h"

#include <charconv>
#include <optional>

namespace viewer {
namespace {

constexpr char HexDigits[] = "0123456789abcdef";

void AppendUnicodeEscape(std::string& json, char16_t unit) {
    json += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        json += HexDigits[(unit >> shift) & 0xF];
}

// Encodes in one to four bytes chosen by the code point's range, so U+00E9 gives 0xC3 0xA9.
// AppendString never sends a surrogate here.
void AppendUtf8(std::string& json, char32_t c) {
    if (c < 0x80) {
        json += static_cast<char>(c);
    } else if (c < 0x800) {
        json += static_cast<char>(0xC0 | (c >> 6));
        json += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        json += static_cast<char>(0xE0 | (c >> 12));
        json += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        json += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        json += static_cast<char>(0xF0 | (c >> 18));
        json += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        json += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        json += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

void AppendEscapedAscii(std::string& json, char16_t c) {
    switch (c) {
    case u'"':
        json += "\\\"";
        return;
    case u'\\':
        json += "\\\\";
        return;
    case u'\n':
        json += "\\n";
        return;
    case u'\r':
        json += "\\r";
        return;
    case u'\t':
        json += "\\t";
        return;
    default:
        AppendUnicodeEscape(json, c);
    }
}

// Members are written in this order, each after a comma but the first.
class ObjectWriter {
  public:
    // Opens the object at construction and keeps a reference to the caller's string, which must
    // outlive the writer; End must follow the last member to close it.
    explicit ObjectWriter(std::string& json) : json_(json) { json_ += '{'; }
    void Text(const char* name, std::u16string_view value) {
        Name(name);
        JsonReport::AppendString(json_, value);
    }
    void Number(const char* name, std::optional<uint64_t> value) {
        Name(name);
        if (value)
            json_ += std::to_string(*value);
        else
            json_ += "null";
    }
    // Three fixed decimals: 312.237 is written as 312.237, and 5 as 5.000.
    void Seconds(const char* name, std::optional<double> value) {
        Name(name);
        if (!value) {
            json_ += "null";
            return;
        }
        char digits[64];
        const auto result =
            std::to_chars(digits, digits + sizeof digits, *value, std::chars_format::fixed, 3);
        json_.append(digits, result.ptr);
    }
    void Boolean(const char* name, bool value) {
        Name(name);
        json_ += value ? "true" : "false";
    }
    // An array of at most one string: an empty value gives [] rather than [""].
    void TextList(const char* name, std::u16string_view value) {
        Name(name);
        json_ += '[';
        if (!value.empty())
            JsonReport::AppendString(json_, value);
        json_ += ']';
    }
    void End() { json_ += '}'; }

  private:
    // The name is appended unescaped, so only literal names free of quotes and backslashes belong
    // here.
    void Name(const char* name) {
        if (!first_)
            json_ += ',';
        first_ = false;
        json_ += '"';
        json_ += name;
        json_ += "\":";
    }

    std::string& json_;
    bool first_ = true;
};

} // namespace

void JsonReport::AppendString(std::string& json, std::u16string_view text) {
    json += '"';
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit < 0x20 || unit == u'"' || unit == u'\\' || unit == 0x7F ||
            (unit >= 0x80 && unit <= 0x9F)) {
            AppendEscapedAscii(json, unit);
        } else if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            AppendUtf8(json, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                 (static_cast<char32_t>(text[i + 1]) - 0xDC00));
            ++i;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            AppendUnicodeEscape(json, unit);
        } else {
            AppendUtf8(json, unit);
        }
    }
    json += '"';
}

std::string JsonReport::FileObject(const AudioFileFields& fields) {
    std::string json;
    // Reserved up front so that the many small appends seldom reallocate.
    json.reserve(512);
    ObjectWriter object(json);
    object.Text("path", fields.FilePath);
    object.Text("file", fields.FileName);
    // Each number is parsed from the display text written right after it, so both forms appear;
    // null marks a text without such a value.
    object.Number("size_bytes", ReportValues::SizeBytes(fields.FileSize));
    object.Text("size", fields.FileSize);
    object.Text("title", fields.Title);
    object.Text("artist", fields.Artist);
    object.Text("album", fields.Album);
    object.Text("genre", fields.Genre);
    object.Text("year", fields.Year);
    object.Text("comment", fields.Comment);
    object.Text("track", fields.TrackNum);
    object.Number("sampling_rate_hz", ReportValues::SamplingRateHz(fields.SamplingRate));
    object.Text("sampling_rate", fields.SamplingRate);
    object.Text("codec", fields.Codec);
    object.Number("channel_count", ReportValues::ChannelCount(fields.Channels));
    object.Text("channels", fields.Channels);
    object.Number("bitrate_bps", ReportValues::BitrateBitsPerSecond(fields.Bitrate));
    object.Boolean("bitrate_average", ReportValues::IsAverageBitrate(fields.Bitrate, fields.Codec));
    object.Text("bitrate", fields.Bitrate);
    object.Seconds("length_seconds", ReportValues::LengthSeconds(fields.Length));
    object.Text("length", fields.Length);
    object.TextList("additional", fields.AdditionalInfo);
    // The error member appears only when there was an error; every other member is always written.
    if (!fields.LastError.empty())
        object.Text("error", fields.LastError);
    object.End();
    return json;
}

} // namespace viewer
