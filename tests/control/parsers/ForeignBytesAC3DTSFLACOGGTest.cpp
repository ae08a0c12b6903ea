/*
 * Runs the AC3, DTS, FLAC and Ogg parsers over bytes not written for them. The first test links
 * every peer sample file under each format's ending; the second uses random bytes that start with
 * each format's magic number. The only checks are that the analysis ends with result 0 or 1, names
 * the parser's codec, and sets LastError exactly when the result is 1. Message boxes are captured
 * during both runs.
 */
#include "control/analysis/AnalysisDriver.h"
#include "platform/CodePage.h"
#include "tests/control/AnalyseForTest.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>

using testsupport::Bytes;
using testsupport::U8;

namespace {

struct Format {
    const char* ending;
    Bytes magic;
    const char* codec;
    // otherCodec stays null when a parser reports only one codec name.
    const char* otherCodec = nullptr; // of a variant that the same parser reads
};

const Format Formats[] = {
    {".ac3", {0x0B, 0x77}, "AC3 Dolby Digital", "E-AC3 Dolby Digital Plus"},
    {".dts", {0x7F, 0xFE, 0x80, 0x01}, "DTS Dolby Digital"},
    {".flac", {'f', 'L', 'a', 'C'}, "FLAC (Free Lossless Audio Codec)"},
    {".ogg", {'O', 'g', 'g', 'S'}, "OGG Vorbis"},
};

using controltest::Analyse;

// Whatever the bytes, each parser accepts or rejects the file and names its codec; the
// sanitizers watch every read.
void ExpectHandled(const control::AnalysisRecord& record, const Format& format) {
    EXPECT_TRUE(record.Result == 0 || record.Result == 1) << record.Result;
    const std::string codec = U8(record.Codec);
    EXPECT_TRUE(codec == format.codec || (format.otherCodec && codec == format.otherCodec))
        << codec;
    EXPECT_EQ(record.Result == 1, !record.LastError.empty());
}

TEST(ForeignBytes, EverySampleFileUnderEachEnding) {
    SKIP_WITHOUT_PEER_SAMPLES();
    testsupport::TempDir dir;
    testsupport::MessageBoxCapture boxes;
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SONO_PEER_SAMPLES)) {
        const std::string name = entry.path().filename().string();
        if (name == "README.md")
            continue;
        ++files;
        for (const Format& format : Formats) {
            SCOPED_TRACE(name + format.ending);
            const std::string link = dir.path() + "/" + name + format.ending;
            // A symbolic link gives the sample's own bytes a name with this ending without copying
            // them.
            std::filesystem::create_symlink(entry.path(), link);
            ExpectHandled(Analyse(link), format);
        }
    }
    // Requiring more than 50 files keeps an empty or missing sample set from passing without
    // notice.
    EXPECT_GT(files, 50u);
}

// Random bytes behind each format's magic number, of every length around the parsers' limits.
TEST(ForeignBytes, RandomBytesBehindTheMagicNumbers) {
    testsupport::TempDir dir;
    testsupport::MessageBoxCapture boxes;
    // A fixed seed makes every size produce the same bytes on every run, so a failing size can be
    // repeated.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    for (const Format& format : Formats) {
        // The size steps by 1 + size/16: one at a time up to 16, then wider steps, for example
        // from 160 to 171, staying below 1100.
        for (size_t size = 0; size < 1100; size += 1 + size / 16) {
            SCOPED_TRACE(std::string(format.ending) + " of " + std::to_string(size) + " bytes");
            Bytes bytes(size);
            for (uint8_t& b : bytes)
                b = static_cast<uint8_t>(byte(random));
            // The magic number is copied over the first bytes. Sizes shorter than the magic get
            // only its start; for example, a 2-byte FLAC file holds "fL".
            std::copy_n(format.magic.begin(), std::min(size, format.magic.size()), bytes.begin());
            ExpectHandled(Analyse(dir.Write(std::string("r") + format.ending, bytes)), format);
        }
    }
}

} // namespace
