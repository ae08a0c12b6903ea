/*
 * Builds the plain-text report and reads its delimiters from the settings. BuildTextReport writes
 * labelled lines through AppendLine and AppendIfSet, both of which pass each value through
 * AppendVisible. LineDelimiter and FieldDelimiter prefer a hex-coded setting, decoded by
 * DecodeHexCharacters, over a text one, and fall back to defaults.
 */
#include "viewer/TextReport.h"

#include "viewer/ViewerSettings.h"

namespace viewer {
namespace {

constexpr char16_t HexDigits[] = u"0123456789abcdef";

bool IsControlCharacter(char16_t c) {
    // Tab is kept as is; the rest of C0, DEL and C1 count as control characters.
    return (c < 0x20 && c != u'\t') || (c >= 0x7F && c <= 0x9F);
}

void AppendLine(std::u16string& report, const char16_t* label, const std::u16string& text,
                const std::u16string& lineDelimiter) {
    report += label;
    AppendVisible(report, text);
    report += lineDelimiter;
}

void AppendIfSet(std::u16string& report, const char16_t* label, const std::u16string& text,
                 const std::u16string& lineDelimiter) {
    if (!text.empty())
        AppendLine(report, label, text, lineDelimiter);
}

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

void ReplaceAll(std::u16string& text, const std::u16string& from, const std::u16string& to) {
    // The search resumes past the inserted text, so "\r\n\r\n" becomes two line feeds.
    for (size_t at = text.find(from); at != std::u16string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

void AppendVisible(std::u16string& report, std::u16string_view text) {
    for (const char16_t c : text) {
        if (!IsControlCharacter(c)) {
            report += c;
            continue;
        }
        report += u"\\x";
        // Control characters stop at 0x9F, so c >> 4 stays within the digits: ESC (0x1B) becomes
        // "\x1b".
        report += HexDigits[c >> 4];
        report += HexDigits[c & 0xF];
    }
}

void BuildTextReport(const AudioFileFields& fields, const std::u16string& fieldDelimiter,
                     const std::u16string& lineDelimiter, std::u16string& report) {
    // The caller's buffer is reused. The File and Parameters lines are always written; the others
    // only when their value is non-empty.
    report.clear();
    AppendLine(report, u"File      : ", fields.FileName, lineDelimiter);
    AppendIfSet(report, u"Title     : ", fields.Title, lineDelimiter);
    AppendIfSet(report, u"Size      : ", fields.FileSize, lineDelimiter);
    AppendIfSet(report, u"Length    : ", fields.Length, lineDelimiter);
    AppendIfSet(report, u"Artist    : ", fields.Artist, lineDelimiter);
    AppendIfSet(report, u"Album     : ", fields.Album, lineDelimiter);
    AppendIfSet(report, u"Genre     : ", fields.Genre, lineDelimiter);
    AppendIfSet(report, u"Year      : ", fields.Year, lineDelimiter);
    AppendIfSet(report, u"Comment   : ", fields.Comment, lineDelimiter);
    AppendIfSet(report, u"Track     : ", fields.TrackNum, lineDelimiter);
    report += u"Parameters: ";
    AppendVisible(report, fields.SamplingRate);
    report += fieldDelimiter;
    AppendVisible(report, fields.Codec);
    report += fieldDelimiter;
    AppendVisible(report, fields.Channels);
    report += fieldDelimiter;
    report += u"~";
    AppendVisible(report, fields.Bitrate);
    report += lineDelimiter;
    AppendIfSet(report, u"Additional: ", fields.AdditionalInfo, lineDelimiter);
}

std::u16string DecodeHexCharacters(const std::u16string& hex) {
    std::u16string decoded;
    // A trailing odd digit is dropped: "0D0A" gives CR LF, and "0G" gives "?".
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        int high = HexDigit(hex[i]);
        int low = HexDigit(hex[i + 1]);
        decoded += (high < 0 || low < 0) ? u'?' : static_cast<char16_t>(high * 16 + low);
    }
    return decoded;
}

std::u16string LineDelimiter() {
    std::u16string delimiter;
    // The default "0D0A" ends up as a single line feed once CR LF pairs are collapsed below.
    std::u16string binary = ViewerSettings::ReadStringSetting(u"Console delimiter binary", u"0D0A");
    if (!binary.empty()) {
        // An odd count is padded with a leading zero: "A" reads as "0A", a line feed.
        if (binary.size() % 2 != 0)
            binary.insert(binary.begin(), u'0');
        delimiter = DecodeHexCharacters(binary);
    } else {
        delimiter = ViewerSettings::ReadStringSetting(u"Console delimiter", u"");
        if (delimiter.empty())
            delimiter = u"\n";
    }
    // The console output ends each report with its own line feed; a CR LF pair is one break.
    ReplaceAll(delimiter, u"\r\n", u"\n");
    return delimiter;
}

std::u16string FieldDelimiter() {
    std::u16string binary = ViewerSettings::ReadStringSetting(u"Field delimiter binary", u"");
    if (!binary.empty()) {
        // Here an odd count is padded at the end instead: "2" reads as "20", a space.
        if (binary.size() % 2 != 0)
            binary += u'0';
        return DecodeHexCharacters(binary);
    }
    std::u16string text = ViewerSettings::ReadStringSetting(u"Field delimiter", u"");
    // With both settings empty, the delimiter is ", ".
    return text.empty() ? u", " : text;
}

} // namespace viewer
