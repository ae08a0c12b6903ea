/*
 * Checks the analysis driver through its plain functions, without the component around it. Each
 * analysis follows one path: a record gets only a FilePath, AnalyseFile fills the record's fields
 * and returns a code that the test stores in Result, and the test then reads the fields back.
 * Results seen here are 0 for an accepted or unparsed file, 1 for a rejected file and 2 for a file
 * that cannot be opened. The fixture gives each test a fresh temporary folder and a capture of the
 * message boxes shown. The last tests cover the size formatting and whitespace trimming helpers on
 * their own.
 */
#include "control/analysis/AnalysisDriver.h"
#include "control/interface/ModuleState.h"
#include "control/parsers/Parsers.h"
#include "platform/CodePage.h"
#include "platform/PathEncoding.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using testsupport::U8;

namespace {

// Starts from a default record each time, so no field from an earlier analysis can reach the next
// one.
control::AnalysisRecord Analyse(const std::u16string& path) {
    control::AnalysisRecord record;
    record.FilePath = path;
    record.Result = control::AnalyseFile(record);
    return record;
}

// Matching looks only at the trailing characters and ignores letter case, and it needs no dot.
// "Songflac" still gets FLAC and ".wv" alone gets WavPack, while an empty name, a single "v" and
// endings such as mp2, mpa and m4a get nullptr.
TEST(SelectParserTest, ChoosesByTheLastCharactersWithoutLetterCase) {
    struct Case {
        const char16_t* name;
        control::ParserFunction parser;
    } cases[] = {
        {u"Track.MP3", control::ParseMP3},
        {u"a.ac3", control::ParseAC3},
        {u"a.Dts", control::ParseDTS},
        {u"a.ogg", control::ParseOGG},
        {u"Song.flac", control::ParseFLAC},
        {u"Songflac", control::ParseFLAC},
        {u"a.wav", control::ParseWAV},
        {u"a.PCM", control::ParseWAV},
        {u"a.ape", control::ParseAPE},
        {u"a.WV", control::ParseWavPack},
        {u"xy.wv", control::ParseWavPack},
        {u".wv", control::ParseWavPack},
        {u"a.mp2", nullptr},
        {u"a.mpa", nullptr},
        {u"a.m4a", nullptr},
        {u"noextension", nullptr},
        {u"", nullptr},
        {u"v", nullptr},
    };
    for (const Case& c : cases) {
        // Without the trace, a failed EXPECT inside the loop would not say which name failed.
        SCOPED_TRACE(U8(c.name));
        EXPECT_EQ(c.parser, control::SelectParser(c.name));
    }
}

class AnalysisDriverTest : public ::testing::Test {
  protected:
    testsupport::TempDir dir;
    testsupport::MessageBoxCapture boxes;
};

// In every case the record keeps an empty FileSize, and the error names only the last path part.
// That part is nothing for an empty path, and the folder's own name for a folder.
TEST_F(AnalysisDriverTest, CannotOpenGivesResultTwoAndNamesTheFile) {
    // The folder name is the text after the last '/'. For example, "/tmp/abc" gives "abc".
    std::string folderName = dir.path().substr(dir.path().rfind('/') + 1);
    struct Case {
        std::u16string path;
        std::string error;
    } cases[] = {
        {platform::Utf8ToUtf16(dir.path() + "/missing.mp3"), "Cannot open file missing.mp3!"},
        {u"", "Cannot open file !"},
        // A folder is not a file.
        {platform::Utf8ToUtf16(dir.path()), "Cannot open file " + folderName + "!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        auto record = Analyse(c.path);
        EXPECT_EQ(2, record.Result);
        EXPECT_TRUE(record.FileSize.empty());
        EXPECT_EQ(c.error, U8(record.LastError));
        // ASSERT rather than EXPECT, because back() on an empty list must not run.
        ASSERT_FALSE(boxes.shown().empty());
        EXPECT_EQ(u"Error!", boxes.shown().back().caption);
        EXPECT_EQ(record.LastError, boxes.shown().back().text);
    }
}

// The name has no parser, so the result is 0 with a size but no Codec and no box. A 100-byte file
// shows 0.00 Mb.
TEST_F(AnalysisDriverTest, QuotesAreRemovedBeforeTheNameIsTaken) {
    std::string path = dir.Write("a.mp2", std::string(100, 'x'));
    auto record = Analyse(u"\"" + platform::Utf8ToUtf16(path) + u"\"");
    EXPECT_EQ(0, record.Result);
    EXPECT_EQ("a.mp2", U8(record.FileName));
    EXPECT_EQ("0.00 Mb ( 100 bytes )", U8(record.FileSize));
    EXPECT_TRUE(record.Codec.empty());
    EXPECT_TRUE(boxes.shown().empty());
}

// A quote that belongs to a real file name stays part of FileName.
TEST_F(AnalysisDriverTest, AQuoteInANameThatExistsIsKept) {
    std::string path = dir.Write("say \"hi\".mp2", std::string(100, 'x'));
    auto record = Analyse(platform::PathToWide(path));
    EXPECT_EQ(0, record.Result);
    EXPECT_EQ("say \"hi\".mp2", U8(record.FileName));
    EXPECT_EQ("0.00 Mb ( 100 bytes )", U8(record.FileSize));
}

// 0xE9 on its own is not valid UTF-8. The expected name holds U+DCE9 in its place, so the byte can
// be rebuilt from the name.
TEST_F(AnalysisDriverTest, ALatin1NameIsAnalysedAndKeepsItsByte) {
    std::string path = dir.Write("caf\xE9.mp2", std::string(100, 'x'));
    auto record = Analyse(platform::PathToWide(path));
    EXPECT_EQ(0, record.Result);
    EXPECT_EQ(u"caf\xDCE9.mp2", record.FileName);
    EXPECT_EQ("0.00 Mb ( 100 bytes )", U8(record.FileSize));
}

TEST_F(AnalysisDriverTest, AFifoNamedLikeAudioCannotBeOpenedAndDoesNotHang) {
    const std::string fifo = testsupport::MakeFifo(dir, "x.mp3");
    // Opening a FIFO for reading can block until a writer appears. AnswerWithin must give true,
    // which shows the analysis returned in time with the open failure.
    EXPECT_EQ(std::optional<bool>(true), testsupport::AnswerWithin(10, [&] {
                  auto record = Analyse(platform::PathToWide(fifo));
                  return record.Result == 2 && record.LastError == u"Cannot open file x.mp3!";
              }));
}

TEST_F(AnalysisDriverTest, NoMessageBoxWhenSwitchedOff) {
    // The switch is shared state, so it is turned back on straight after the call, before any
    // expectation, and later tests see boxes again.
    control::SetShowMessageBoxEnabled(false);
    auto record = Analyse(u"/nonexistent/x.wav");
    control::SetShowMessageBoxEnabled(true);
    EXPECT_EQ(2, record.Result);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(AnalysisDriverTest, ASecondAnalysisKeepsNothingOfAFailedOne) {
    // bad.wav is 10 x bytes and gives result 1. good.wav is a 36-byte header: PCM format 1, one
    // channel, 8000 Hz, 16000 bytes per second, block align 2 and 16 bits, with no data chunk.
    std::string bad = dir.Write("bad.wav", std::string(10, 'x'));
    testsupport::Bytes good;
    testsupport::PutText(good, "RIFF");
    testsupport::PutLE(good, 36, 4);
    testsupport::PutText(good, "WAVEfmt ");
    testsupport::PutLE(good, 16, 4);
    for (uint64_t v : {1, 1})
        testsupport::PutLE(good, v, 2);
    testsupport::PutLE(good, 8000, 4);
    testsupport::PutLE(good, 16000, 4);
    for (uint64_t v : {2, 16})
        testsupport::PutLE(good, v, 2);
    std::string goodPath = dir.Write("good.wav", good);

    control::AnalysisRecord record;
    record.FilePath = platform::Utf8ToUtf16(bad);
    record.Result = control::AnalyseFile(record);
    EXPECT_EQ(1, record.Result);
    // ResetResults runs between the two analyses of the same record. The second analysis must then
    // leave no error text from the first.
    record.ResetResults();
    record.FilePath = platform::Utf8ToUtf16(goodPath);
    record.Result = control::AnalyseFile(record);
    EXPECT_EQ(0, record.Result);
    EXPECT_TRUE(record.LastError.empty());
    EXPECT_EQ("8000 Hz", U8(record.SamplingRate));
}

// The Mb figure is the size divided by 1,048,576 with two decimals. For example, 10,584,044 gives
// 10.09 and 2^40 gives 1048576.00. Byte counts are grouped in threes with commas.
TEST(FormatFileSizeTest, GroupsDigitsAndShowsMebibytes) {
    struct Case {
        uint64_t size;
        const char* text;
    } cases[] = {
        {0, "0.00 Mb ( 0 bytes )"},
        {999, "0.00 Mb ( 999 bytes )"},
        {10584044, "10.09 Mb ( 10,584,044 bytes )"},
        {1ull << 40, "1048576.00 Mb ( 1,099,511,627,776 bytes )"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, U8(control::FormatFileSize(c.size)));
}

TEST(TrimWhiteSpaceTest, RemovesEveryKindOfSpaceAtBothEnds) {
    // Tab, CR, LF, VT and FF are trimmed like spaces at either end, but the inner space stays.
    // Text made only of whitespace becomes empty.
    EXPECT_EQ(u"a b", control::TrimWhiteSpace(u" \t\r\n\v\fa b \t\r\n"));
    EXPECT_EQ(u"", control::TrimWhiteSpace(u" \t "));
    EXPECT_EQ(u"english", control::TrimWhiteSpace(u"english"));
}

} // namespace
