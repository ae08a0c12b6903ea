/*
 * Builds Monkey's Audio files byte by byte in its two header layouts, writes them to a temporary
 * folder and checks the texts that Analyse puts into the analysis record. NewLayout and OldLayout
 * turn one ApeHeader into bytes, and Concat places tags before or after a stream. Most tests
 * compare Codec, AdditionalInfo, Length, SamplingRate, Channels, Bitrate and the tags against
 * values worked out by hand. A non-valid file must give Result 1, a LastError naming the file, and
 * exactly one captured message box. The foreign-byte tests pass sample files and seeded random
 * bytes through ExpectHandled, which accepts either outcome but rejects negative, infinite or NaN
 * figures.
 */
#include "control/analysis/AnalysisDriver.h"
#include "platform/CodePage.h"
#include "tests/control/AnalyseForTest.h"
#include "tests/control/TagTestBytes.h"
#include "tests/control/parsers/TrailingTagBytes.h"
#include "tests/support/TestSupport.h"

#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <unistd.h>

using testsupport::Bytes;
using testsupport::PutLE;
using testsupport::U8;

namespace {

// The flags that the error box of every non-valid APE file must carry, as compared in
// NonValidFilesAreReported.
constexpr unsigned BoxFlags = platform::MB_OK | platform::MB_ICONEXCLAMATION;

// Header fields of both layouts; each builder writes the ones its layout holds.
struct ApeHeader {
    std::string id = "MAC ";
    // The expected codec texts show the version divided by 1000 and cut, not rounded, to two
    // decimals: 3990 gives 3.99, 3979 gives 3.97 and 150 gives 0.15.
    uint16_t version = 3990;
    // The level word is read in thousands: 1000 and 1999 read as fast, 2000 as normal, 3000 as
    // high, 4000 as extra-high, and 5000 and 5999 as insane, while 0, 999, 6000 and 65535 leave
    // the level word empty.
    uint16_t level = 2000;
    // Old headers have no bits-per-sample field, so the sample width comes from these flags. Flags
    // 8 give 24 bit, and flags 1 and flags 9 both give 8 bit, so the 8-bit value wins when both
    // are set. Flags 0 and 0x16 give 16 bit.
    uint16_t formatFlags = 0;
    // The defaults make the worked example. 44 full frames of 294,912 blocks plus a final frame of
    // 253,872 give 13,230,000 blocks, which at 44,100 Hz last exactly 300 seconds.
    uint32_t blocksPerFrame = 294912;
    uint32_t finalFrameBlocks = 253872;
    uint32_t totalFrames = 45;
    uint16_t bitsPerSample = 16;
    uint16_t channels = 2;
    uint32_t sampleRate = 44100;
};

// Descriptor (52 bytes, mostly irrelevant here) and header, padded to the given size.
Bytes NewLayout(const ApeHeader& h, size_t size = 200) {
    Bytes out;
    testsupport::PutText(out, h.id);
    PutLE(out, h.version, 2);
    // The descriptor holds the identifier, the version, two zero bytes, then the descriptor length
    // 52 and the header length 24. DescriptorVersionsReadTheHeaderAtOffset52 overwrites these
    // lengths, and the parser still reads the header correctly.
    PutLE(out, 0, 2);
    PutLE(out, 52, 4); // descriptor length
    PutLE(out, 24, 4); // header length
    // Filler up to the end of the 52-byte descriptor, so the header always starts at offset 52.
    out.resize(52, 0x5A);
    // The 24-byte header holds level 2 bytes, flags 2, blocks per frame 4, final frame blocks 4,
    // total frames 4, bits 2, channels 2 and sample rate 4, and ends at offset 76.
    PutLE(out, h.level, 2);
    PutLE(out, h.formatFlags, 2);
    PutLE(out, h.blocksPerFrame, 4);
    PutLE(out, h.finalFrameBlocks, 4);
    PutLE(out, h.totalFrames, 4);
    PutLE(out, h.bitsPerSample, 2);
    PutLE(out, h.channels, 2);
    PutLE(out, h.sampleRate, 4);
    // Pads with zeros up to the requested size but never cuts. The default of 200 keeps a file
    // above the 81 bytes the analysis needs.
    out.resize(std::max(size, out.size()), 0);
    return out;
}

// The header of versions before the descriptor: straight on from the version.
Bytes OldLayout(const ApeHeader& h, size_t size = 200) {
    // 32 bytes follow on from the version, with neither a blocks-per-frame nor a bits-per-sample
    // field. The parser therefore has to derive both from the version, the level and the flags.
    Bytes out;
    testsupport::PutText(out, h.id);
    PutLE(out, h.version, 2);
    PutLE(out, h.level, 2);
    PutLE(out, h.formatFlags, 2);
    PutLE(out, h.channels, 2);
    PutLE(out, h.sampleRate, 4);
    PutLE(out, 44, 4); // header length
    PutLE(out, 0, 4);  // terminating length
    PutLE(out, h.totalFrames, 4);
    PutLE(out, h.finalFrameBlocks, 4);
    out.resize(std::max(size, out.size()), 0);
    return out;
}

// Takes the first part by value so that the copy can be grown and returned without touching the
// caller's bytes.
Bytes Concat(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

using controltest::Analyse;

// Each test gets its own temporary folder and a capture of the message boxes the analysis would
// show. The boxes can then be counted and inspected instead of appearing on screen.
class ParseAPETest : public ::testing::Test {
  protected:
    testsupport::TempDir dir;
    testsupport::MessageBoxCapture boxes;
};

TEST_F(ParseAPETest, WorkedExampleOfFiveMinutesAtNormalCompression) {
    std::string path = dir.Write("a.ape", NewLayout({}));
    // The 200-byte file is grown with truncate to 25,000,000 bytes, which read as zeros. Only the
    // size feeds the bitrate: 200,000,000 bits over 300 seconds are 666,666 bit/s, shown as 666
    // kbps. The file size text is 25,000,000 / 1,048,576 = 23.84 Mb.
    ASSERT_EQ(0, truncate(path.c_str(), 25000000));
    auto record = Analyse(path);
    EXPECT_EQ(0, record.Result);
    EXPECT_EQ("", U8(record.LastError));
    EXPECT_EQ("23.84 Mb ( 25,000,000 bytes )", U8(record.FileSize));
    EXPECT_EQ(u"Monkey\u2019s Audio ver 3.99", record.Codec);
    EXPECT_EQ("16 bit/sample (normal compression)", U8(record.AdditionalInfo));
    EXPECT_EQ("00:05:00.000", U8(record.Length));
    EXPECT_EQ("44100 Hz", U8(record.SamplingRate));
    EXPECT_EQ("2 channels", U8(record.Channels));
    EXPECT_EQ("666 kbps", U8(record.Bitrate));
    EXPECT_EQ("", U8(record.Title));
    EXPECT_TRUE(boxes.shown().empty());
}

struct OldHeaderCase {
    uint16_t version;
    uint16_t level;
    uint16_t formatFlags;
    const char* codec;
    const char* info;
    const char* length;
};

// Two frames with an empty final frame: the length is one frame, 294,912, 73,728 or 9,216 blocks.
TEST_F(ParseAPETest, OldHeadersDeriveFrameSizeAndSampleWidth) {
    // The expected lengths show how the frame size is derived. From 3950 on it is 294,912 blocks
    // (6.687 s at 44,100 Hz). From 3900 on, and for 3800 at extra-high level, it is 73,728 blocks
    // (1.672 s). Otherwise, as for 3850 at high level, 3790 and 150, it is 9,216 blocks (0.209 s).
    const OldHeaderCase cases[] = {
        {3970, 1000, 0, "3.97", "16 bit/sample (fast compression)", "00:00:06.687"},
        {3950, 2000, 0, "3.95", "16 bit/sample (normal compression)", "00:00:06.687"},
        {3920, 1000, 8, "3.92", "24 bit/sample (fast compression)", "00:00:01.672"},
        {3900, 5000, 1, "3.90", "8 bit/sample (insane compression)", "00:00:01.672"},
        {3850, 4000, 9, "3.85", "8 bit/sample (extra-high compression)", "00:00:01.672"},
        {3850, 3000, 0, "3.85", "16 bit/sample (high compression)", "00:00:00.209"},
        {3800, 4000, 0, "3.80", "16 bit/sample (extra-high compression)", "00:00:01.672"},
        {3790, 4000, 0, "3.79", "16 bit/sample (extra-high compression)", "00:00:00.209"},
        {3979, 0, 0x16, "3.97", "16 bit/sample ( compression)", "00:00:06.687"},
        {150, 1000, 0, "0.15", "16 bit/sample (fast compression)", "00:00:00.209"},
    };
    for (const OldHeaderCase& c : cases) {
        SCOPED_TRACE(c.version);
        ApeHeader header;
        header.version = c.version;
        header.level = c.level;
        header.formatFlags = c.formatFlags;
        // Two frames with an empty final frame make the length exactly (2 − 1) × blocks per frame,
        // so each case shows only the derived frame size.
        header.totalFrames = 2;
        header.finalFrameBlocks = 0;
        auto record = Analyse(dir.Write("old.ape", OldLayout(header)));
        EXPECT_EQ(0, record.Result);
        EXPECT_EQ("Monkey\u2019s Audio ver " + std::string(c.codec), U8(record.Codec));
        EXPECT_EQ(c.info, U8(record.AdditionalInfo));
        EXPECT_EQ(c.length, U8(record.Length));
        EXPECT_EQ("2 channels", U8(record.Channels));
        EXPECT_EQ("44100 Hz", U8(record.SamplingRate));
    }
}

TEST_F(ParseAPETest, CompressionLevelTexts) {
    // Values on both sides of each range edge. 999 and 6000 fall outside any level; 1999 and 5999
    // still count as fast and insane.
    const std::pair<uint16_t, const char*> cases[] = {
        {0, ""},          {999, ""},      {1000, "fast"},       {1999, "fast"},
        {2000, "normal"}, {3000, "high"}, {4000, "extra-high"}, {5000, "insane"},
        {5999, "insane"}, {6000, ""},     {65535, ""},
    };
    for (const auto& [level, text] : cases) {
        SCOPED_TRACE(level);
        ApeHeader header;
        header.level = level;
        // The new layout takes its sample width from bitsPerSample, so only the level word changes
        // the text.
        auto record = Analyse(dir.Write("level.ape", NewLayout(header)));
        EXPECT_EQ("16 bit/sample (" + std::string(text) + " compression)",
                  U8(record.AdditionalInfo));
    }
}

// From version 3980 on, the header sits behind the descriptor, whatever lies at offset 6.
TEST_F(ParseAPETest, DescriptorVersionsReadTheHeaderAtOffset52) {
    ApeHeader header;
    header.version = 3980;
    header.totalFrames = 1;
    header.finalFrameBlocks = 48000;
    header.sampleRate = 48000;
    header.bitsPerSample = 24;
    header.channels = 6;
    // With 1000 bytes the bitrate is easy to check: 8,000 bits over the 1 second of 48,000 blocks
    // at 48,000 Hz are 8 kbps.
    Bytes bytes = NewLayout(header, 1000);
    // Overwrites the version's padding and both descriptor length fields. Only the fixed offset
    // can then lead the parser to the header.
    for (size_t i = 6; i < 52; ++i)
        bytes[i] = 0x11;
    auto record = Analyse(dir.Write("new.ape", bytes));
    EXPECT_EQ(0, record.Result);
    EXPECT_EQ("Monkey\u2019s Audio ver 3.98", U8(record.Codec));
    EXPECT_EQ("24 bit/sample (normal compression)", U8(record.AdditionalInfo));
    EXPECT_EQ("00:00:01.000", U8(record.Length));
    EXPECT_EQ("48000 Hz", U8(record.SamplingRate));
    EXPECT_EQ("6 channels", U8(record.Channels));
    EXPECT_EQ("8 kbps", U8(record.Bitrate));
}

// Counts whose 32-bit product or printed form would wrap are taken at their full value.
TEST_F(ParseAPETest, BlockCountsAndRatesDoNotWrap) {
    ApeHeader wide;
    // 65,537 frames with an empty final frame leave 65,536 × 65,536 = 2^32 blocks, which would be
    // 0 in 32 bits. At 65,536 Hz they last 65,536 s, that is 18:12:16, and 1,600 bits over that
    // time round down to 0 kbps.
    wide.totalFrames = 65537;
    wide.blocksPerFrame = 65536;
    wide.finalFrameBlocks = 0;
    wide.sampleRate = 65536;
    auto product = Analyse(dir.Write("wide.ape", NewLayout(wide)));
    EXPECT_EQ(0, product.Result);
    EXPECT_EQ("18:12:16.000", U8(product.Length));
    EXPECT_EQ("0 kbps", U8(product.Bitrate));

    ApeHeader fast;
    fast.totalFrames = 1;
    fast.finalFrameBlocks = 1;
    fast.sampleRate = 1536000;
    std::string path = dir.Write("fast.ape", NewLayout(fast));
    // A sparse 2^32-byte file with one block at 1,536,000 Hz. The length prints as zero, while
    // 2^35 bits × 1,536,000 per second give 52,776,558,133,248 kbps, a figure far beyond 32 bits.
    ASSERT_EQ(0, truncate(path.c_str(), off_t{1} << 32));
    auto rate = Analyse(path);
    EXPECT_EQ(0, rate.Result);
    EXPECT_EQ("1536000 Hz", U8(rate.SamplingRate));
    EXPECT_EQ("00:00:00.000", U8(rate.Length));
    EXPECT_EQ("52776558133248 kbps", U8(rate.Bitrate));

    ApeHeader largest;
    // Every count at its maximum gives about 1.8 × 10^19 blocks. At 1,536,000 Hz that is more
    // hours than the hour field can hold, so it shows 2,147,483,647.
    largest.totalFrames = 0xFFFFFFFF;
    largest.blocksPerFrame = 0xFFFFFFFF;
    largest.finalFrameBlocks = 0xFFFFFFFF;
    largest.sampleRate = 1536000;
    auto extreme = Analyse(dir.Write("largest.ape", NewLayout(largest)));
    EXPECT_EQ(0, extreme.Result);
    EXPECT_EQ("2147483647:00:00.000", U8(extreme.Length)); // as long as a Length can be
}

struct NonValidCase {
    const char* what;
    Bytes content;
    const char16_t* codec;
};

TEST_F(ParseAPETest, NonValidFilesAreReported) {
    // Starts from the default header and applies one change, so each case names only the field
    // that makes the file non-valid.
    auto with = [](auto change) {
        ApeHeader header;
        change(header);
        return header;
    };
    const ApeHeader valid;
    // NewLayout with size 80 yields exactly 80 bytes, one fewer than the 81 that
    // ShortFilesAreAnalysedWithoutTags accepts.
    const Bytes valid80 = NewLayout(valid, 80);
    // The codec shows the version once the identifier has matched and the header has been read.
    // For an empty file, a file that is too short or one with another identifier, it stays at
    // "(APE)". A rate of 1,536,001 Hz is one above the rate accepted in
    // BlockCountsAndRatesDoNotWrap.
    const NonValidCase cases[] = {
        {"empty", {}, u"Monkey\u2019s Audio (APE)"},
        {"80 bytes are too short", Bytes(valid80.begin(), valid80.begin() + 80),
         u"Monkey\u2019s Audio (APE)"},
        {"another identifier", NewLayout(with([](ApeHeader& h) { h.id = "mac "; })),
         u"Monkey\u2019s Audio (APE)"},
        {"no frames", NewLayout(with([](ApeHeader& h) { h.totalFrames = 0; })),
         u"Monkey\u2019s Audio ver 3.99"},
        {"no frames, old header", OldLayout(with([](ApeHeader& h) {
             h.version = 3970;
             h.totalFrames = 0;
         })),
         u"Monkey\u2019s Audio ver 3.97"},
        {"one empty frame", NewLayout(with([](ApeHeader& h) {
             h.totalFrames = 1;
             h.finalFrameBlocks = 0;
         })),
         u"Monkey\u2019s Audio ver 3.99"},
        {"empty frames", NewLayout(with([](ApeHeader& h) {
             h.blocksPerFrame = 0;
             h.finalFrameBlocks = 0;
         })),
         u"Monkey\u2019s Audio ver 3.99"},
        {"no sample rate", NewLayout(with([](ApeHeader& h) { h.sampleRate = 0; })),
         u"Monkey\u2019s Audio ver 3.99"},
        {"no channels", OldLayout(with([](ApeHeader& h) {
             h.version = 3960;
             h.channels = 0;
         })),
         u"Monkey\u2019s Audio ver 3.96"},
        {"a rate beyond any stream", NewLayout(with([](ApeHeader& h) { h.sampleRate = 1536001; })),
         u"Monkey\u2019s Audio ver 3.99"},
        {"more channels than any stream", OldLayout(with([](ApeHeader& h) {
             h.version = 3960;
             h.channels = 33;
         })),
         u"Monkey\u2019s Audio ver 3.96"},
        {"no bits per sample", NewLayout(with([](ApeHeader& h) {
             h.version = 4000;
             h.bitsPerSample = 0;
         })),
         u"Monkey\u2019s Audio ver 4.00"},
    };
    for (const NonValidCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh capture for each case, so the count of one box checks this file alone and not
        // the fixture's running total.
        testsupport::MessageBoxCapture capture;
        auto record = Analyse(dir.Write("bad.ape", c.content));
        EXPECT_EQ(1, record.Result);
        EXPECT_EQ("bad.ape is non-valid APE file!", U8(record.LastError));
        EXPECT_EQ(c.codec, record.Codec);
        EXPECT_EQ("", U8(record.Length));
        EXPECT_EQ("", U8(record.Bitrate));
        ASSERT_EQ(1u, capture.shown().size());
        EXPECT_EQ(u"Error!", capture.shown()[0].caption);
        EXPECT_EQ(record.LastError, capture.shown()[0].text);
        EXPECT_EQ(BoxFlags, capture.shown()[0].flags);
    }
}

TEST_F(ParseAPETest, TagIsReadBeforeTheStreamIsLookedAt) {
    const Bytes tag =
        testsupport::ApeTag({{"TITLE", "Song"}, {"Artist", "Band"}, {"Year", "2004"}});
    auto good = Analyse(dir.Write("good.ape", Concat(NewLayout({}, 5000), tag)));
    EXPECT_EQ(0, good.Result);
    EXPECT_EQ("Song", U8(good.Title));
    EXPECT_EQ("Band", U8(good.Artist));
    EXPECT_EQ("2004", U8(good.Year));
    EXPECT_EQ("00:05:00.000", U8(good.Length));

    // The same tag behind a stream that is rejected for its sample rate of 0. Title and artist are
    // still filled, because the tag is read before the stream check fails.
    ApeHeader broken;
    broken.sampleRate = 0;
    auto bad = Analyse(dir.Write("bad.ape", Concat(NewLayout(broken, 5000), tag)));
    EXPECT_EQ(1, bad.Result);
    EXPECT_EQ("Song", U8(bad.Title));
    EXPECT_EQ("Band", U8(bad.Artist));
}

// An ID3v2 tag in front of the stream is skipped before the identifier; its fields show when
// the file has no APE tag.
TEST_F(ParseAPETest, ID3v2TagInFrontIsSkipped) {
    // A version 3 ID3v2 tag holding a title frame and 3,000 zero bytes, so the APE identifier
    // starts well past offset 0.
    const Bytes id3 = tagtest::ID3v2Tag(
        3,
        tagtest::Cat({tagtest::TextFrame("TIT2", 0, tagtest::Text("In front")), Bytes(3000, 0)}));
    const Bytes ape = testsupport::ApeTag({{"TITLE", "From APE"}});
    ApeHeader old;
    old.version = 3950;
    struct Case {
        const char* what;
        Bytes file;
        const char* codec;
        const char* title;
    } cases[] = {
        {"new layout", Concat(id3, NewLayout({}, 5000)), "3.99", "In front"},
        {"old layout", Concat(id3, OldLayout(old, 5000)), "3.95", "In front"},
        {"two tags", Concat(Concat(id3, id3), NewLayout({}, 5000)), "3.99", "In front"},
        {"APE tag wins", Concat(Concat(id3, NewLayout({}, 5000)), ape), "3.99", "From APE"},
    };
    // Two ID3v2 tags in a row are skipped one after the other. An APE tag behind the stream
    // replaces the title taken from the front tag.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto record = Analyse(dir.Write("i.ape", c.file));
        EXPECT_EQ(0, record.Result) << U8(record.LastError);
        EXPECT_EQ("Monkey\u2019s Audio ver " + std::string(c.codec), U8(record.Codec));
        EXPECT_EQ("00:05:00.000", U8(record.Length));
        EXPECT_EQ(c.title, U8(record.Title));
    }
    // Only zeros follow the ID3v2 tag, so the stream is non-valid, yet the title read from the
    // front tag stays in the record.
    auto noStream = Analyse(dir.Write("n.ape", Concat(id3, Bytes(500, 0))));
    EXPECT_EQ(1, noStream.Result);
    EXPECT_EQ("In front", U8(noStream.Title));
}

// Too short for the tag reader's look at the last 128 or 1152 bytes: no tag, and no abort.
TEST_F(ParseAPETest, ShortFilesAreAnalysedWithoutTags) {
    // 81 bytes is the smallest size accepted. Sizes up to 128 cannot hold the 128-byte window at
    // the end, and 500 cannot hold the 1,152-byte one.
    for (size_t size : {81, 100, 127, 128, 500}) {
        SCOPED_TRACE(size);
        auto record = Analyse(dir.Write("short.ape", NewLayout({}, size)));
        EXPECT_EQ(0, record.Result);
        EXPECT_EQ("00:05:00.000", U8(record.Length));
        EXPECT_EQ("", U8(record.Title));
    }
    // Only the identifier, too short to reach the version, so the codec keeps the generic text.
    auto tiny = Analyse(dir.Write("tiny.ape", Bytes{'M', 'A', 'C', ' '}));
    EXPECT_EQ(1, tiny.Result);
    EXPECT_EQ(u"Monkey\u2019s Audio (APE)", tiny.Codec);
}

struct PeerRow {
    const char* file;
    int result;
    const char* codec;
    const char* info;
    const char* length;
    const char* rate;
    const char* channels;
    const char* bitrate;
};

// Expected texts worked out from each file's bytes. longloop.ape holds garbage in its header
// fields (2,734,688,001 Hz, 50,688 channels), which make it non-valid; zerodiv.ape gives a
// sample rate of 0; the ID3v2 tag in front of mac-399-id3v2.ape is skipped.
TEST(ParseAPEPeerSamples, EveryFileIsAnalysedAsItsBytesSay) {
    const std::string folder = SONO_PEER_SAMPLES "/";
    SKIP_WITHOUT_PEER_SAMPLES();
    const PeerRow rows[] = {
        {"mac-399.ape", 0, "3.99", "16 bit/sample (high compression)", "00:00:03.550", "44100 Hz",
         "2 channels", "192 kbps"},
        {"mac-399-tagged.ape", 0, "3.99", "16 bit/sample (high compression)", "00:00:03.550",
         "44100 Hz", "2 channels", "206 kbps"},
        {"mac-396.ape", 0, "3.96", "16 bit/sample (normal compression)", "00:00:03.685", "44100 Hz",
         "2 channels", "0 kbps"},
        {"mac-390-hdr.ape", 0, "3.90", "16 bit/sample (extra-high compression)", "00:00:15.630",
         "44100 Hz", "2 channels", "0 kbps"},
        {"longloop.ape", 1, "3.99", "", "", "", "", ""},
        {"zerodiv.ape", 1, "0.15", "", "", "", "", ""},
        {"mac-399-id3v2.ape", 0, "3.99", "16 bit/sample (high compression)", "00:00:03.550",
         "44100 Hz", "2 channels", "200 kbps"},
    };
    // One capture for the whole loop; the boxes shown for the two rejected files are not counted
    // here.
    testsupport::MessageBoxCapture boxes;
    for (const PeerRow& row : rows) {
        SCOPED_TRACE(row.file);
        auto record = Analyse(folder + row.file);
        EXPECT_EQ(row.result, record.Result);
        EXPECT_EQ(row.codec ? "Monkey\u2019s Audio ver " + std::string(row.codec)
                            : "Monkey\u2019s Audio (APE)",
                  U8(record.Codec));
        EXPECT_EQ(row.info, U8(record.AdditionalInfo));
        EXPECT_EQ(row.length, U8(record.Length));
        EXPECT_EQ(row.rate, U8(record.SamplingRate));
        EXPECT_EQ(row.channels, U8(record.Channels));
        EXPECT_EQ(row.bitrate, U8(record.Bitrate));
        // The error text names only the file name, without the folder.
        EXPECT_EQ(row.result ? std::string(row.file) + " is non-valid APE file!" : "",
                  U8(record.LastError));
    }
}

// Whatever the bytes: accepted or rejected with a message, and no stream text holds a negative
// figure, "inf" or "nan".
void ExpectHandled(const control::AnalysisRecord& record) {
    // Result must be exactly 0 or 1, and LastError must be non-empty exactly when the file was
    // rejected.
    EXPECT_TRUE(record.Result == 0 || record.Result == 1) << record.Result;
    EXPECT_EQ(record.Result == 1, !record.LastError.empty());
    // rfind at position 0 returns 0 only when the codec starts with the prefix, so a version text
    // and the generic "(APE)" text both pass.
    EXPECT_EQ(0u, record.Codec.rfind(u"Monkey\u2019s Audio ", 0)) << U8(record.Codec);
    for (const std::u16string* field : {&record.Channels, &record.AdditionalInfo,
                                        &record.SamplingRate, &record.Length, &record.Bitrate}) {
        const std::string text = U8(*field);
        // Visits every '-' and fails when a digit follows it. This catches negative numbers, while
        // a dash before a letter or at the end of the text passes.
        for (size_t at = text.find('-'); at != std::string::npos; at = text.find('-', at + 1))
            EXPECT_FALSE(at + 1 < text.size() &&
                         std::isdigit(static_cast<unsigned char>(text[at + 1])))
                << text;
        EXPECT_EQ(std::string::npos, text.find("inf")) << text;
        EXPECT_EQ(std::string::npos, text.find("nan")) << text;
    }
}

TEST(ParseAPEForeignBytes, EverySampleFileAsMonkeysAudio) {
    SKIP_WITHOUT_PEER_SAMPLES();
    testsupport::TempDir dir;
    testsupport::MessageBoxCapture boxes;
    for (const auto& entry : std::filesystem::directory_iterator(SONO_PEER_SAMPLES)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        // Each sample, whatever its format, is linked under a name ending in .ape inside the
        // temporary folder. The sample itself is left untouched, and ExpectHandled then requires a
        // Monkey's Audio codec text.
        const std::string link = dir.path() + "/" + name + ".ape";
        std::filesystem::create_symlink(entry.path(), link);
        ExpectHandled(Analyse(link));
    }
}

// Random headers of both layouts behind the identifier, around the 80-byte limit and beyond.
TEST(ParseAPEForeignBytes, RandomBytesBehindTheIdentifier) {
    testsupport::TempDir dir;
    testsupport::MessageBoxCapture boxes;
    // A fixed seed keeps every run on the same bytes, so a failing size and version can be
    // repeated.
    std::mt19937 random(3990);
    std::uniform_int_distribution<int> byte(0, 255);
    // The step is 1 + size / 16: single steps up to 16, then 2, 3 and so on. Small sizes are
    // covered densely and large ones sparsely, up to 1,299 bytes.
    for (size_t size = 0; size < 1300; size += 1 + size / 16) {
        // 3950 takes the old header path and 3990 the descriptor path; 0 leaves the two random
        // version bytes in place.
        for (uint16_t version : {uint16_t{3950}, uint16_t{3990}, uint16_t{0}}) {
            SCOPED_TRACE(std::to_string(size) + " bytes, version " + std::to_string(version));
            Bytes bytes(size);
            for (uint8_t& b : bytes)
                b = static_cast<uint8_t>(byte(random));
            // Copies as much of the identifier as fits, so files shorter than 4 bytes hold a
            // partial identifier.
            std::copy_n("MAC ", std::min<size_t>(size, 4), bytes.begin());
            if (size >= 6 && version != 0) {
                // The version is stored little-endian, with the low byte at offset 4.
                bytes[4] = static_cast<uint8_t>(version);
                bytes[5] = static_cast<uint8_t>(version >> 8);
            }
            ExpectHandled(Analyse(dir.Write("r.ape", bytes)));
        }
    }
}

} // namespace
