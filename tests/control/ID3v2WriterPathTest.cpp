// The writer's side of the file layer: which paths it opens.
#include "control/analysis/AnalysisDriver.h"
#include "control/writer/ID3v2TagWriter.h"
#include "platform/PathEncoding.h"
#include "tests/control/ID3v2WriterTestSupport.h"

#include <gtest/gtest.h>

using namespace writertest;
using testsupport::ReadFileBytes;
using testsupport::TempDir;

namespace {

// Calls the writer with a UTF-16 path directly, passing the seven texts in the call's order, then
// true and 0, which are the useUnicode and codePage defaults of Write.
bool WriteWide(const std::u16string& path, const Texts& t) {
    return control::WriteID3v2Tags(path, t.title, t.artist, t.album, t.year, t.genre, t.comment,
                                   t.trackNum, true, 0);
}

TEST(ID3v2WriterPathTest, ALatin1NameIsWrittenInPlace) {
    TempDir dir;
    // "\xE9" is a Latin-1 byte that is not valid UTF-8 on its own, so the write must reach this
    // exact name: the listing shows no second file, and the analysis reads the written title back.
    const std::string path = dir.Write("caf\xE9.mp3", MpegAudio(2));
    ASSERT_TRUE(WriteWide(platform::PathToWide(path), SampleTexts()));
    EXPECT_EQ(std::vector<std::string>{"caf\xE9.mp3"}, FolderEntries(dir.path()));
    control::AnalysisRecord record;
    record.FilePath = platform::PathToWide(path);
    record.Result = control::AnalyseFile(record);
    EXPECT_EQ(0, record.Result);
    EXPECT_EQ(SampleTexts().title, record.Title);
}

TEST(ID3v2WriterPathTest, AQuoteInTheNameIsPartOfIt) {
    TempDir dir;
    // The quotes are kept as part of the name: the listing shows no other file, and the changed
    // bytes show the tag reached this one.
    const std::string path = dir.Write("say \"hi\".mp3", MpegAudio(2));
    ASSERT_TRUE(WriteWide(platform::PathToWide(path), SampleTexts()));
    EXPECT_EQ(std::vector<std::string>{"say \"hi\".mp3"}, FolderEntries(dir.path()));
    EXPECT_NE(MpegAudio(2), ReadFileBytes(path));
}

TEST(ID3v2WriterPathTest, AFifoIsRefusedWithoutWaitingAndLeftAlone) {
    TempDir dir;
    const std::string fifo = testsupport::MakeFifo(dir, "x.mp3");
    // AnswerWithin gives an empty optional when the call does not return in time, so comparing
    // with false requires both a quick return and a refusal.
    EXPECT_EQ(std::optional<bool>(false), testsupport::AnswerWithin(10, [&] {
                  return WriteWide(platform::PathToWide(fifo), SampleTexts());
              }));
    EXPECT_EQ(std::vector<std::string>{"x.mp3"}, FolderEntries(dir.path()));
}

} // namespace
