/*
 * Exercises MP3 stream analysis end to end. Each test builds a file from synthetic MPEG audio
 * frame headers, Xing or VBRI headers and ID3 tags, runs it through control::AnalyseFile, and
 * checks the formatted strings left in the AnalysisRecord. The fixture writes either a plain file
 * in its temporary directory or a sparse file of a chosen length, then analyses it by path. Frame
 * builders pad each frame to the length its header implies, so the analyser can confirm a header
 * by finding the next one where that frame ends. A rejected file is also expected to raise a
 * captured message box.
 */
#include "control/analysis/AnalysisDriver.h"
#include "platform/CodePage.h"
#include "platform/MessageBox.h"
#include "tests/control/TagTestBytes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace tagtest;
using testsupport::PutBE;
using testsupport::PutText;
using testsupport::U8;

namespace {

// MPEG-1 Layer III, 128 kbps, 44,100 Hz, joint stereo, without CRC.
Bytes Mpeg1Frame(uint8_t b1 = 0xFB, uint8_t b2 = 0x90, uint8_t b3 = 0x40) {
    // Bytes 2 and 3 select version, layer, bitrate, sampling rate and channel mode. The defaults
    // give 144 × 128,000 / 44,100 = 417.96, truncated to the 417 bytes the frame is padded to, so
    // two frames placed back to back confirm each other.
    Bytes frame{0xFF, b1, b2, b3};
    frame.resize(417, 0);
    return frame;
}

// A Xing header in a first frame, where encoders put it (after the side information).
Bytes XingFrame(uint32_t flags, uint32_t frames, uint32_t bytes) {
    Bytes frame{0xFF, 0xFB, 0x90, 0x40};
    // The 32 zero bytes after the 4-byte header take the place of MPEG-1 stereo side information,
    // so the text written next starts at offset 36.
    frame.resize(36, 0);
    PutText(frame, "Xing");
    PutBE(frame, flags, 4);
    // Flag bit 1 adds the frame count and bit 2 the byte count, each as four big-endian bytes.
    // With a flag clear, that field is left out rather than written as zero, so later fields move
    // forward.
    if (flags & 1)
        PutBE(frame, frames, 4);
    if (flags & 2)
        PutBE(frame, bytes, 4);
    frame.resize(417, 0);
    return frame;
}

// A VBRI header (Fraunhofer encoders) 32 bytes after the first frame's header.
Bytes VbriFrame(uint32_t bytes, uint32_t frames) {
    Bytes frame{0xFF, 0xFB, 0x90, 0x40};
    frame.resize(36, 0);
    // This uses the same offset 36 as the Xing builder. Version, delay and quality are fixed, and
    // the byte count comes before the frame count.
    PutText(frame, "VBRI");
    PutBE(frame, 1, 2);    // version
    PutBE(frame, 1105, 2); // delay
    PutBE(frame, 75, 2);   // quality
    PutBE(frame, bytes, 4);
    PutBE(frame, frames, 4);
    frame.resize(417, 0);
    return frame;
}

// MPEG-2.5 Layer III, 32 kbps, 11,025 Hz, single channel: 208 bytes.
Bytes Mpeg25Frame() {
    // The second byte selects MPEG-2.5 Layer III without CRC: 72 × 32,000 / 11,025 = 208.98,
    // truncated to 208.
    Bytes frame{0xFF, 0xE3, 0x40, 0xC0};
    frame.resize(208, 0);
    return frame;
}

class ParseMP3Test : public ::testing::Test {
  protected:
    // Writes the pieces at their offsets into a file of the given length; the gaps are holes.
    std::string WriteSparse(const std::string& name, uint64_t length,
                            std::initializer_list<std::pair<uint64_t, Bytes>> pieces) {
        const std::string path = dir.path() + "/" + name;
        // O_TRUNC lets cases within one test reuse the same name without leftover bytes from the
        // previous case.
        const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
        EXPECT_GE(fd, 0);
        for (const auto& [offset, bytes] : pieces)
            EXPECT_EQ(static_cast<ssize_t>(bytes.size()),
                      ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)));
        // ftruncate extends the file to the full length after the writes, so unwritten ranges read
        // back as zeros without being stored. A piece that ends past the length is cut off here.
        EXPECT_EQ(0, ::ftruncate(fd, static_cast<off_t>(length)));
        ::close(fd);
        return path;
    }

    control::AnalysisRecord Analyse(const std::string& path) {
        control::AnalysisRecord record;
        // The analyser takes its input path from the record, converted from the UTF-8 test path to
        // UTF-16. The returned code is kept next to the fields it filled.
        record.FilePath = platform::Utf8ToUtf16(path);
        record.Result = control::AnalyseFile(record);
        return record;
    }

    control::AnalysisRecord AnalyseBytes(const Bytes& bytes, const std::string& name = "a.mp3") {
        return Analyse(dir.Write(name, bytes));
    }

    static void ExpectStream(const control::AnalysisRecord& r, const char* codec, const char* rate,
                             const char* channels, const char* info, const char* bitrate,
                             const char* length) {
        // A nonzero result prints LastError in the failure message, so a rejected file shows why
        // it was rejected.
        EXPECT_EQ(0, r.Result) << U8(r.LastError);
        EXPECT_EQ(codec, U8(r.Codec));
        EXPECT_EQ(rate, U8(r.SamplingRate));
        EXPECT_EQ(channels, U8(r.Channels));
        EXPECT_EQ(info, U8(r.AdditionalInfo));
        EXPECT_EQ(bitrate, U8(r.Bitrate));
        EXPECT_EQ(length, U8(r.Length));
    }

    // Checks result code 1, the error text built from the file name, and that codec and length
    // stayed empty.
    void ExpectNonValid(const control::AnalysisRecord& r, const std::string& name = "a.mp3") {
        EXPECT_EQ(1, r.Result);
        EXPECT_EQ(name + " is non-valid MP3 file!", U8(r.LastError));
        EXPECT_EQ("", U8(r.Codec));
        EXPECT_EQ("", U8(r.Length));
    }

    // Each test gets its own temporary directory for the files it writes.
    testsupport::TempDir dir;
    // Records message boxes instead of showing them, so tests can check what a non-valid file
    // reports.
    testsupport::MessageBoxCapture boxes;
};

