/*
 * Tests the viewer's report helpers. ReportValues turns the display texts of an audio file's
 * fields into numbers, or into an empty optional when a text does not parse. JsonReport escapes
 * strings and builds one JSON object per file from the same texts, so its numeric keys depend on
 * those parsers. The table-driven tests run every row even after a failure and label each failure
 * with the row's text.
 */
#include "viewer/JsonReport.h"
#include "tests/support/TestSupport.h"
#include "viewer/ReportValues.h"

#include <gtest/gtest.h>

namespace {

using viewer::ReportValues;

// Every text goes through both parsers, so each row also requires the other parser to reject it: a
// Hz text has no bitrate and a kbps text has no sampling rate. The rows show that kHz multiplies
// by 1000 (22.05 kHz gives 22050), that the k may be upper case, and that a bracketed VBR or ABR
// mark after kbps is accepted. Trailing words, negative numbers and empty text give nothing.
TEST(ReportValuesTest, NumbersReadBackFromTheTextsOfEveryParser) {
    struct Case {
        std::u16string text;
        std::optional<uint64_t> samplingRate, bitrate;
    } cases[] = {
        {u"44100 Hz", 44100, std::nullopt},
        {u"48 kHz", 48000, std::nullopt},
        {u"22.05 kHz", 22050, std::nullopt},
        {u"44.1 kHz", 44100, std::nullopt},
        {u"48 KHz", 48000, std::nullopt},
        {u"invalid", std::nullopt, std::nullopt},
        {u"128 kbps", std::nullopt, 128000},
        {u"128.0 kbps (VBR)", std::nullopt, 128000},
        {u"112.5 kbps (VBR)", std::nullopt, 112500},
        {u"96 kbps (ABR)", std::nullopt, 96000},
        {u"undefined kbps", std::nullopt, std::nullopt},
        {u"", std::nullopt, std::nullopt},
        {u"44100 Hz extra", std::nullopt, std::nullopt},
        {u"-5 kbps", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE adds the parsed text, converted to UTF-8 for printing, to any failure
        // inside this loop.
        SCOPED_TRACE(testsupport::U8(c.text));
        EXPECT_EQ(c.samplingRate, ReportValues::SamplingRateHz(c.text));
        EXPECT_EQ(c.bitrate, ReportValues::BitrateBitsPerSecond(c.text));
    }
}

// For layout texts the expected count is the sum of the numbers before the bracket, plus one when
// LFE follows. For example, 3/2 + LFE gives 3+2+1 = 6 and 2.2/4 gives 2+2+4 = 8. A plain "N
// channels" text gives N, and a count too large for uint32_t gives nothing.
TEST(ReportValuesTest, ChannelCountsOfEveryLayoutText) {
    struct Case {
        std::u16string text;
        std::optional<uint32_t> count;
    } cases[] = {
        {u"2 channels", 2},
        {u"0 channels", 0},
        {u"1+1 ch", 2},
        {u"1/0 (C) ch", 1},
        {u"3/2 (L,C,R,l,r) + LFE ch", 6},
        {u"2/0 (L,R) Surround Encoded ch", 2},
        {u"3/2 (L,C,R,l,r) Surround Encoded + LFE ch", 6},
        {u"1+1 (dual mono)", 2},
        {u"2/0 (L+R stereo)", 2},
        {u"2.2/2 (CL+CR+L+R+SL+SR)", 6},
        {u"3/2+1 (L+C+R+LR+RR+OV)", 6},
        {u"2.2/4 (CL+CR+L+R+SL1+SL2+SR1+SR2)", 8},
        {u"3.2/3 (CL+C+CR+L+R+SL+S+SR)", 8},
        {u"user defined", std::nullopt},
        {u"", std::nullopt},
        {u"99999999999 channels", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.count, ReportValues::ChannelCount(c.text)) << testsupport::U8(c.text);
}

// A length must have the hh:mm:ss.mmm shape. Hours may have more than two digits (123 h gives 3600
// × 123 + 0.5 = 442800.5 s), while a bare m:ss gives nothing. A size is read from the byte count
// in brackets, whether its thousands separator is a comma, a dot or a narrow no-break space.
TEST(ReportValuesTest, LengthSizeAndWhetherTheBitrateIsAnAverage) {
    // value_or(0) turns a missing result into a failed comparison instead of an access to an empty
    // optional.
    EXPECT_DOUBLE_EQ(312.237, ReportValues::LengthSeconds(u"00:05:12.237").value_or(0));
    EXPECT_DOUBLE_EQ(3600.0 * 123 + 0.5, ReportValues::LengthSeconds(u"123:00:00.500").value_or(0));
    EXPECT_EQ(std::nullopt, ReportValues::LengthSeconds(u"5:12"));
    EXPECT_EQ(std::nullopt, ReportValues::LengthSeconds(u""));

    EXPECT_EQ(10584044u, ReportValues::SizeBytes(u"10.09 Mb ( 10,584,044 bytes )"));
    EXPECT_EQ(10584044u, ReportValues::SizeBytes(u"10.09 Mb ( 10.584.044 bytes )"));
    EXPECT_EQ(10584044u, ReportValues::SizeBytes(u"10.09 Mb ( 10\u202f584\u202f044 bytes )"));
    EXPECT_EQ(0u, ReportValues::SizeBytes(u"0.00 Mb ( 0 bytes )"));
    EXPECT_EQ(std::nullopt, ReportValues::SizeBytes(u""));

    // The bitrate counts as an average when it carries a VBR or ABR mark or belongs to a lossless
    // codec text. A plain lossy bitrate does not count, and neither does an empty bitrate text,
    // even with a lossless codec.
    EXPECT_TRUE(ReportValues::IsAverageBitrate(u"128.0 kbps (VBR)", u"MPA-1 Layer III"));
    EXPECT_TRUE(ReportValues::IsAverageBitrate(u"96 kbps (ABR)", u"OGG Vorbis"));
    EXPECT_TRUE(ReportValues::IsAverageBitrate(u"800 kbps", u"FLAC (Free Lossless Audio Codec)"));
    EXPECT_TRUE(ReportValues::IsAverageBitrate(u"700 kbps", u"ISO with WavPack ver 4.16"));
    EXPECT_FALSE(ReportValues::IsAverageBitrate(u"", u"WavPack ver 4.16"));
    EXPECT_FALSE(ReportValues::IsAverageBitrate(u"128 kbps", u"MPA-1 Layer III"));
    EXPECT_FALSE(ReportValues::IsAverageBitrate(u"448 kbps", u"AC3 Dolby Digital"));
}

TEST(JsonReportTest, StringsAreEscapedAndNeverCarryRawBytesThatAreNotUtf8) {
    struct Case {
        std::u16string text;
        std::string json;
    } cases[] = {
        {u"plain \u00e9 \u20ac \U0001F3B5", "\"plain \u00e9 \u20ac \U0001F3B5\""},
        {u"\"q\" \\ /", "\"\\\"q\\\" \\\\ /\""},
        {u"\x1b]0;t\x07\n\r\t", "\"\\u001b]0;t\\u0007\\n\\r\\t\""},
        {u"\x7f\u0085\u009b", "\"\\u007f\\u0085\\u009b\""},
        {u"caf\xDCE9.mp3", "\"caf\\udce9.mp3\""},    // a name byte that is not UTF-8
        {u"a\xD800z\xDC00", "\"a\\ud800z\\udc00\""}, // lone surrogates of broken UTF-16
        {u"", "\"\""},
    };
    for (const Case& c : cases) {
        std::string json;
        // AppendString appends to the string it is given; starting from an empty string makes the
        // result the whole quoted literal.
        viewer::JsonReport::AppendString(json, c.text);
        EXPECT_EQ(c.json, json);
    }
}

// Every key appears in a fixed order whether or not its field is set. Unset texts become empty
// strings, numeric keys become null when their text does not parse, bitrate_average becomes false,
// and additional becomes an empty array. The length uses three decimals (300.000), and 800 kbps
// gives 800000.
TEST(JsonReportTest, AnObjectHoldsEveryValueTypedAndTheErrorOnlyWhenThereIsOne) {
    viewer::AudioFileFields fields;
    fields.FilePath = u"music/a.flac";
    fields.FileName = u"a.flac";
    fields.FileSize = u"28.61 Mb ( 30,000,000 bytes )";
    fields.Title = u"T";
    fields.TrackNum = u"3/12";
    fields.SamplingRate = u"44100 Hz";
    fields.Codec = u"FLAC (Free Lossless Audio Codec)";
    fields.Channels = u"2/0 (L,R) ch";
    fields.Bitrate = u"800 kbps";
    fields.AdditionalInfo = u"16 bit/sample";
    fields.Length = u"00:05:00.000";
    EXPECT_EQ("{\"path\":\"music/a.flac\",\"file\":\"a.flac\",\"size_bytes\":30000000,"
              "\"size\":\"28.61 Mb ( 30,000,000 bytes )\",\"title\":\"T\",\"artist\":\"\","
              "\"album\":\"\",\"genre\":\"\",\"year\":\"\",\"comment\":\"\",\"track\":\"3/12\","
              "\"sampling_rate_hz\":44100,\"sampling_rate\":\"44100 Hz\","
              "\"codec\":\"FLAC (Free Lossless Audio Codec)\",\"channel_count\":2,"
              "\"channels\":\"2/0 (L,R) ch\",\"bitrate_bps\":800000,\"bitrate_average\":true,"
              "\"bitrate\":\"800 kbps\",\"length_seconds\":300.000,\"length\":\"00:05:00.000\","
              "\"additional\":[\"16 bit/sample\"]}",
              viewer::JsonReport::FileObject(fields));

    viewer::AudioFileFields failed;
    // Only the path, the name and the error are set, as for a file that could not be opened; the
    // error key comes last and only because LastError is set.
    failed.FilePath = failed.FileName = u"x.mp3";
    failed.LastError = u"Cannot open file x.mp3!";
    EXPECT_EQ("{\"path\":\"x.mp3\",\"file\":\"x.mp3\",\"size_bytes\":null,\"size\":\"\","
              "\"title\":\"\",\"artist\":\"\",\"album\":\"\",\"genre\":\"\",\"year\":\"\","
              "\"comment\":\"\",\"track\":\"\",\"sampling_rate_hz\":null,\"sampling_rate\":\"\","
              "\"codec\":\"\",\"channel_count\":null,\"channels\":\"\",\"bitrate_bps\":null,"
              "\"bitrate_average\":false,\"bitrate\":\"\",\"length_seconds\":null,"
              "\"length\":\"\",\"additional\":[],\"error\":\"Cannot open file x.mp3!\"}",
              viewer::JsonReport::FileObject(failed));
}

} // namespace
