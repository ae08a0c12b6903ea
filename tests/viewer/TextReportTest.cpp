/*
 * Tests the plain-text report and the settings behind it. BuildTextReport writes labelled lines
 * padded to one width, each ended by the given line delimiter. It skips unset fields other than
 * File and Parameters, joins sampling rate, codec and channels with the field delimiter, and puts
 * ~ before the bitrate even when the bitrate is empty. Control characters in values are written as
 * \xNN. LineDelimiter and FieldDelimiter come from settings, and ViewerSettings lets an INI file
 * override the keys it holds.
 */
#include "viewer/TextReport.h"
#include "platform/Profile.h"
#include "platform/ProgramPath.h"
#include "tests/support/TestSupport.h"
#include "viewer/ViewerSettings.h"

#include <gtest/gtest.h>

using testsupport::U8;

namespace {

// Field texts of an ordinary wave file; the tests add tags or replace fields on top of these.
viewer::AudioFileFields WaveFields() {
    viewer::AudioFileFields fields;
    fields.FileName = u"a.wav";
    fields.FileSize = u"10.09 Mb ( 10,584,044 bytes )";
    fields.Length = u"00:01:00.000";
    fields.SamplingRate = u"44100 Hz";
    fields.Codec = u"PCM (Pulse Code Modulation)";
    fields.Channels = u"2 channels";
    fields.Bitrate = u"1411 kbps";
    fields.AdditionalInfo = u"16 bit/sample";
    return fields;
}

// Title and Size come right after File, ahead of Length and the remaining tags. The output
// string's old content is replaced, not appended to.
TEST(BuildTextReportTest, LinesInOrderAndOnlyWhenSet) {
    viewer::AudioFileFields fields = WaveFields();
    fields.Title = u"T";
    fields.Artist = u"Ar";
    fields.Album = u"Al";
    fields.Genre = u"G";
    fields.Year = u"Y";
    fields.Comment = u"C";
    fields.TrackNum = u"7";
    std::u16string report = u"old content";
    viewer::BuildTextReport(fields, u", ", u"\n", report);
    EXPECT_EQ("File      : a.wav\n"
              "Title     : T\n"
              "Size      : 10.09 Mb ( 10,584,044 bytes )\n"
              "Length    : 00:01:00.000\n"
              "Artist    : Ar\n"
              "Album     : Al\n"
              "Genre     : G\n"
              "Year      : Y\n"
              "Comment   : C\n"
              "Track     : 7\n"
              "Parameters: 44100 Hz, PCM (Pulse Code Modulation), 2 channels, ~1411 kbps\n"
              "Additional: 16 bit/sample\n",
              U8(report));
}

TEST(BuildTextReportTest, EmptyFieldsKeepTheParametersLine) {
    viewer::AudioFileFields fields;
    fields.FileName = u"x";
    std::u16string report;
    viewer::BuildTextReport(fields, u"|", u";", report);
    // With only the name set, the Parameters line still appears: the three empty fields and the
    // empty bitrate joined by | give |||, and ~ precedes the empty bitrate.
    EXPECT_EQ("File      : x;Parameters: |||~;", U8(report));
}

// Text from a file is data: it can neither start a report line nor drive the terminal.
TEST(BuildTextReportTest, ControlCharactersOfValuesAreWrittenVisibly) {
    // Each control character other than tab becomes \x plus two lowercase hex digits. A tab, a
    // no-break space, letters and a literal backslash-x text pass unchanged.
    struct Case {
        std::u16string value;
        std::string shown;
    } cases[] = {
        {u"\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},                       // sets the window title
        {u"\x1b[2J", "\\x1b[2J"},                                          // clears the screen
        {u"A\nFile      : fake.mp3", "A\\x0aFile      : fake.mp3"},        // a forged report line
        {u"a\rb\x7f\u009b\u0085c", "a\\x0db\\x7f\\x9b\\x85c"},             // CR, DEL, C1
        {u"tab\tkept \u00a0\u00e9 \\x41", "tab\tkept \u00a0\u00e9 \\x41"}, // all left as they are
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        viewer::AudioFileFields fields;
        // The same value goes into its own line, a tag line and the Parameters line, so all three
        // ways of writing a value are checked.
        fields.FileName = c.value;
        fields.Artist = c.value;
        fields.Codec = c.value;
        std::u16string report;
        viewer::BuildTextReport(fields, u", ", u"\n", report);
        EXPECT_EQ("File      : " + c.shown + "\nArtist    : " + c.shown + "\nParameters: , " +
                      c.shown + ", , ~\n",
                  U8(report));
    }
}

// SetUp points the INI path at a file that does not exist, so the delimiters come only from values
// written through Set.
class DelimiterTest : public ::testing::Test {
  protected:
    testsupport::ScopedConfigHome config;
    testsupport::TempDir dir;
    void SetUp() override { viewer::ViewerSettings::SetIniPath(dir.path() + "/none.ini"); }
    void Set(const std::u16string& key, const std::u16string& value) {
        viewer::ViewerSettings::WriteStringSetting(key, value);
    }
};

// A non-empty binary setting holds hex pairs and takes precedence over the text setting. An
// odd-length line value gets a leading 0 (D0A reads as 0D 0A), and an odd field value gets a
// trailing 0 (9 reads as 90). A CR LF pair comes back as a single \n, a pair that is not hex gives
// ?, and with both forms empty the defaults return.
TEST_F(DelimiterTest, DefaultsAndSettings) {
    EXPECT_EQ(u"\n", viewer::LineDelimiter());
    EXPECT_EQ(u", ", viewer::FieldDelimiter());

    struct Case {
        std::u16string lineBinary, line, fieldBinary, field;
        std::u16string expectedLine, expectedField;
    } cases[] = {
        {u"3B", u"", u"09", u"", u";", u"\t"},
        {u"D0A", u"", u"", u"", u"\n", u", "}, // odd length: a "0" goes in front
        {u"", u"|", u"9", u"", u"|", u"\x90"}, // odd field: a "0" goes at the end
        {u"", u"", u"", u" / ", u"\n", u" / "},
        {u"0D0A0D0A", u"", u"zz", u"", u"\n\n", u"?"}, // a pair that is not hexadecimal
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.lineBinary + u"/" + c.fieldBinary));
        // All four settings are written for every row, so no row inherits a value from the one
        // before.
        Set(u"Console delimiter binary", c.lineBinary);
        Set(u"Console delimiter", c.line);
        Set(u"Field delimiter binary", c.fieldBinary);
        Set(u"Field delimiter", c.field);
        EXPECT_EQ(c.expectedLine, viewer::LineDelimiter());
        EXPECT_EQ(c.expectedField, viewer::FieldDelimiter());
    }
}