TEST_F(ParseMP3Test, ConstantBitrateFileWithBothTags) {
    // The tag header records 4086 bytes, so the audio starts at 4096.
    Bytes tag =
        ID3v2Tag(3, Cat({TextFrame("TIT2", 0, Text("Worked example")), Bytes(4086 - 25, 0)}));
    // The TIT2 frame is 25 bytes: a 10-byte frame header, one encoding byte and 14 characters.
    // Padding fills the body to 4,086 bytes, and the 10-byte tag header brings the total to 4,096.
    ASSERT_EQ(4096u, tag.size());
    // Only the tag, two frames and the trailing ID3v1 tag are written. The rest of the 5,000,000
    // bytes are holes.
    const std::string path =
        WriteSparse("cbr.mp3", 5000000,
                    {{0, tag},
                     {4096, Mpeg1Frame()},
                     {4096 + 417, Mpeg1Frame()},
                     {5000000 - 128, ID3v1Tag("Ignored", "", "", "", "", 17)}});
    const auto r = Analyse(path);
    // The expected length matches 5,000,000 − 4,086 − 128 = 4,995,786 bytes at 16,000 bytes per
    // second, which is 312.2366 s and is shown as 00:05:12.237.
    ExpectStream(r, "MPA-1 Layer III", "44100 Hz", "2 channels", "Joint Stereo", "128 kbps",
                 "00:05:12.237");
    // 5,000,000 / 1,048,576 = 4.768, shown with two decimals.
    EXPECT_EQ("4.77 Mb ( 5,000,000 bytes )", U8(r.FileSize));
    EXPECT_EQ("Worked example", U8(r.Title));
    // The ID3v1 tag's title and genre 17 do not show up in Title or Genre here.
    EXPECT_EQ("", U8(r.Genre));
}

