/*
 * Tests the WAV analysis through controltest::Analyse. Each test builds RIFF bytes in memory,
 * writes them to a temporary file and checks the strings of the returned record. BuildWave writes
 * the fixed header; Chunk and Join add further chunks such as data, LIST INFO, "id3 " and ds64;
 * truncate grows or cuts a file to the size a case needs. Accepted files must give Result 0 and no
 * error text. Rejected ones give Result 1, the non-valid message and one exclamation message box
 * each, which the fixture's MessageBoxCapture records.
 */
#include "control/analysis/AnalysisDriver.h"
#include "control/interface/ModuleState.h"
#include "platform/CodePage.h"
#include "tests/control/AnalyseForTest.h"
#include "tests/control/TagTestBytes.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

using testsupport::Bytes;
using testsupport::U8;

namespace {

// The defaults describe CD audio: 44100 Hz, two channels, 16 bits, so byteRate is 44100 × 2 × 2 =
// 176400 and blockAlign is 2 × 2 = 4. The tests change single fields through designated
// initialisers and keep the rest.
struct WaveHeader {
    std::string riff = "RIFF";
    uint32_t riffSize = 1000;
    std::string wave = "WAVE";
    std::string fmt = "fmt ";
    uint32_t fmtSize = 16;
    uint16_t formatTag = 1;
    uint16_t channels = 2;
    uint32_t sampleRate = 44100;
    uint32_t byteRate = 176400;
    uint16_t blockAlign = 4;
    uint16_t bitsPerSample = 16;
};

// Writes a 12-byte RIFF header and a 24-byte fmt chunk, 36 bytes in all, with no data chunk.
// fmtExtra appends zeros so that an fmtSize of 18 or 40 is backed by 2 or 24 more bytes, making a
// header of 38 or 60 bytes.
Bytes BuildWave(const WaveHeader& h, size_t fmtExtra = 0) {
    Bytes out;
    testsupport::PutText(out, h.riff);
    testsupport::PutLE(out, h.riffSize, 4);
    testsupport::PutText(out, h.wave);
    testsupport::PutText(out, h.fmt);
    testsupport::PutLE(out, h.fmtSize, 4);
    testsupport::PutLE(out, h.formatTag, 2);
    testsupport::PutLE(out, h.channels, 2);
    testsupport::PutLE(out, h.sampleRate, 4);
    testsupport::PutLE(out, h.byteRate, 4);
    testsupport::PutLE(out, h.blockAlign, 2);
    testsupport::PutLE(out, h.bitsPerSample, 2);
    out.resize(out.size() + fmtExtra, 0);
    return out;
}

using controltest::Analyse;

class ParseWAVTest : public ::testing::Test {
  protected:
    testsupport::TempDir dir;
    testsupport::MessageBoxCapture boxes;
};

TEST_F(ParseWAVTest, WorkedExampleOfOneMinuteOfCdAudio) {
    std::string path = dir.Write("a.wav", BuildWave({}));
    // truncate extends the 36-byte file with zeros to 36 + 10,584,000 bytes. 10,584,000 / 176,400
    // bytes a second is 60 s. 176,400 × 8 / 1000 = 1411.2 shows as 1411 kbps, and 10,584,044 /
    // 1,048,576 shows as 10.09 Mb.
    ASSERT_EQ(0, truncate(path.c_str(), 10584044));
    auto record = Analyse(path);
    EXPECT_EQ(0, record.Result);
    EXPECT_EQ("a.wav", U8(record.FileName));
    EXPECT_EQ("10.09 Mb ( 10,584,044 bytes )", U8(record.FileSize));
    EXPECT_EQ("00:01:00.000", U8(record.Length));
    EXPECT_EQ("44100 Hz", U8(record.SamplingRate));
    EXPECT_EQ("PCM (Pulse Code Modulation)", U8(record.Codec));
    EXPECT_EQ("2 channels", U8(record.Channels));
    EXPECT_EQ("1411 kbps", U8(record.Bitrate));
    EXPECT_EQ("16 bit/sample", U8(record.AdditionalInfo));
    EXPECT_TRUE(boxes.shown().empty());
}

// fileSize is the size truncate gives the file, so the audio after the header is fileSize minus
// 36, 38 or 60 bytes, depending on fmtSize.
struct AcceptedCase {
    const char* what;
    WaveHeader header;
    size_t fmtExtra;
    uint64_t fileSize;
    const char* bitrate;
    const char* length;
};

TEST_F(ParseWAVTest, AcceptedHeaders) {
    // Six channels at 24 bits: 864,000 × 8 / 1000 = 6912 kbps, and 864,000 bytes after the header
    // last one second. The 2^29 case gives 2^29 × 8 = 2^32 bits a second, which does not fit 32
    // bits; 4294967 kbps holds only when that product is kept wider than 32 bits.
    const AcceptedCase cases[] = {
        {"exactly the header", {}, 0, 36, "1411 kbps", "00:00:00.000"},
        {"riff size larger than the file",
         {.riffSize = 0xFFFFFFFF},
         0,
         36,
         "1411 kbps",
         "00:00:00.000"},
        {"floating point format tag shown like PCM",
         {.formatTag = 3},
         0,
         36,
         "1411 kbps",
         "00:00:00.000"},
        {"six channels 24 bit",
         {.channels = 6, .sampleRate = 48000, .byteRate = 864000, .bitsPerSample = 24},
         0,
         36 + 864000,
         "6912 kbps",
         "00:00:01.000"},
        // The extended fmt forms hold the same first 16 bytes; the header then counts 20 + size.
        {"fmt of 18 bytes", {.fmtSize = 18}, 2, 38 + 176400, "1411 kbps", "00:00:01.000"},
        {"extensible fmt of 40 bytes",
         {.fmtSize = 40},
         24,
         60 + 176400 * 2,
         "1411 kbps",
         "00:00:02.000"},
        {"byte rate zero gives no division", {.byteRate = 0}, 0, 1000, "0 kbps", "00:00:00.000"},
        {"byte rate of 2^29 shows its true bitrate",
         {.byteRate = 536870912},
         0,
         36,
         "4294967 kbps",
         "00:00:00.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir.Write("x.wav", BuildWave(c.header, c.fmtExtra));
        // The cast to off_t is needed because fileSize is an unsigned 64-bit value. Every pass
        // rewrites the same file name, so each case fully replaces the previous file.
        ASSERT_EQ(0, truncate(path.c_str(), static_cast<off_t>(c.fileSize)));
        auto record = Analyse(path);
        EXPECT_EQ(0, record.Result);
        EXPECT_EQ(c.bitrate, U8(record.Bitrate));
        EXPECT_EQ(c.length, U8(record.Length));
        EXPECT_TRUE(record.LastError.empty());
    }
}

struct RejectedCase {
    const char* what;
    Bytes content;
};

TEST_F(ParseWAVTest, RejectedHeadersReportNonValid) {
    Bytes tooShort = BuildWave({});
    tooShort.resize(35);
    Bytes listFirst = BuildWave({.fmt = "LIST"});
    Bytes smallRiff = BuildWave({.riffSize = 35});
    Bytes notWave = BuildWave({.wave = "AVI "});
    Bytes notRiff = BuildWave({.riff = "RIFX"});
    // fmt sizes 16, 18 and 40 are accepted in the tests above; 20 is none of them and must be
    // rejected.
    Bytes oddFmt = BuildWave({.fmtSize = 20});
    Bytes extensibleCut = BuildWave({.fmtSize = 40}); // the header is longer than the file
    const RejectedCase cases[] = {
        {"35 bytes", tooShort},
        {"LIST before fmt", listFirst},
        {"RIFF size 35", smallRiff},
        {"form type not WAVE", notWave},
        {"not RIFF", notRiff},
        {"fmt size 20", oddFmt},
        {"fmt 40 cut short", extensibleCut},
        {"raw samples", Bytes(4000, 0x11)},
        {"empty", Bytes()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The .pcm name reaches the same parser, as the PCM codec text and the message built from
        // the file name show.
        std::string path = dir.Write("x.pcm", c.content);
        // Counting from the total before each case checks that every rejection shows exactly one
        // box.
        size_t before = boxes.shown().size();
        auto record = Analyse(path);
        EXPECT_EQ(1, record.Result);
        EXPECT_EQ("x.pcm is non-valid PCM/WAVE file!", U8(record.LastError));
        EXPECT_EQ("PCM (Pulse Code Modulation)", U8(record.Codec));
        EXPECT_TRUE(record.SamplingRate.empty());
        EXPECT_TRUE(record.Length.empty());
        ASSERT_EQ(before + 1, boxes.shown().size());
        EXPECT_EQ(u"Error!", boxes.shown().back().caption);
        EXPECT_EQ(platform::MB_ICONEXCLAMATION, boxes.shown().back().flags);
    }
}

// The size field counts the body only. An odd body gets one zero pad byte so the next chunk starts
// at an even offset: a 101-byte LIST takes 8 + 101 + 1 = 110 bytes.
Bytes Chunk(const std::string& id, const Bytes& body) {
    Bytes out;
    testsupport::PutText(out, id);
    testsupport::PutLE(out, body.size(), 4);
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() % 2 != 0)
        out.push_back(0);
    return out;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The length is the data chunk's, so chunks after the audio (tags, cover art) add nothing; a
// data chunk that claims more than the file holds counts the bytes present.
TEST_F(ParseWAVTest, LengthComesFromTheDataChunk) {
    // One second of CD audio at 176,400 bytes a second. The 1,000,000-byte cover after it would
    // add about 5.7 s if it were counted.
    const Bytes second(176400, 0x01);
    const Bytes cover(1000000, 0x02);
    const struct {
        const char* what;
        Bytes file;
        const char* length;
    } cases[] = {
        {"cover art after the data",
         Join({BuildWave({}), Chunk("data", second), Chunk("id3 ", cover)}), "00:00:01.000"},
        {"chunks before the data",
         Join({BuildWave({}), Chunk("fact", Bytes(4, 0)), Chunk("LIST", Bytes(101, 'x')),
               Chunk("data", second)}),
         "00:00:01.000"},
        {"data cut short",
         [&] {
             // The data chunk declares 352,800 bytes, two seconds. Cutting 88,200 leaves 264,600
             // bytes, which at 176,400 a second is 1.5 s.
             Bytes b = Join({BuildWave({}), Chunk("data", Join({second, second}))});
             b.resize(b.size() - 88200);
             return b;
         }(),
         "00:00:01.500"},
        {"no data chunk counts the rest", Join({BuildWave({}), second}), "00:00:01.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto record = Analyse(dir.Write("x.wav", c.file));
        EXPECT_EQ(0, record.Result);
        EXPECT_EQ(c.length, U8(record.Length));
    }
}

// Builds a LIST chunk of type INFO whose sub-chunks each hold NUL-terminated text. Chunk pads any
// odd-sized value, so "Artist" plus its NUL takes 7 bytes and one pad byte.
Bytes Info(std::initializer_list<std::pair<std::string, std::string>> items) {
    Bytes body;
    testsupport::PutText(body, "INFO");
    for (const auto& [id, text] : items) {
        Bytes value;
        testsupport::PutText(value, text);
        value.push_back(0);
        body = Join({body, Chunk(id, value)});
    }
    return Chunk("LIST", body);
}

// Tags of a LIST INFO chunk and of an ID3v2 tag in an "id3 " chunk, before or after the audio.
// The ID3v2 fields come first; INFO fills the fields the ID3v2 tag leaves empty.
TEST_F(ParseWAVTest, InfoAndID3ChunksGiveTheTags) {
    const Bytes info = Info({{"INAM", "Título"},
                             {"IART", "Artist"},
                             {"IPRD", "Album"},
                             {"ICRD", "2003"},
                             {"IGNR", "Folk"},
                             {"ICMT", "Odd"},
                             {"ITRK", "5"},
                             {"ISFT", "Lavf"}});
    // The ID3v2.3 tag sets only title and track, so in the mixed case the artist still comes from
    // INFO.
    const Bytes id3 = Chunk(
        "id3 ",
        tagtest::ID3v2Tag(3, tagtest::Cat({tagtest::TextFrame("TIT2", 0, tagtest::Text("From ID3")),
                                           tagtest::TextFrame("TRCK", 0, tagtest::Text("9"))})));
    const Bytes audio = Chunk("data", Bytes(176400, 0));
    // 0xE9 on its own is not valid UTF-8. The expected "Café" shows it is read as a byte of the
    // 8-bit code page.
    const Bytes cp1252 = Info({{"INAM", "Caf\xE9"}});
    struct Case {
        const char* what;
        Bytes file;
        const char* title;
        const char* artist;
        const char* track;
    } cases[] = {
        {"INFO before the data", Join({BuildWave({}), info, audio}), "Título", "Artist", "5"},
        {"INFO after the data", Join({BuildWave({}), audio, info}), "Título", "Artist", "5"},
        {"ID3v2 and INFO", Join({BuildWave({}), audio, id3, info}), "From ID3", "Artist", "9"},
        {"8-bit text of the code page", Join({BuildWave({}), cp1252, audio}), "Café", "", ""},
        {"no tags", Join({BuildWave({}), audio}), "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto record = Analyse(dir.Write("t.wav", c.file));
        EXPECT_EQ(0, record.Result);
        EXPECT_EQ("00:00:01.000", U8(record.Length));
        EXPECT_EQ(c.title, U8(record.Title));
        EXPECT_EQ(c.artist, U8(record.Artist));
        EXPECT_EQ(c.track, U8(record.TrackNum));
    }
    auto all = Analyse(dir.Write("t.wav", Join({BuildWave({}), info, audio})));
    EXPECT_EQ("Album", U8(all.Album));
    EXPECT_EQ("2003", U8(all.Year));
    EXPECT_EQ("Folk", U8(all.Genre));
    EXPECT_EQ("Odd", U8(all.Comment));
}

// The 64-bit form: "RF64" (or "BW64") and a ds64 chunk whose data size stands for the data
// chunk's 0xFFFFFFFF.
TEST_F(ParseWAVTest, SixtyFourBitFormTakesItsSizesFromDs64) {
    // Lays out the form, 0xFFFFFFFF and WAVE, then the ds64 chunk, the fmt chunk, and a data chunk
    // header carrying dataField followed by two seconds of zeros. Of the ds64 values only dataSize
    // is set.
    auto rf64 = [](const std::string& form, uint64_t dataSize, uint32_t dataField) {
        WaveHeader h;
        h.riff = form;
        h.riffSize = 0xFFFFFFFF;
        Bytes header = BuildWave(h);
        Bytes ds64;
        testsupport::PutLE(ds64, 0, 8); // RIFF size
        testsupport::PutLE(ds64, dataSize, 8);
        testsupport::PutLE(ds64, 0, 8); // sample count
        testsupport::PutLE(ds64, 0, 4); // table length
        Bytes data;
        testsupport::PutText(data, "data");
        testsupport::PutLE(data, dataField, 4);
        data.resize(data.size() + 176400 * 2, 0);
        // Splitting the header at byte 12, after the form type, puts ds64 before fmt.
        return Join({Bytes(header.begin(), header.begin() + 12), Chunk("ds64", ds64),
                     Bytes(header.begin() + 12, header.end()), data});
    };
    struct Case {
        const char* what;
        Bytes file;
        int result;
        const char* length;
    } cases[] = {
        {"RF64", rf64("RF64", 176400, 0xFFFFFFFF), 0, "00:00:01.000"},
        {"BW64", rf64("BW64", 176400 * 2, 0xFFFFFFFF), 0, "00:00:02.000"},
        {"data size in the chunk itself", rf64("RF64", 0, 88200), 0, "00:00:00.500"},
        {"ds64 size beyond the file", rf64("RF64", 1ull << 40, 0xFFFFFFFF), 0, "00:00:02.000"},
        {"no ds64 chunk",
         [] {
             WaveHeader h;
             h.riff = "RF64";
             return Join({BuildWave(h), Chunk("data", Bytes(100, 0))});
         }(),
         1, ""},
    };
    // The chunks after the data are found where the 64-bit size says.
    auto tagged = Analyse(dir.Write(
        "r.wav", Join({rf64("RF64", 176400 * 2, 0xFFFFFFFF), Info({{"INAM", "After"}})})));
    // The LIST chunk follows the 352,800 audio bytes that ds64 gives, and the title is read from
    // it.
    EXPECT_EQ("After", U8(tagged.Title));
    EXPECT_EQ("00:00:02.000", U8(tagged.Length));
    // When the data field is 0xFFFFFFFF, ds64 decides the length. A ds64 size of 176,400 gives 1 s
    // even though two seconds are present. A ds64 size of 2^40, beyond the file, counts the
    // 352,800 bytes present, 2 s. A data field of 88,200 gives 0.5 s. Rejected cases also leave
    // the sampling rate empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto record = Analyse(dir.Write("r.wav", c.file));
        EXPECT_EQ(c.result, record.Result);
        EXPECT_EQ(c.length, U8(record.Length));
        EXPECT_EQ(c.result == 0 ? "44100 Hz" : "", U8(record.SamplingRate));
    }
}

TEST_F(ParseWAVTest, EmptyFileIsSizedBeforeItIsRejected) {
    // Result 1 together with a size string of 0 bytes shows the size is filled in before the
    // header check fails.
    auto record = Analyse(dir.Write("x.wav", Bytes()));
    EXPECT_EQ(1, record.Result);
    EXPECT_EQ("0.00 Mb ( 0 bytes )", U8(record.FileSize));
}

} // namespace

namespace {

// Real files from a peer library's test data; expectations read off their header bytes. The
// lengths are ffprobe's.
TEST_F(ParseWAVTest, PeerSampleFiles) {
    SKIP_WITHOUT_PEER_SAMPLES();
    struct Case {
        const char* name;
        int result;
        const char* sampling;
        const char* bitrate;
        const char* length;
    } cases[] = {
        {"alaw.wav", 0, "8000 Hz", "128 kbps", "00:00:03.550"},    // fmt of 18 bytes
        {"uint8we.wav", 0, "8000 Hz", "128 kbps", "00:00:02.937"}, // extensible fmt
        {"float64.wav", 0, "44100 Hz", "5644 kbps", "00:00:00.097"},
        {"infloop.wav", 0, "11025 Hz", "88 kbps", "00:00:01.277"},
        {"duplicate_tags.wav", 0, "1000 Hz", "32 kbps", "00:00:03.675"}, // tags after the data
        {"zero-size-chunk.wav", 1, "", "", ""},                          // RIFF size 8
        {"segfault.wav", 1, "", "", ""},                                 // fmt of 2 bytes
        {"invalid-chunk.wav", 1, "", "", ""},                            // "id3 " chunk first
        {"rf64.wav", 0, "48000 Hz", "1536 kbps", "00:00:00.050"},        // the 64-bit form
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each name is joined to the SONO_PEER_SAMPLES folder. Rejected files expect the sampling
        // rate, bitrate and length all to be empty.
        auto record = Analyse(std::string(SONO_PEER_SAMPLES) + "/" + c.name);
        EXPECT_EQ(c.result, record.Result);
        EXPECT_EQ(c.sampling, U8(record.SamplingRate));
        EXPECT_EQ(c.bitrate, U8(record.Bitrate));
        EXPECT_EQ(c.length, U8(record.Length));
    }
}

} // namespace
