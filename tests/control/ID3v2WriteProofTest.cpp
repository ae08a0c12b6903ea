// A write is read back before it replaces the file: faults put into the bytes on their way into
// the temporary file are caught, each with its own text, and the file stays as it was.
#include "control/writer/ID3v2TagWriter.h"
#include "tests/control/ID3v2WriterTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace tagtest;
using namespace writertest;
using testsupport::MessageBoxCapture;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::U8;

namespace {

struct ScopedFault {
    explicit ScopedFault(control::ID3v2WriteFaultHook hook) {
        control::SetID3v2WriteFaultHook(std::move(hook));
    }
    ~ScopedFault() {
        control::SetID3v2WriteFaultHook({});
        control::SetID3v2WriteProof(true);
    }
};

// Changes the first byte of the text where it appears in the piece.
void ChangeFirst(std::string& bytes, const std::string& text) {
    const size_t at = bytes.find(text);
    if (at != std::string::npos)
        bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
}

TEST(ID3v2WriteProofTest, AFaultInTheWrittenBytesFailsTheWriteWithItsOwnTextAndKeepsTheFile) {
    const Bytes cover =
        Cat({Bytes{0}, Text("image/png"), Bytes{0, 3, 0}, Text("PNGDATA"), Bytes(600, 0x42)});
    const Bytes old =
        Cat({ID3v2Tag(3, Cat({TextFrame("TIT2", 0, Text("Old title"), SizeStyle::Plain),
                              Frame("APIC", cover, SizeStyle::Plain)})),
             MpegAudio(30)});
    const std::string title16("T\0i\0t\0l\0e\0", 10);
    struct Case {
        const char* name;
        control::ID3v2WriteFaultHook fault;
        const char* text;
    } cases[] = {
        {"one flipped byte in the copied audio",
         [](uint64_t at, std::string& bytes) {
             if (at > 0 && at < 5000 && bytes.size() > 100)
                 bytes[100] = static_cast<char>(bytes[100] ^ 0x01);
         },
         "the audio behind the tag differs from the old file's"},
        {"one field written wrong",
         [&](uint64_t at, std::string& bytes) {
             if (at == 0)
                 ChangeFirst(bytes, title16);
         },
         "the title reads \"title\", not \"Title\""},
        {"a kept frame changed",
         [](uint64_t at, std::string& bytes) {
             if (at == 0)
                 ChangeFirst(bytes, "PNGDATA");
         },
         "a frame kept from the old tag differs from it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.Write("a.mp3", old);
        ScopedFault fault(c.fault);
        MessageBoxCapture boxes;
        EXPECT_FALSE(Write(path, SampleTexts()));
        EXPECT_EQ(old, ReadFileBytes(path));
        EXPECT_EQ(std::vector<std::string>{"a.mp3"}, FolderEntries(dir.path()));
        ASSERT_EQ(1u, boxes.shown().size());
        EXPECT_NE(std::string::npos, U8(boxes.shown()[0].text).find(c.text))
            << U8(boxes.shown()[0].text);

        // Without the proof the fault would have reached the file.
        control::SetID3v2WriteProof(false);
        EXPECT_TRUE(Write(path, SampleTexts()));
        EXPECT_NE(old, ReadFileBytes(path));
    }
}

} // namespace