TEST_F(ParseMP3Test, XingFiles) {
    // For the expected values: 10,000 frames of 1,152 samples at 44,100 Hz last 261.224 s, and
    // 4,000,000 bytes over that time is 122,500 bit/s. The fallback cases divide the file length
    // by 16,000 bytes per second: 4,000,000 bytes gives 250 s, 2,085 gives 0.130 s and 417 gives
    // 0.026 s.
    struct Case {
        const char* name;
        Bytes frame;
        uint64_t length;
        const char* bitrate;
        const char* duration;
    } cases[] = {
        {"frames and bytes", XingFrame(3, 10000, 4000000), 4100000, "122.5 kbps (VBR)",
         "00:04:21.224"},
        {"bytes field wins over the file length", XingFrame(3, 2500, 1000000), 4000000,
         "122.5 kbps (VBR)", "00:01:05.306"},
        {"frames only", XingFrame(1, 10000, 0), 4000000, "122.5 kbps (VBR)", "00:04:21.224"},
        // Without a frame count, or with a byte count beyond the file, the header tells nothing
        // about the length: the first frame's bitrate over the bytes present.
        {"no fields", XingFrame(0, 0, 0), 4000000, "128 kbps", "00:04:10.000"},
        {"bytes without frames", XingFrame(2, 0, 1000000), 4000000, "128 kbps", "00:04:10.000"},
        {"frame count 0 with a byte count", XingFrame(3, 0, 7825000), 2085, "128 kbps",
         "00:00:00.130"},
        {"byte count beyond the file", XingFrame(3, 10000, 4000001), 4000000, "128 kbps",
         "00:04:10.000"},
        {"one frame", XingFrame(0, 0, 0), 417, "128 kbps", "00:00:00.026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A plain frame at offset 417 confirms the Xing frame's header; everything else up to the
        // case's length is holes.
        const auto r =
            Analyse(WriteSparse("xing.mp3", c.length, {{0, c.frame}, {417, Mpeg1Frame()}}));
        ExpectStream(r, "MPA-1 Layer III", "44100 Hz", "2 channels", "Joint Stereo", c.bitrate,
                     c.duration);
    }
}

// A VBRI header gives the frame and byte counts as a Xing header does.
TEST_F(ParseMP3Test, VbriFiles) {
    struct Case {
        const char* name;
        Bytes frame;
        const char* bitrate;
        const char* duration;
    } cases[] = {
        {"frames and bytes", VbriFrame(4000000, 10000), "122.5 kbps (VBR)", "00:04:21.224"},
        {"no frame count", VbriFrame(4000000, 0), "128 kbps", "00:04:16.250"},
        {"byte count beyond the file", VbriFrame(5000000, 10000), "128 kbps", "00:04:16.250"},
    };
    // Every case uses a 4,100,000-byte file, so the fallback duration is 4,100,000 / 16,000 =
    // 256.25 s.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r =
            Analyse(WriteSparse("vbri.mp3", 4100000, {{0, c.frame}, {417, Mpeg1Frame()}}));
        ExpectStream(r, "MPA-1 Layer III", "44100 Hz", "2 channels", "Joint Stereo", c.bitrate,
                     c.duration);
    }
}

