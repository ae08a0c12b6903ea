/*
 * Checks how the WavPack parser turns a block header, its sub-blocks and trailing tags into the
 * texts of an analysis record, and what it reports for bad input. Synthetic files are built from a
 * 32-byte header made by BuildBlockHeader. WithSampleRate and the DSD lambda append metadata
 * sub-blocks. Placed sets a header at any offset of a zero-filled run, and WriteSparse extends a
 * file to a large size without writing the rest. Each test calls Analyse on a written path and
 * compares the record's text fields. A MessageBoxCapture confirms whether an error box was shown.
 * Later tests compare against fixture files, peer sample files and random bytes, and only require
 * that no stream text holds a negative number, "inf" or "nan".
 */
#include "control/analysis/AnalysisDriver.h"
#include "platform/CodePage.h"
#include "tests/control/AnalyseForTest.h"
#include "tests/control/parsers/TrailingTagBytes.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <unistd.h>

using testsupport::Bytes;
using testsupport::U8;

namespace {

// The low two flag bits hold the sample width: 0 through 3 show as 8, 16, 24 and 32 bit/sample in
// the tests below.
constexpr uint32_t Bits8 = 0, Bits16 = 1, Bits24 = 2, Bits32 = 3;
constexpr uint32_t Mono = 1u << 2;
constexpr uint32_t Hybrid = 1u << 3;
constexpr uint32_t Joint = 1u << 4;
// The rate table index sits at bit 23. The test that sets bits 27 to 31 shows that only four bits
// are read, so indexes run from 0 to 15. Index 15 means the rate is stored in a sub-block.
constexpr uint32_t RateIndex(uint32_t index) {
    return index << 23;
}
constexpr uint32_t Rate44100 = RateIndex(9);

// The flags that every error box in these tests is expected to carry.
constexpr unsigned BoxFlags = platform::MB_OK | platform::MB_ICONEXCLAMATION;
// The image search limit: the identifier must start before this offset.
constexpr uint64_t Mebibyte = 1048576;

// The defaults form the worked example: 13,230,000 samples at index 9 (44,100 Hz) is 300 seconds,
// or five minutes of 16-bit joint stereo.
struct BlockHeader {
    std::string id = "wvpk";
    uint16_t version = 0x410;
    uint32_t totalSamples = 13230000;
    uint32_t flags = Bits16 | Joint | Rate44100;
};

// The fields are little-endian, and the header is 32 bytes: 4 + 4 + 2 + 2 + 4 + 4 + 4 + 4 + 4. The
// version prints its high byte and its low byte in decimal, so 0x410 shows as "4.16" and 0x0A05 as
// "10.05".
Bytes BuildBlockHeader(const BlockHeader& h) {
    Bytes out;
    testsupport::PutText(out, h.id);
    testsupport::PutLE(out, 0x1000, 4); // block size
    testsupport::PutLE(out, h.version, 2);
    testsupport::PutLE(out, 0, 2); // track and index number
    testsupport::PutLE(out, h.totalSamples, 4);
    testsupport::PutLE(out, 0, 4);    // block index
    testsupport::PutLE(out, 4410, 4); // samples in this block
    testsupport::PutLE(out, h.flags, 4);
    testsupport::PutLE(out, 0xDEADBEEF, 4); // checksum
    return out;
}

// Metadata sub-blocks after the header: one the parser passes over, then the sample rate in
// four bytes (or three, with the odd-size flag and a padding byte).
Bytes WithSampleRate(const Bytes& header, uint32_t rate, bool oddSize = false) {
    Bytes out = header;
    // The second byte of a sub-block counts two-byte words, so 0x02 spans the four bytes that
    // follow.
    out.insert(out.end(), {0x21, 0x02, 'R', 'I', 'F', 'F'});
    // 0x67 is the rate id 0x27 with the 0x40 odd-size bit set. Rate 1000 is written as E8 03 00
    // 00. With odd size the last byte is overwritten and only E8 03 00 is read, which is still
    // 1000.
    out.insert(out.end(), {static_cast<uint8_t>(oddSize ? 0x67 : 0x27), 0x02});
    testsupport::PutLE(out, rate, 4);
    if (oddSize)
        out.back() = 0xEE; // padding, not part of the rate
    return out;
}

// The bytes placed at an offset of an otherwise zero-filled run of the given size.
Bytes Placed(const Bytes& bytes, uint64_t offset, uint64_t size) {
    // The copy is clipped to size - offset, so a header placed near the end is cut short.
    // Placed(header, 100, 131) keeps 31 of its 32 bytes. The offset must not exceed the size.
    Bytes out(size, 0);
    std::copy(bytes.begin(), bytes.begin() + std::min<uint64_t>(bytes.size(), size - offset),
              out.begin() + static_cast<std::ptrdiff_t>(offset));
    return out;
}

// The first argument is taken by value, so the caller's bytes are left as they were.
Bytes Concat(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

using controltest::Analyse;

class ParseWavPackTest : public ::testing::Test {
  protected:
    // A file of the given size that begins with the bytes; the rest is a hole.
    std::string WriteSparse(const std::string& name, const Bytes& start, uint64_t size) {
        std::string path = dir.Write(name, start);
        EXPECT_EQ(0, truncate(path.c_str(), static_cast<off_t>(size)));
        return path;
    }

    testsupport::TempDir dir;
    // Records every message box shown while the fixture lives. Most tests expect it to stay empty.
    testsupport::MessageBoxCapture boxes;
};

TEST_F(ParseWavPackTest, WorkedExampleOfFiveMinutesOfLosslessJointStereo) {
    auto record = Analyse(WriteSparse("a.wv", BuildBlockHeader({}), 20000000));
    EXPECT_EQ(0, record.Result);
    EXPECT_EQ("", U8(record.LastError));
    EXPECT_EQ("a.wv", U8(record.FileName));
    // 20,000,000 / 1,048,576 = 19.07. The size shows in mebibytes to two places, followed by the
    // exact byte count with thousands separators.
    EXPECT_EQ("19.07 Mb ( 20,000,000 bytes )", U8(record.FileSize));
    EXPECT_EQ("WavPack ver 4.16", U8(record.Codec));
    EXPECT_EQ("2 ch (joint stereo)", U8(record.Channels));
    EXPECT_EQ("16 bit/sample (lossless mode)", U8(record.AdditionalInfo));
    EXPECT_EQ("44100 Hz", U8(record.SamplingRate));
    EXPECT_EQ("00:05:00.000", U8(record.Length));
    // The bitrate is file bits over length, in kbps and truncated: 160,000,000 bits / 300 s =
    // 533,333 bps, which shows as 533.
    EXPECT_EQ("533 kbps", U8(record.Bitrate));
    for (auto* field : {&record.Title, &record.Artist, &record.Album, &record.Genre, &record.Year,
                        &record.Comment, &record.TrackNum})
        EXPECT_EQ("", U8(*field));
    EXPECT_TRUE(boxes.shown().empty());
}

struct HeaderCase {
    const char* what;
    BlockHeader header;
    uint64_t fileSize;
    const char* codec;
    const char* channels;
    const char* info;
    const char* rate;
    const char* length;
    const char* bitrate;
};

TEST_F(ParseWavPackTest, HeaderFieldsBecomeTheStreamTexts) {
    // Every bitrate below truncates. For the hybrid case, 800,000,000 bits / 90,061.5 s is 8,882
    // bps, which shows as 8. Hours are not wrapped at a day: 90,061.5 s shows as 25:01:01.500.
    const HeaderCase cases[] = {
        {"mono wins over the joint-stereo bit",
         {"wvpk", 0x403, 441000, Bits16 | Mono | Joint | Rate44100},
         1000000,
         "WavPack ver 4.03",
         "1 ch (mono)",
         "16 bit/sample (lossless mode)",
         "44100 Hz",
         "00:00:10.000",
         "800 kbps"},
        {"true stereo, 8 bits",
         {"wvpk", 0x410, 48000, Bits8 | RateIndex(10)},
         6000,
         "WavPack ver 4.16",
         "2 ch (true stereo)",
         "8 bit/sample (lossless mode)",
         "48000 Hz",
         "00:00:01.000",
         "48 kbps"},
        {"32 bits, hybrid, hours past a day",
         {"wvpk", 0x407, 540369000, Bits32 | Hybrid | RateIndex(0)},
         100000000,
         "WavPack ver 4.07",
         "2 ch (true stereo)",
         "32 bit/sample (hybrid mode)",
         "6000 Hz",
         "25:01:01.500",
         "8 kbps"},
        {"24 bits, two-digit version parts",
         {"wvpk", 0x0A05, 11025, Bits24 | RateIndex(3)},
         1000,
         "WavPack ver 10.05",
         "2 ch (true stereo)",
         "24 bit/sample (lossless mode)",
         "11025 Hz",
         "00:00:01.000",
         "8 kbps"},
        {"no samples: zero length, no bitrate",
         {"wvpk", 0x410, 0, Bits16 | Rate44100},
         1000,
         "WavPack ver 4.16",
         "2 ch (true stereo)",
         "16 bit/sample (lossless mode)",
         "44100 Hz",
         "00:00:00.000",
         ""},
        {"unknown sample count",
         {"wvpk", 0x410, 0xFFFFFFFF, Bits16 | Rate44100},
         1000,
         "WavPack ver 4.16",
         "2 ch (true stereo)",
         "16 bit/sample (lossless mode)",
         "44100 Hz",
         "",
         ""},
        {"the largest known sample count",
         {"wvpk", 0x410, 0xFFFFFFFE, Bits16 | RateIndex(14)},
         1000,
         "WavPack ver 4.16",
         "2 ch (true stereo)",
         "16 bit/sample (lossless mode)",
         "192000 Hz",
         "06:12:49.621",
         "0 kbps"},
        {"bits above the rate index are ignored",
         {"wvpk", 0x410, 44100, Bits16 | Rate44100 | 0xF8000000u},
         44100,
         "WavPack ver 4.16",
         "2 ch (true stereo)",
         "16 bit/sample (lossless mode)",
         "44100 Hz",
         "00:00:01.000",
         "352 kbps"},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto record = Analyse(WriteSparse("case.wv", BuildBlockHeader(c.header), c.fileSize));
        EXPECT_EQ(0, record.Result);
        EXPECT_EQ(c.codec, U8(record.Codec));
        EXPECT_EQ(c.channels, U8(record.Channels));
        EXPECT_EQ(c.info, U8(record.AdditionalInfo));
        EXPECT_EQ(c.rate, U8(record.SamplingRate));
        EXPECT_EQ(c.length, U8(record.Length));
        EXPECT_EQ(c.bitrate, U8(record.Bitrate));
    }
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(ParseWavPackTest, EverySampleRateIndexGivesItsRate) {
    const char* rates[15] = {"6000",  "8000",  "9600",  "11025", "12000", "16000", "22050", "24000",
                             "32000", "44100", "48000", "64000", "88200", "96000", "192000"};
    // Only the header is written, without WriteSparse, because just the rate text is checked.
    for (uint32_t index = 0; index < 15; ++index) {
        SCOPED_TRACE(index);
        BlockHeader header;
        header.flags = Bits16 | RateIndex(index);
        auto record = Analyse(dir.Write("rate.wv", BuildBlockHeader(header)));
        EXPECT_EQ(std::string(rates[index]) + " Hz", U8(record.SamplingRate));
    }
}

// Index 15: the rate is in a sub-block of the block, any rate a stream can have.
TEST_F(ParseWavPackTest, RateOutsideTheTableComesFromItsSubBlock) {
    BlockHeader header;
    header.totalSamples = 3000;
    // 3000 samples at the 1000 Hz carried in the sub-block is 3 s. 375,000 bytes × 8 / 3 s gives
    // exactly 1000 kbps.
    header.flags = Bits16 | RateIndex(15);
    for (bool oddSize : {false, true}) {
        SCOPED_TRACE(oddSize);
        auto record = Analyse(WriteSparse(
            "custom.wv", WithSampleRate(BuildBlockHeader(header), 1000, oddSize), 375000));
        EXPECT_EQ(0, record.Result) << U8(record.LastError);
        EXPECT_EQ("1000 Hz", U8(record.SamplingRate));
        EXPECT_EQ("00:00:03.000", U8(record.Length));
        EXPECT_EQ("1000 kbps", U8(record.Bitrate));
    }
}

// A duration of one sample at 192 kHz makes the whole-file figure exceed 32 bits many times.
// DSD (flag bit 31): the header's rate times 2 to the shift in the DSD sub-block counts bytes
// of eight 1-bit samples. A DSD flag without the sub-block reads as a PCM stream.
TEST_F(ParseWavPackTest, DsdStreamsShowTheirNativeRate) {
    constexpr uint32_t Dsd = 1u << 31;
    // The 0x0E sub-block is one word long and holds the shift and a pad byte. With index 12
    // (88,200) and shift 2, the byte rate is 88,200 × 4 = 352,800, so the native rate is 2,822,400
    // Hz and 3,528,000 samples last 10 s.
    auto dsd = [](uint8_t shift, uint32_t totalSamples) {
        BlockHeader h;
        h.flags = Dsd | Bits8 | RateIndex(12); // 88,200
        h.totalSamples = totalSamples;
        Bytes out = BuildBlockHeader(h);
        out.insert(out.end(), {0x21, 0x02, 'R', 'I', 'F', 'F', 0x0E, 0x01, shift, 0x00});
        return out;
    };
    struct Case {
        const char* what;
        Bytes header;
        const char* rate;
        const char* info;
        const char* length;
    } cases[] = {
        {"DSD64", dsd(2, 352800 * 10), "2822400 Hz", "1 bit/sample (DSD)", "00:00:10.000"},
        {"DSD128", dsd(3, 352800 * 10), "5644800 Hz", "1 bit/sample (DSD)", "00:00:05.000"},
        {"shift beyond any stream", dsd(9, 352800), "88200 Hz", "8 bit/sample (lossless mode)",
         "00:00:04.000"},
        {"no DSD sub-block", WithSampleRate(BuildBlockHeader({.flags = Dsd | RateIndex(12)}), 0),
         "88200 Hz", "8 bit/sample (lossless mode)", "00:02:30.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto record = Analyse(dir.Write("d.wv", Placed(c.header, 0, 4096)));
        EXPECT_EQ(0, record.Result) << U8(record.LastError);
        EXPECT_EQ(c.rate, U8(record.SamplingRate));
        EXPECT_EQ(c.info, U8(record.AdditionalInfo));
        EXPECT_EQ(c.length, U8(record.Length));
    }
}

TEST_F(ParseWavPackTest, BitrateOfAHugeFileDoesNotWrap) {
    BlockHeader header;
    header.totalSamples = 1;
    header.flags = Bits16 | RateIndex(14);
    // 2^34 bytes is 2^37 bits, over 1/192,000 s: 137,438,953,472 × 192,000 / 1000 =
    // 26,388,279,066,624 kbps.
    auto record = Analyse(WriteSparse("huge.wv", BuildBlockHeader(header), uint64_t{1} << 34));
    EXPECT_EQ(0, record.Result);
    EXPECT_EQ("00:00:00.000", U8(record.Length));
    EXPECT_EQ("26388279066624 kbps", U8(record.Bitrate));
}

struct NonValidCase {
    const char* name;
    Bytes content;
    const char* message;
    const char* codec;
};

TEST_F(ParseWavPackTest, NonValidFilesAreReportedWithTheirCodec) {
    const Bytes header = BuildBlockHeader({});
    // One byte short of a whole header.
    const Bytes header31(header.begin(), header.begin() + 31);
    // "wvpK" shows that the identifier is compared case-sensitively. An upper-case "ISO.WV" ending
    // is read as a plain file, so a header at offset 100 is not searched for. In image mode, a
    // found identifier whose header is cut gives the non-valid message. Fewer than four identifier
    // bytes, as in tail.iso.wv, give "not found".
    const NonValidCase cases[] = {
        {"empty.wv", {}, "empty.wv is non-valid WavPack file!", "WavPack"},
        {"short.wv", header31, "short.wv is non-valid WavPack file!", "WavPack"},
        {"other.wv", BuildBlockHeader({"wvpK"}), "other.wv is non-valid WavPack file!", "WavPack"},
        {"later.wv", Placed(header, 1, 64), "later.wv is non-valid WavPack file!", "WavPack"},
        {"LIVE.ISO.WV", Placed(header, 100, 400), "LIVE.ISO.WV is non-valid WavPack file!",
         "WavPack"},
        {"Live.iso.wv", Bytes(4000, 'x'), "Live.iso.wv: Wavepack file into ISO not found!",
         "ISO with WavPack"},
        {"empty.iso.wv", {}, "empty.iso.wv: Wavepack file into ISO not found!", "ISO with WavPack"},
        {"cut.iso.wv", Placed(header, 100, 131), "cut.iso.wv is non-valid WavPack file!",
         "ISO with WavPack"},
        {"tail.iso.wv", Placed(header, 97, 100), "tail.iso.wv: Wavepack file into ISO not found!",
         "ISO with WavPack"},
        // Index 15 without a rate sub-block, or with a rate no stream has.
        {"norate.wv", BuildBlockHeader({"wvpk", 0x410, 3675, Bits16 | RateIndex(15)}),
         "norate.wv is non-valid WavPack file!", "WavPack"},
        {"zero.wv",
         WithSampleRate(BuildBlockHeader({"wvpk", 0x410, 3675, Bits16 | RateIndex(15)}), 0),
         "zero.wv is non-valid WavPack file!", "WavPack"},
        {"fast.wv",
         WithSampleRate(BuildBlockHeader({"wvpk", 0x410, 3675, Bits16 | RateIndex(15)}), 1536001),
         "fast.wv is non-valid WavPack file!", "WavPack"},
    };
    // A fresh capture for each case, so each case must show exactly one box of its own.
    for (const NonValidCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::MessageBoxCapture capture;
        auto record = Analyse(dir.Write(c.name, c.content));
        EXPECT_EQ(1, record.Result);
        EXPECT_EQ(c.message, U8(record.LastError));
        EXPECT_EQ(c.codec, U8(record.Codec));
        EXPECT_EQ("", U8(record.SamplingRate));
        EXPECT_EQ("", U8(record.Length));
        ASSERT_EQ(1u, capture.shown().size());
        EXPECT_EQ(u"Error!", capture.shown()[0].caption);
        EXPECT_EQ(record.LastError, capture.shown()[0].text);
        EXPECT_EQ(BoxFlags, capture.shown()[0].flags);
    }
}

TEST_F(ParseWavPackTest, ImageStreamIsFoundUpToTheLastOffsetOfTheFirstMebibyte) {
    const Bytes header = BuildBlockHeader({});
    const uint64_t size = Mebibyte + 4096;
    // The header starts at the last byte of the first mebibyte. One byte later it is no longer
    // found.
    auto found = Analyse(dir.Write("found.iso.wv", Placed(header, Mebibyte - 1, size)));
    EXPECT_EQ(0, found.Result);
    EXPECT_EQ("ISO with WavPack ver 4.16", U8(found.Codec));
    EXPECT_EQ("2 ch (joint stereo)", U8(found.Channels));
    EXPECT_EQ("00:05:00.000", U8(found.Length));
    // The whole image counts: 1,052,672 bytes over five minutes.
    EXPECT_EQ("28 kbps", U8(found.Bitrate));

    auto missed = Analyse(dir.Write("missed.iso.wv", Placed(header, Mebibyte, size)));
    EXPECT_EQ(1, missed.Result);
    EXPECT_EQ("missed.iso.wv: Wavepack file into ISO not found!", U8(missed.LastError));
}

struct ImageCase {
    const char* what;
    const char* name;
    Bytes content;
    int result;
    const char* codec;
    const char* channels;
};

TEST_F(ParseWavPackTest, ImageSearchTakesTheFirstWholeIdentifier) {
    const Bytes mono = BuildBlockHeader({"wvpk", 0x410, 44100, Bits16 | Mono | Rate44100});
    const Bytes stereo = BuildBlockHeader({});
    Bytes decoys;
    // Partial matches such as "wvp" and the mis-cased "wvpK" must not stop the search before the
    // real header that follows.
    testsupport::PutText(decoys, "wvp wv wvpwvpK");
    // A name ending in lower-case "iso.wv", even with no dot before "iso", turns on image mode. A
    // mixed-case ending such as "iso.WV" falls back to plain mode, which only looks at offset 0,
    // so mono at offset 7 is rejected.
    const ImageCase cases[] = {
        {"the first of two headers", "two.iso.wv", Concat(Concat(Bytes(10, 0), mono), stereo), 0,
         "ISO with WavPack ver 4.16", "1 ch (mono)"},
        {"partial identifiers before it", "decoy.iso.wv", Concat(decoys, stereo), 0,
         "ISO with WavPack ver 4.16", "2 ch (joint stereo)"},
        {"a header that ends the image", "end.iso.wv", Concat(Bytes(500, 0xFF), stereo), 0,
         "ISO with WavPack ver 4.16", "2 ch (joint stereo)"},
        {"any name ending in iso.wv", "Radiso.wv", Concat(Bytes(7, 0), mono), 0,
         "ISO with WavPack ver 4.16", "1 ch (mono)"},
        {"a plain file may end in ISO.WV", "PLAIN.ISO.WV", stereo, 0, "WavPack ver 4.16",
         "2 ch (joint stereo)"},
        {"the image ending is compared exactly", "a.iso.WV", Concat(Bytes(7, 0), mono), 1,
         "WavPack", ""},
    };
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto record = Analyse(dir.Write(c.name, c.content));
        EXPECT_EQ(c.result, record.Result);
        EXPECT_EQ(c.codec, U8(record.Codec));
        EXPECT_EQ(c.channels, U8(record.Channels));
    }
}

TEST_F(ParseWavPackTest, IdTagsComeFirstAndTheApeTagOnlyWithoutThem) {
    const Bytes stream = Placed(BuildBlockHeader({}), 0, 4000);
    // The APE keys differ in case, "Title" and "ARTIST", and both are expected to be read.
    const Bytes ape = testsupport::ApeTag({{"Title", "Ape title"}, {"ARTIST", "Ape artist"}});
    const Bytes id3v1 = testsupport::Id3v1Tag("V1 title", "V1 artist", "V1 album", "1999", 17);

    // ID3v1 sits last in the file, behind the APE tag. Its values win and the APE title is
    // dropped. Genre index 17 reads as "Rock".
    auto both = Analyse(dir.Write("both.wv", Concat(Concat(stream, ape), id3v1)));
    EXPECT_EQ(0, both.Result);
    EXPECT_EQ("V1 title", U8(both.Title));
    EXPECT_EQ("V1 artist", U8(both.Artist));
    EXPECT_EQ("V1 album", U8(both.Album));
    EXPECT_EQ("1999", U8(both.Year));
    EXPECT_EQ("Rock", U8(both.Genre));

    auto apeOnly = Analyse(dir.Write("ape.wv", Concat(stream, ape)));
    EXPECT_EQ(0, apeOnly.Result);
    EXPECT_EQ("Ape title", U8(apeOnly.Title));
    EXPECT_EQ("Ape artist", U8(apeOnly.Artist));
    EXPECT_EQ("", U8(apeOnly.Album));

    auto untagged = Analyse(dir.Write("none.wv", stream));
    EXPECT_EQ(0, untagged.Result);
    EXPECT_EQ("", U8(untagged.Title));
}

TEST_F(ParseWavPackTest, ShortFilesAreAnalysedWithoutTags) {
    // These sizes range from a bare header to a file that straddles the 128-byte ID3v1 size. Each
    // must still report the header's five minutes and no title.
    for (size_t size : {32, 100, 127, 128, 1000}) {
        SCOPED_TRACE(size);
        auto record = Analyse(dir.Write("short.wv", Placed(BuildBlockHeader({}), 0, size)));
        EXPECT_EQ(0, record.Result);
        EXPECT_EQ("WavPack ver 4.16", U8(record.Codec));
        EXPECT_EQ("00:05:00.000", U8(record.Length));
        EXPECT_EQ("", U8(record.Title));
    }
}

// Reads up to the next tab, or to the end of the line for the last column.
std::string Field(std::istringstream& line) {
    std::string value;
    std::getline(line, value, '\t');
    return value;
}

// Files made by the wavpack tool and by ffmpeg's encoder (tests/fixtures/wavpack/make_fixtures.sh)
// against what ffprobe read from them when they were made.
TEST(ParseWavPackEncoders, RealFilesShowWhatFfprobeReads) {
    struct ModeRow {
        const char* file;
        const char* channels;
        const char* mode;
    };
    const ModeRow modes[] = {
        {"true16-44100.wv", "2 ch (true stereo)", "lossless"},
        {"joint16-44100.wv", "2 ch (joint stereo)", "lossless"},
        {"mono8-22050.wv", "1 ch (mono)", "lossless"},
        {"hybrid24-48000.wv", "2 ch (joint stereo)", "hybrid"},
        {"float32-96000.wv", "1 ch (mono)", "lossless"},
        {"ffmpeg-mono16-32000.wv", "1 ch (mono)", "lossless"},
        {"ffmpeg-stereo16-8000.wv", "2 ch (joint stereo)", "lossless"},
    };
    const std::string folder = SONO_SOURCE_DIR "/tests/fixtures/wavpack/";
    std::ifstream manifest(folder + "ffprobe.tsv");
    ASSERT_TRUE(manifest.good());
    testsupport::MessageBoxCapture boxes;
    std::string text;
    std::vector<std::string> seen;
    // Each manifest row is file, rate, channels, bits and duration, separated by tabs.
    while (std::getline(manifest, text)) {
        std::istringstream line(text);
        const std::string file = Field(line);
        const std::string rate = Field(line);
        const std::string channels = Field(line);
        const std::string bits = Field(line);
        const double duration = std::stod(Field(line));
        SCOPED_TRACE(file);
        seen.push_back(file);

        auto record = Analyse(folder + file);
        EXPECT_EQ(0, record.Result);
        EXPECT_EQ(rate + " Hz", U8(record.SamplingRate));
        // The + 3 covers " ch", so only the count prefix is compared. The mode in brackets is
        // checked below for files in the modes table.
        EXPECT_EQ(channels + " ch", U8(record.Channels).substr(0, channels.size() + 3));
        EXPECT_EQ(bits + " bit/sample", U8(record.AdditionalInfo).substr(0, bits.size() + 11));
        char length[32];
        // This assumes fixtures shorter than a minute. %06.3f pads 3.5 to "03.500", matching the
        // record's seconds field.
        std::snprintf(length, sizeof length, "00:00:%06.3f", duration);
        EXPECT_EQ(length, U8(record.Length));
        EXPECT_EQ(0u, U8(record.Codec).rfind("WavPack ver 4.", 0));
        for (const ModeRow& row : modes) {
            if (file != row.file)
                continue;
            EXPECT_EQ(row.channels, U8(record.Channels));
            EXPECT_NE(std::string::npos, U8(record.AdditionalInfo).find(row.mode));
        }
    }
    // Each file in the modes table must have appeared in the manifest, so a missing row fails
    // instead of silently skipping its mode check.
    for (const ModeRow& row : modes)
        EXPECT_NE(seen.end(), std::find(seen.begin(), seen.end(), row.file)) << row.file;
    EXPECT_TRUE(boxes.shown().empty());
}

struct PeerRow {
    const char* file;
    const char* codec;
    const char* channels;
    const char* info;
    const char* rate;
    const char* length;
    const char* bitrate;
    const char* title;
    const char* artist;
};

// Expected texts worked out from each file's block header and trailing tags. A total-samples
// value of 0xFFFFFFFF (infloop.wv, no_length.wv) marks a stream of unknown length. Tags are
// left unchecked (nullptr) where the file's tag is itself broken. four_channels.wv shows its
// first block, which holds one channel.
TEST(ParseWavPackPeerSamples, EveryFileIsAnalysedAsItsBytesSay) {
    const std::string folder = SONO_PEER_SAMPLES "/";
    SKIP_WITHOUT_PEER_SAMPLES();
    const PeerRow rows[] = {
        {"click.wv", "WavPack ver 4.06", "2 ch (joint stereo)", "16 bit/sample (lossless mode)",
         "44100 Hz", "00:00:00.078", "324 kbps", "", ""},
        // DSD64: ffprobe shows the byte rate, 352,800, and a length of 0.2 s.
        {"dsd_stereo.wv", "WavPack ver 4.16", "2 ch (true stereo)", "1 bit/sample (DSD)",
         "2822400 Hz", "00:00:00.200", "2103 kbps", "Long Hard Road (excerpt)", "Lorna Hunt"},
        {"four_channels.wv", "WavPack ver 4.07", "1 ch (mono)", "16 bit/sample (hybrid mode)",
         "44100 Hz", "00:00:03.833", "111 kbps", "", ""},
        {"infloop.wv", "WavPack ver 4.05", "1 ch (mono)", "16 bit/sample (lossless mode)",
         "6000 Hz", "", "", nullptr, nullptr},
        {"no_length.wv", "WavPack ver 4.07", "2 ch (true stereo)", "16 bit/sample (lossless mode)",
         "44100 Hz", "", "", "", ""},
        {"non_standard_rate.wv", "WavPack ver 4.16", "2 ch (true stereo)",
         "16 bit/sample (lossless mode)", "1000 Hz", "00:00:03.675", "0 kbps", "", ""},
        {"tagged.wv", "WavPack ver 4.07", "2 ch (joint stereo)", "16 bit/sample (hybrid mode)",
         "44100 Hz", "00:00:03.550", "172 kbps", "TestTitle", "TestArtist"},
    };
    testsupport::MessageBoxCapture boxes;
    for (const PeerRow& row : rows) {
        SCOPED_TRACE(row.file);
        auto record = Analyse(folder + row.file);
        EXPECT_EQ(0, record.Result);
        EXPECT_EQ(row.codec, U8(record.Codec));
        EXPECT_EQ(row.channels, U8(record.Channels));
        EXPECT_EQ(row.info, U8(record.AdditionalInfo));
        EXPECT_EQ(row.rate, U8(record.SamplingRate));
        EXPECT_EQ(row.length, U8(record.Length));
        EXPECT_EQ(row.bitrate, U8(record.Bitrate));
        // A null title means the file's tag is not checked at all.
        if (row.title) {
            EXPECT_EQ(row.title, U8(record.Title));
            EXPECT_EQ(row.artist, U8(record.Artist));
        }
    }
    EXPECT_TRUE(boxes.shown().empty());
}

// Whatever the bytes: accepted or rejected with a message, and no stream text holds a negative
// figure, "inf" or "nan".
void ExpectHandled(const control::AnalysisRecord& record, const std::string& codecStart) {
    // Result must be 0 or 1, and LastError must be set exactly when it is 1.
    EXPECT_TRUE(record.Result == 0 || record.Result == 1) << record.Result;
    EXPECT_EQ(record.Result == 1, !record.LastError.empty());
    EXPECT_EQ(0u, U8(record.Codec).rfind(codecStart, 0)) << U8(record.Codec);
    for (const std::u16string* field : {&record.Channels, &record.AdditionalInfo,
                                        &record.SamplingRate, &record.Length, &record.Bitrate}) {
        const std::string text = U8(*field);
        // A '-' followed by a digit marks a negative figure. A dash elsewhere is allowed.
        for (size_t at = text.find('-'); at != std::string::npos; at = text.find('-', at + 1))
            EXPECT_FALSE(at + 1 < text.size() &&
                         std::isdigit(static_cast<unsigned char>(text[at + 1])))
                << text;
        EXPECT_EQ(std::string::npos, text.find("inf")) << text;
        EXPECT_EQ(std::string::npos, text.find("nan")) << text;
    }
}

TEST(ParseWavPackForeignBytes, EverySampleFileAsPlainStreamAndAsImage) {
    SKIP_WITHOUT_PEER_SAMPLES();
    testsupport::TempDir dir;
    testsupport::MessageBoxCapture boxes;
    for (const auto& entry : std::filesystem::directory_iterator(SONO_PEER_SAMPLES)) {
        const std::string name = entry.path().filename().string();
        for (const char* ending : {".wv", ".iso.wv"}) {
            SCOPED_TRACE(name + ending);
            const std::string link = dir.path() + "/" + name + ending;
            // The same bytes are linked under both endings, so each file goes through the plain
            // path and the image-search path.
            std::filesystem::create_symlink(entry.path(), link);
            ExpectHandled(Analyse(link), ending == std::string(".wv") ? "WavPack" : "ISO with");
        }
    }
}

// Random headers behind the identifier, with and without bytes in front (found as an image).
TEST(ParseWavPackForeignBytes, RandomBytesBehindTheIdentifier) {
    testsupport::TempDir dir;
    testsupport::MessageBoxCapture boxes;
    // A fixed seed keeps the byte sequence, and so any failure, reproducible.
    std::mt19937 random(4160);
    std::uniform_int_distribution<int> byte(0, 255);
    // The step 1 + size / 8 visits every size up to 8, then spreads the steps wider on the way to
    // 1300.
    for (size_t size = 0; size < 1300; size += 1 + size / 8) {
        for (size_t offset : {size_t{0}, size / 3}) {
            SCOPED_TRACE(std::to_string(size) + " bytes, identifier at " + std::to_string(offset));
            Bytes bytes(size);
            for (uint8_t& b : bytes)
                b = static_cast<uint8_t>(byte(random));
            // The identifier is written only when all four bytes fit. At size / 3 it is off offset
            // 0, so only the .iso.wv copy can find it.
            if (offset + 4 <= size)
                std::copy_n("wvpk", 4, bytes.begin() + static_cast<std::ptrdiff_t>(offset));
            ExpectHandled(Analyse(dir.Write("r.wv", bytes)), "WavPack");
            ExpectHandled(Analyse(dir.Write("r.iso.wv", bytes)), "ISO with WavPack");
        }
    }
}

} // namespace