// A key the INI holds is read from the INI, and writing it updates the INI. A key the INI lacks is
// stored elsewhere and stays out of the INI, which the -5 default read back shows.
TEST(ViewerSettingsTest, IniOverridesOnlyTheKeysItHolds) {
    testsupport::ScopedConfigHome config;
    testsupport::TempDir dir;
    std::string ini = dir.Write("Sonoprobe.ini", "[Settings]\nFontSize=11\n");
    viewer::ViewerSettings::SetIniPath(ini);

    EXPECT_EQ(11, viewer::ViewerSettings::ReadIntSetting(u"FontSize", 9));
    viewer::ViewerSettings::WriteIntSetting(u"FontSize", 10);
    EXPECT_EQ(10, platform::GetPrivateProfileInt(u"Settings", u"FontSize", 0, ini));

    EXPECT_EQ(0, viewer::ViewerSettings::ReadIntSetting(u"AlwaysOnTop", 0));
    viewer::ViewerSettings::WriteIntSetting(u"AlwaysOnTop", 1);
    EXPECT_EQ(1, viewer::ViewerSettings::ReadIntSetting(u"AlwaysOnTop", 0));
    EXPECT_EQ(-5, platform::GetPrivateProfileInt(u"Settings", u"AlwaysOnTop", -5, ini));

    // 16777215 in the INI file reads as absent: the registry value wins.
    dir.Write("Sonoprobe.ini", "[Settings]\nAlwaysOnTop=16777215\n");
    EXPECT_EQ(1, viewer::ViewerSettings::ReadIntSetting(u"AlwaysOnTop", 0));
}

// An empty path passed to SetIniPath restores the default: the program folder, then the
// application name, then .ini.
TEST(ViewerSettingsTest, IniPathIsBesideTheProgramWithItsName) {
    viewer::ViewerSettings::SetIniPath("");
    EXPECT_EQ(platform::ProgramFolder() + platform::ApplicationName() + ".ini",
              viewer::ViewerSettings::IniPath());
}

} // namespace