// MPEG-2.5 (8 to 12 kHz) is looked for where no MPEG-1 or MPEG-2 frame is found.
TEST_F(ParseMP3Test, Mpeg25Streams) {
    // The expected 0.129 s matches the whole 516-byte file at 32 kbps (4,000 bytes per second),
    // leading zeros included.
    const auto stream = AnalyseBytes(Cat({Bytes(100, 0), Mpeg25Frame(), Mpeg25Frame()}));
    ExpectStream(stream, "MPA-2.5 Layer III", "11025 Hz", "1 channels", "Single channel", "32 kbps",
                 "00:00:00.129");
    // An MPEG-1 stream after an MPEG-2.5 look-alike is still the one found.
    const auto mpeg1 = AnalyseBytes(Cat({Mpeg25Frame(), Mpeg1Frame(), Mpeg1Frame()}));
    EXPECT_EQ("MPA-1 Layer III", U8(mpeg1.Codec));
}

TEST_F(ParseMP3Test, HeaderFieldsAndTables) {
    struct Case {
        const char* name;
        Bytes header;
        size_t frameLength; // 144 (72 for MPEG-2 Layer III) x bitrate / sampling rate
        const char* codec;
        const char* rate;
        const char* channels;
        const char* info;
        const char* bitrate;
    } cases[] = {
        {"MPEG-1, CRC, 320 kbps, 48 kHz, stereo",
         {0xFF, 0xFA, 0xE4, 0x00},
         960,
         "MPA-1 Layer III",
         "48000 Hz",
         "2 channels",
         "Stereo",
         "320 kbps"},
        {"MPEG-1, 32 kHz, dual channel",
         {0xFF, 0xFB, 0x18, 0x80},
         144,
         "MPA-1 Layer III",
         "32000 Hz",
         "2 channels",
         "Dual channel",
         "32 kbps"},
        {"MPEG-2 Layer III, 22,050 Hz, mono",
         {0xFF, 0xF3, 0x40, 0xC0},
         104,
         "MPA-2 Layer III",
         "22050 Hz",
         "1 channels",
         "Single channel",
         "32 kbps"},
        {"MPEG-2 Layer III with CRC, 24 kHz",
         {0xFF, 0xF2, 0xE4, 0x40},
         480,
         "MPA-2 Layer III",
         "24000 Hz",
         "2 channels",
         "Joint Stereo",
         "160 kbps"},
        {"MPEG-2 Layer III, 16 kHz",
         {0xFF, 0xF3, 0x18, 0x40},
         36,
         "MPA-2 Layer III",
         "16000 Hz",
         "2 channels",
         "Joint Stereo",
         "8 kbps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Three copies of each header, padded to the computed length, let the second header
        // confirm the first.
        Bytes frame = c.header;
        frame.resize(c.frameLength, 0);
        const auto r = AnalyseBytes(Cat({frame, frame, frame}));
        EXPECT_EQ(0, r.Result) << U8(r.LastError);
        EXPECT_EQ(c.codec, U8(r.Codec));
        EXPECT_EQ(c.rate, U8(r.SamplingRate));
        EXPECT_EQ(c.channels, U8(r.Channels));
        EXPECT_EQ(c.info, U8(r.AdditionalInfo));
        EXPECT_EQ(c.bitrate, U8(r.Bitrate));
    }
}

TEST_F(ParseMP3Test, FrameSearch) {
    // A second byte of 0xFD marks Layer II, which the search passes over as a candidate instead of
    // accepting.
    const Bytes layerII{0xFF, 0xFD, 0x90, 0x40};
    const Bytes info = [] {
        Bytes frame = Mpeg1Frame();
        // "Info" is placed at offset 36, where the Xing header would sit; the case expects a plain
        // 128 kbps result without "(VBR)".
        std::copy_n("Info", 4, frame.begin() + 36);
        return frame;
    }();
    // Concatenates the candidate the given number of times. Four-byte Layer II headers back to
    // back give one passed-over candidate every four bytes.
    auto repeated = [](const Bytes& candidate, int times) {
        Bytes out;
        for (int i = 0; i < times; ++i)
            out = Cat({out, candidate});
        return out;
    };
    // The cases show the limits. With 2,047 leading bytes the frame is found, but with 2,048 it is
    // not, and an ID3v2 tag in front moves the start of that count to the tag's end. Bitrate index
    // 0 (0x00) and index 15 (0xF0) are not counted as candidates. A lone 4-byte header at the end
    // of the file is rejected, while one more byte makes it a cut frame. Sampling-rate index 3
    // (0x9C) is rejected.
    struct Case {
        const char* name;
        Bytes file;
        bool valid;
        // Defaulted so non-valid cases can leave it out.
        const char* bitrate = "";
    } cases[] = {
        {"frame at the start", Mpeg1Frame(), true, "128 kbps"},
        {"after garbage", Cat({Bytes(2047, 0x00), Mpeg1Frame()}), true, "128 kbps"},
        {"beyond the window", Cat({Bytes(2048, 0x00), Mpeg1Frame()}), false},
        {"window counts from the tag's end",
         Cat({ID3v2Tag(3, Bytes(5000, 0)), Bytes(2047, 0x00), Mpeg1Frame()}), true, "128 kbps"},
        {"Layer II only", repeated(Cat({layerII, Bytes(100, 0)}), 5), false},
        {"nine skipped candidates, then Layer III", Cat({repeated(layerII, 9), Mpeg1Frame()}), true,
         "128 kbps"},
        {"ten skipped candidates", Cat({repeated(layerII, 10), Mpeg1Frame()}), false},
        {"an unconfirmed MPEG-2.5 header", Cat({Bytes{0xFF, 0xE3, 0x40, 0xC0}, Bytes(300, 0)}),
         false},
        {"free format and bad bitrates are no candidates",
         Cat({Bytes{0xFF, 0xFB, 0x00, 0x40, 0xFF, 0xFB, 0xF0, 0x40}, Mpeg1Frame()}), true,
         "128 kbps"},
        {"an Info header is ignored", info, true, "128 kbps"},
        {"frame that ends the file", Cat({Bytes(100, 0), Mpeg1Frame()}), true, "128 kbps"},
        // A cut download: the frame runs past the end of the file, which confirms it.
        {"frame cut by the end of the file", Cat({Bytes(100, 0), Bytes{0xFF, 0xFB, 0x90, 0x40, 0}}),
         true, "128 kbps"},
        {"one frame header in 64 bytes",
         [] {
             Bytes b = Mpeg1Frame();
             b.resize(64);
             return b;
         }(),
         true, "128 kbps"},
        {"frame cut by an ID3v1 tag",
         Cat({Bytes(100, 0),
              [] {
                  Bytes b = Mpeg1Frame();
                  b.resize(300);
                  return b;
              }(),
              ID3v1Tag("", "", "", "", "", 0)}),
         true, "128 kbps"},
        {"header too short to read", Cat({Bytes(100, 0), Bytes{0xFF, 0xFB, 0x90, 0x40}}), false},
        {"frame before an ID3v1 tag", Cat({Mpeg1Frame(), ID3v1Tag("", "", "", "", "", 0)}), true,
         "128 kbps"},
        {"sampling-rate index 3 gives no frame length",
         Cat({Mpeg1Frame(0xFB, 0x9C), Mpeg1Frame(0xFB, 0x9C)}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = AnalyseBytes(c.file);
        if (c.valid) {
            EXPECT_EQ(0, r.Result) << U8(r.LastError);
            EXPECT_EQ(c.bitrate, U8(r.Bitrate));
        } else {
            ExpectNonValid(r);
        }
    }
}

// Header-like bytes in junk before the audio are taken only when a header of the same version,
// layer and sampling rate follows where their frame would end; otherwise they are skipped like
// any other passed-over candidate, and count toward the ten.
TEST_F(ParseMP3Test, FalseSyncInJunkIsSkipped) {
    // Three back-to-back frames, so the real stream confirms itself wherever the search reaches
    // it.
    const Bytes stream = Cat({Mpeg1Frame(), Mpeg1Frame(), Mpeg1Frame()});
    // MPEG-2 Layer III, 24,000 Hz, 144 kbps: its frame would be 432 bytes long.
    const Bytes mpeg2{0xFF, 0xF3, 0xD4, 0x40};
    // Pads a header with 0x55, which has no 0xFF byte, so no further candidate appears inside the
    // junk.
    auto junk = [](const Bytes& header, size_t length) {
        Bytes bytes = header;
        bytes.resize(length, 0x55);
        return bytes;
    };
    // Each false sync is an MPEG-1 frame cut to 100 bytes. The next header therefore starts at 100
    // instead of 417, where that frame would end, and the false sync is passed over. Nine of them
    // still leave the stream found; ten do not.
    auto falseSyncs = [&](int count) {
        Bytes out;
        for (int i = 0; i < count; ++i)
            out = Cat({out, junk(Mpeg1Frame(0xFB, 0x90, 0x40), 100)});
        return out;
    };
    struct Case {
        const char* name;
        Bytes file;
        const char* codec; // nullptr: non-valid
        const char* rate = "";
    } cases[] = {
        {"MPEG-2 look-alike before MPEG-1 audio", Cat({junk(mpeg2, 600), stream}),
         "MPA-1 Layer III", "44100 Hz"},
        {"followed by another version", Cat({junk(mpeg2, 432), stream}), "MPA-1 Layer III",
         "44100 Hz"},
        // 48,000 Hz: its frame would be 384 bytes long.
        {"followed by another sampling rate", Cat({junk(Mpeg1Frame(0xFB, 0x94), 384), stream}),
         "MPA-1 Layer III", "44100 Hz"},
        {"followed by a bad bitrate", Cat({junk(Mpeg1Frame(), 417), Bytes{0xFF, 0xFB, 0xF0, 0x40}}),
         nullptr},
        {"MPEG-2 stream", Cat({junk(mpeg2, 432), junk(mpeg2, 432)}), "MPA-2 Layer III", "24000 Hz"},
        {"nine false syncs", Cat({falseSyncs(9), stream}), "MPA-1 Layer III", "44100 Hz"},
        {"ten false syncs", Cat({falseSyncs(10), stream}), nullptr},
        // Neither an MPEG-1 look-alike nor an MPEG-2.5 header without its next frame is a frame.
        {"MPEG-2.5 stream",
         Cat({junk({0xFF, 0xE3, 0x40, 0xC0}, 300), junk({0xFF, 0xFB, 0x98, 0x40}, 300),
              junk({0xFF, 0xE3, 0x40, 0xC0}, 300)}),
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = AnalyseBytes(c.file);
        // A null codec marks a case expected to be non-valid.
        if (!c.codec) {
            ExpectNonValid(r);
            continue;
        }
        EXPECT_EQ(0, r.Result) << U8(r.LastError);
        EXPECT_EQ(c.codec, U8(r.Codec));
        EXPECT_EQ(c.rate, U8(r.SamplingRate));
    }
}

// A tagger that puts a new tag in front of the old one leaves two tags; the old one (with its
// cover art) would otherwise fill the whole frame search window.
TEST_F(ParseMP3Test, FurtherID3v2TagsInFrontAreSkipped) {
    // Only the first tag's title is expected; the old tag carries a 5,000-byte APIC frame.
    const Bytes first = ID3v2Tag(3, TextFrame("TIT2", 0, Text("New")));
    const Bytes old = ID3v2Tag(3, Cat({TextFrame("TIT2", 0, Text("Old")),
                                       Frame("APIC", Bytes(5000, 0x55), SizeStyle::Plain)}));
    const Bytes v4WithFooter = [] {
        // Flag 0x10 asks for an ID3v2.4 footer. The footer is built from the header's first 10
        // bytes with "ID3" replaced by "3DI" and appended after the tag.
        Bytes tag = ID3v2Tag(4, TextFrame("TIT2", 3, Text("Footer")), 0x10);
        Bytes footer(tag.begin(), tag.begin() + 10);
        footer[0] = '3';
        footer[1] = 'D';
        footer[2] = 'I';
        return Cat({tag, footer});
    }();
    const Bytes audio = Cat({Mpeg1Frame(), Mpeg1Frame()});
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"two tags", Cat({first, old, audio})},
        {"three tags, one with a footer", Cat({first, v4WithFooter, old, audio})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = AnalyseBytes(c.file);
        // The length counts the first tag's header and the two frames, not the further tags.
        ExpectStream(r, "MPA-1 Layer III", "44100 Hz", "2 channels", "Joint Stereo", "128 kbps",
                     "00:00:00.053");
        EXPECT_EQ("New", U8(r.Title));
    }
}

TEST_F(ParseMP3Test, ShortFilesAreNonValidNotErrors) {
    // The lengths cover an empty file, files shorter than a 10-byte ID3v2 header, and files just
    // under the 128 bytes of an ID3v1 tag. Each is reported with result 1 as non-valid.
    for (size_t length : {0u, 3u, 4u, 9u, 10u, 50u, 127u}) {
        SCOPED_TRACE(length);
        const auto r = AnalyseBytes(Bytes(length, 'x'), "x.mp3");
        ExpectNonValid(r, "x.mp3");
    }
    // Only the last box, from the 127-byte file, is checked: its caption, the text with the file
    // name, and the topmost flag.
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_EQ(u"Error!", boxes.shown().back().caption);
    EXPECT_EQ(u"x.mp3 is non-valid MP3 file!", boxes.shown().back().text);
    EXPECT_TRUE(boxes.shown().back().flags & platform::MB_TOPMOST);
}

TEST_F(ParseMP3Test, TagsAreReadEvenWhenTheStreamIsNonValid) {
    const auto r = AnalyseBytes(Cat({ID3v2Tag(4, Cat({TextFrame("TIT2", 3, Text("Заголовок")),
                                                      CommentFrame(0, {}, Text("eng"))})),
                                     Bytes(3000, 0)}));
    ExpectNonValid(r);
    EXPECT_EQ("Заголовок", U8(r.Title));
    // A comment whose text is only the language code is emptied by the driver.
    EXPECT_EQ("", U8(r.Comment));
}

TEST_F(ParseMP3Test, TagOverTwoMiBKeepsTheFileValid) {
    // 560,000 copies of 4 bytes make 2,240,000 bytes, which alone is more than 2 MiB (2,097,152
    // bytes).
    const Bytes cover = Repeat("\xFF\xD8\xFF\xE0", 560000);
    // The TIT2 frame uses encoding 1, so its text starts with the FF FE byte order mark followed
    // by UTF-16LE.
    const Bytes tag =
        ID3v2Tag(3, Cat({Frame("APIC", cover, SizeStyle::Plain),
                         TextFrame("TIT2", 1, Cat({Bytes{0xFF, 0xFE}, Utf16LE(u"Обложка")})),
                         TextFrame("TRCK", 0, Text("2/9")), Bytes(512, 0)}));
    ASSERT_GT(tag.size(), 2u * 1024 * 1024);
    // After the two frames, 399,583 zero bytes pad the audio to 417 + 400,000 bytes.
    const auto r = AnalyseBytes(Cat({tag, Mpeg1Frame(), Mpeg1Frame(), Bytes(400000 - 417, 0)}));
    // The audio is everything after the tag: 10 + 417 + 400,000 bytes.
    ExpectStream(r, "MPA-1 Layer III", "44100 Hz", "2 channels", "Joint Stereo", "128 kbps",
                 "00:00:25.027");
    EXPECT_EQ("Обложка", U8(r.Title));
    EXPECT_EQ("2/9", U8(r.TrackNum));
}

} // namespace
