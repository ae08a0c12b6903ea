/*
 * Tests the AC-3 and E-AC-3 analysis by building the first frame's header bit by bit, writing it
 * to a temporary file of a chosen size and checking the texts in the analysis record. BitWriter
 * packs fields most significant bit first. BuildAc3 and BuildEac3 follow each syntax's conditional
 * fields so that only the fields the syntax has for a case are written. The ParseAC3Test fixture
 * gives each test a fresh TempDir and a MessageBoxCapture, so a test can require that no error box
 * appeared or count the boxes shown. The file size set by WriteSized, together with the bitrate,
 * fixes the expected length text; the last test checks encoder-made fixtures against the values in
 * ffprobe.tsv.
 */
#include "control/analysis/AnalysisDriver.h"
#include "platform/CodePage.h"
#include "tests/control/AnalyseForTest.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <unistd.h>
#include <vector>

using testsupport::Bytes;
using testsupport::U8;

namespace {

// Bits appended most significant first, as the bit stream information stores them.
class BitWriter {
  public:
    // Writes the low width bits of value from the highest down, opening a fresh zero byte at each
    // byte boundary, so a partial last byte is zero-padded on the right; Put(8, 5) on an empty
    // writer gives the single byte 0x40.
    void Put(unsigned value, int width) {
        for (int bit = width - 1; bit >= 0; --bit) {
            if (used_ % 8 == 0)
                bytes_.push_back(0);
            // The bit's place in its byte is 7 - used_ % 8, so the first bit of a byte lands in
            // its top bit; bits of value above width are never read.
            bytes_.back() |= static_cast<uint8_t>(((value >> bit) & 1) << (7 - used_ % 8));
            ++used_;
        }
    }
    const Bytes& bytes() const { return bytes_; }

  private:
    Bytes bytes_;
    // Counts bits written, not bytes; a multiple of 8 tells Put that the current byte is full.
    unsigned used_ = 0;
};

// The bit stream information of the first frame; fields are written only where the syntax has
// them. Skipped fields hold all ones so that a parser that loses its place reads nonsense.
struct Ac3Header {
    uint8_t codeByte = 0x1E; // fscod 0 (48 kHz), frmsizecod 30 (448 kbps)
    // The defaults describe the worked example: acmod 7 with lfeon 1 is the 3/2 + LFE layout, and
    // cmixlev 0 gives the -3.0 dB centre level.
    unsigned acmod = 7;
    unsigned cmixlev = 0;
    unsigned surmixlev = 1;
    unsigned dsurmod = 0;
    unsigned lfeon = 1;
    bool compre = false;
    bool langcode = false;
    bool audprodie = false;
    unsigned roomtyp = 0;
};

Bytes BuildAc3(const Ac3Header& h) {
    // Sync word 0x0B77, two bytes of ones where the syncinfo keeps its CRC, then the fscod and
    // frmsizecod byte; the bit stream information starts at byte 5.
    Bytes out = {0x0B, 0x77, 0xFF, 0xFF, h.codeByte};
    BitWriter bits;
    // With bsid 8 the stream is read with the AC-3 syntax; ids 11 to 16 are built by BuildEac3
    // instead.
    bits.Put(8, 5); // bsid
    bits.Put(7, 3); // bsmod
    bits.Put(h.acmod, 3);
    // cmixlev exists only with three front channels, that is acmod 3, 5 or 7.
    if ((h.acmod & 1) != 0 && h.acmod != 1)
        bits.Put(h.cmixlev, 2);
    // surmixlev exists only when there is a surround channel, acmod 4 to 7.
    if ((h.acmod & 4) != 0)
        bits.Put(h.surmixlev, 2);
    // dsurmod exists only for 2/0 stereo.
    if (h.acmod == 2)
        bits.Put(h.dsurmod, 2);
    bits.Put(h.lfeon, 1);
    bits.Put(31, 5); // dialnorm
    bits.Put(h.compre, 1);
    // The compression byte is all ones, so a parser that fails to skip it reads the wrong room
    // type and fails the case that puts the room type behind it.
    if (h.compre)
        bits.Put(0xFF, 8);
    bits.Put(h.langcode, 1);
    if (h.langcode)
        bits.Put(0xFF, 8);
    bits.Put(h.audprodie, 1);
    // Without audprodie there is no room type, and the expected info is empty unless a mix level
    // gives one.
    if (h.audprodie) {
        bits.Put(31, 5); // mixlevel
        bits.Put(h.roomtyp, 2);
    }
    out.insert(out.end(), bits.bytes().begin(), bits.bytes().end());
    // Zero padding to 64 bytes; WriteSized then cuts the file or extends it to the size the case
    // needs.
    out.resize(64, 0);
    return out;
}

using controltest::Analyse;

class ParseAC3Test : public ::testing::Test {
  protected:
    // truncate sets the file to exactly size bytes, filling with zeros beyond what was written.
    // EXPECT_EQ is used because an ASSERT macro cannot be used in a function that returns a value.
    std::string WriteSized(const std::string& name, const Bytes& bytes, off_t size) {
        std::string path = dir.Write(name, bytes);
        EXPECT_EQ(0, truncate(path.c_str(), size));
        return path;
    }

    // Each test gets its own directory, so files of the same name in different tests never meet.
    testsupport::TempDir dir;
    // Records every message box shown while the test runs; tests of valid files require it to stay
    // empty.
    testsupport::MessageBoxCapture boxes;
};

TEST_F(ParseAC3Test, WorkedExampleOfFiveOneAt448kbps) {
    // Ten million bytes at 448 kbps: 80,000,000 bits / 448,000 bits per second = 178.571 s, shown
    // as 00:02:58.571.
    auto record = Analyse(WriteSized("movie.ac3", BuildAc3({}), 10000000));
    EXPECT_EQ(0, record.Result);
    EXPECT_EQ("", U8(record.LastError));
    EXPECT_EQ("movie.ac3", U8(record.FileName));
    // 10,000,000 / 1,048,576 = 9.537, rounded to 9.54 Mb.
    EXPECT_EQ("9.54 Mb ( 10,000,000 bytes )", U8(record.FileSize));
    EXPECT_EQ("AC3 Dolby Digital", U8(record.Codec));
    EXPECT_EQ("48 kHz", U8(record.SamplingRate));
    EXPECT_EQ("448 kbps", U8(record.Bitrate));
    EXPECT_EQ("00:02:58.571", U8(record.Length));
    EXPECT_EQ("3/2 (L,C,R,l,r) + LFE ch", U8(record.Channels));
    EXPECT_EQ("Center mix level -3.0 dB", U8(record.AdditionalInfo));
    for (const auto* tag : {&record.Title, &record.Artist, &record.Album, &record.Genre,
                            &record.Year, &record.Comment, &record.TrackNum})
        EXPECT_TRUE(tag->empty());
    EXPECT_TRUE(boxes.shown().empty());
}

// The code byte holds fscod in its top two bits: 0x41 is fscod 1 with frmsizecod 1, and 1 >> 1 = 0
// selects 32 kbps. 0xC0 | 8 is fscod 3 with frmsizecod 8, and 8 >> 1 = 4 selects 64 kbps. 37 >> 1
// = 18 gives 640 kbps, while 38 gives an undefined rate.
TEST_F(ParseAC3Test, HeaderFieldsGiveTheirTexts) {
    struct Case {
        const char* what;
        Ac3Header header;
        const char* samplingRate;
        const char* bitrate;
        // 64,000 bytes is 512,000 bits: 512,000 / 448,000 = 1.143 s, 512,000 / 32,000 = 16 s, and
        // there is no length when the rate is undefined.
        const char* length; // of a 64,000-byte file
        const char* channels;
        const char* info;
    } cases[] = {
        {"44.1 kHz at 32 kbps, lowest bit of frmsizecod dropped",
         {.codeByte = 0x41, .acmod = 2, .lfeon = 0},
         "44.1 kHz",
         "32 kbps",
         "00:00:16.000",
         "2/0 (L,R) ch",
         ""},
        {"fscod 3",
         {.codeByte = 0xC0 | 8},
         "0 kHz",
         "64 kbps",
         "00:00:08.000",
         "3/2 (L,C,R,l,r) + LFE ch",
         "Center mix level -3.0 dB"},
        {"frmsizecod 37 is the last defined rate",
         {.codeByte = 37},
         "48 kHz",
         "640 kbps",
         "00:00:00.800",
         "3/2 (L,C,R,l,r) + LFE ch",
         "Center mix level -3.0 dB"},
        {"frmsizecod 38 has no rate and no length",
         {.codeByte = 38},
         "48 kHz",
         "undefined kbps",
         "",
         "3/2 (L,C,R,l,r) + LFE ch",
         "Center mix level -3.0 dB"},
        {"Dolby Surround stereo",
         {.acmod = 2, .dsurmod = 2, .lfeon = 0},
         "48 kHz",
         "448 kbps",
         "00:00:01.143",
         "2/0 (L,R) Surround Encoded ch",
         ""},
        {"dsurmod 1 is not surround encoded",
         {.acmod = 2, .dsurmod = 1},
         "48 kHz",
         "448 kbps",
         "00:00:01.143",
         "2/0 (L,R) + LFE ch",
         ""},
        {"mono with a small room",
         {.acmod = 1, .lfeon = 0, .audprodie = true, .roomtyp = 2},
         "48 kHz",
         "448 kbps",
         "00:00:01.143",
         "1/0 (C) ch",
         "Small room, flat monitor"},
        {"room type behind compression and language codes",
         {.acmod = 0,
          .lfeon = 0,
          .compre = true,
          .langcode = true,
          .audprodie = true,
          .roomtyp = 1},
         "48 kHz",
         "448 kbps",
         "00:00:01.143",
         "1+1 ch",
         "Large room, X curve monitor"},
        {"no production info, no room",
         {.acmod = 1, .lfeon = 0},
         "48 kHz",
         "448 kbps",
         "00:00:01.143",
         "1/0 (C) ch",
         ""},
        {"2/2 has a surround level only",
         {.acmod = 6, .surmixlev = 2},
         "48 kHz",
         "448 kbps",
         "00:00:01.143",
         "2/2 (L,R,l,r) + LFE ch",
         "Surround mix level 0 dB"},
        {"reserved centre level falls through to surround",
         {.acmod = 5, .cmixlev = 3},
         "48 kHz",
         "448 kbps",
         "00:00:01.143",
         "3/1 (L,C,R,l) + LFE ch",
         "Surround mix level -6.0 dB"},
        {"3/0 centre level",
         {.acmod = 3, .cmixlev = 2, .lfeon = 0},
         "48 kHz",
         "448 kbps",
         "00:00:01.143",
         "3/0 (L,C,R) ch",
         "Center mix level -6.0 dB"},
        {"2/1",
         {.acmod = 4, .surmixlev = 0, .lfeon = 0},
         "48 kHz",
         "448 kbps",
         "00:00:01.143",
         "2/1 (L,R,l) ch",
         "Surround mix level -3.0 dB"},
        {"4.5 dB centre",
         {.acmod = 7, .cmixlev = 1},
         "48 kHz",
         "448 kbps",
         "00:00:01.143",
         "3/2 (L,C,R,l,r) + LFE ch",
         "Center mix level -4.5 dB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same file name is rewritten for each case inside the one test directory.
        auto record = Analyse(WriteSized("a.ac3", BuildAc3(c.header), 64000));
        EXPECT_EQ(0, record.Result);
        EXPECT_EQ(c.samplingRate, U8(record.SamplingRate));
        EXPECT_EQ(c.bitrate, U8(record.Bitrate));
        EXPECT_EQ(c.length, U8(record.Length));
        EXPECT_EQ(c.channels, U8(record.Channels));
        EXPECT_EQ(c.info, U8(record.AdditionalInfo));
    }
    EXPECT_TRUE(boxes.shown().empty());
}

// The syncinfo and the start of the bit stream information of an E-AC-3 frame. Its bit stream
// id sits where AC-3 has it.
struct Eac3Header {
    unsigned streamType = 0;
    // 384 words are 768 bytes. Six blocks are 1536 samples, which last 32 ms at 48 kHz, so 6,144
    // bits / 0.032 s = 192 kbps, and 240,000 bytes then last 10 s.
    unsigned frameWords = 384; // frame size in 16-bit words
    unsigned fscod = 0;
    // With fscod 0 to 2 this is numblkscod, giving 1, 2, 3 or 6 blocks. With fscod 3 it is fscod2,
    // the reduced rates 24, 22.05 and 16 kHz with six blocks, and value 3 gives a non-valid file.
    unsigned blocksOrRate = 3; // numblkscod, or fscod2 when fscod is 3
    unsigned acmod = 7;
    unsigned lfeon = 1;
    // 11 and 16 are both accepted; 17 and 31 make the file non-valid.
    unsigned bsid = 16;
    // Mixing metadata: the Lo/Ro mix levels (8: none written) and a mixdef with data.
    bool mixing = false;
    // Only the low three bits reach the stream, each behind three one bits, so 8 is written as 0;
    // centre 5 reads as -4.5 dB, 4 as -3.0 dB and 0 as +3.0 dB, and surround 7 reads as -inf dB.
    unsigned center = 8;
    unsigned surround = 8;
    // Informational metadata.
    bool info = false;
    unsigned dsurmod = 0;
    unsigned roomtyp = 0;
};

// Skipped fields hold all ones, and every optional field before the ones looked for is
// present, so that a parser that loses its place reads nonsense.
Bytes BuildEac3(const Eac3Header& h) {
    BitWriter bits;
    // Sync word, 2-bit stream type, 3-bit substream id and an 11-bit frame size stored as words
    // minus one.
    bits.Put(0x0B77, 16);
    bits.Put(h.streamType, 2);
    bits.Put(0, 3); // substreamid
    bits.Put(h.frameWords - 1, 11);
    bits.Put(h.fscod, 2);
    bits.Put(h.blocksOrRate, 2);
    bits.Put(h.acmod, 3);
    bits.Put(h.lfeon, 1);
    bits.Put(h.bsid, 5);
    // acmod 0 is 1+1 dual mono, so the per-program fields appear twice.
    const unsigned programs = h.acmod == 0 ? 2 : 1;
    // A reduced rate always means six blocks; otherwise numblkscod indexes the block counts.
    const unsigned blocks = h.fscod == 3 ? 6 : std::array{1u, 2u, 3u, 6u}[h.blocksOrRate];
    for (unsigned p = 0; p < programs; ++p)
        bits.Put(0x3FFF, 14); // dialnorm, compre, compr
    if (h.streamType == 1)
        bits.Put(0x1FFFF, 17); // chanmape, chanmap
    bits.Put(h.mixing, 1);
    if (h.mixing) {
        // The downmix mode and levels exist only for layouts beyond 2/0, and each level only when
        // its channel exists.
        if (h.acmod > 2) {
            bits.Put(3, 2); // dmixmod
            if (h.acmod & 1)
                bits.Put(7 << 3 | (h.center & 7), 6);
            if (h.acmod & 4)
                bits.Put(7 << 3 | (h.surround & 7), 6);
        }
        // lfemixlevcode plus a 5-bit level.
        if (h.lfeon)
            bits.Put(0x3F, 6);
        // Program scale factors and mixdef exist only for independent streams.
        if (h.streamType == 0) {
            for (unsigned p = 0; p < programs; ++p)
                bits.Put(0x7F, 7); // pgmscle, pgmscl
            bits.Put(0x7F, 7);     // extpgmscle, extpgmscl
            // mixdef 3 is followed by a 5-bit length; the data is length + 2 bytes, here 1 + 2 = 3
            // bytes or 24 bits.
            bits.Put(3, 2);        // mixdef: length and data
            bits.Put(1, 5);
            bits.Put(0xFFFFFF, 24);
            if (h.acmod < 2)
                for (unsigned p = 0; p < programs; ++p)
                    bits.Put(0x7FFF, 15); // paninfoe, panmean, paninfo
            bits.Put(1, 1);               // frmmixcfginfoe
            // With one block each block has 5 bits of mix configuration; otherwise each block has
            // a 1-bit flag, set here, before its 5 bits.
            for (unsigned b = 0; b < blocks; ++b)
                bits.Put(blocks == 1 ? 0x1F : 0x3F, blocks == 1 ? 5 : 6);
        }
    }
    bits.Put(h.info, 1);
    if (h.info) {
        bits.Put(0x1F, 5); // bsmod, copyrightb, origbs
        if (h.acmod == 2)
            bits.Put(h.dsurmod << 2 | 3, 4);
        if (h.acmod >= 6)
            bits.Put(3, 2);
        // Each program has its own production info; only the first program's room type appears in
        // the expected text.
        for (unsigned p = 0; p < programs; ++p) {
            bits.Put(1, 1);    // audprodie
            bits.Put(0x1F, 5); // mixlevel
            bits.Put(h.roomtyp, 2);
            bits.Put(1, 1); // adconvtyp
        }
    }
    Bytes out = bits.bytes();
    // Bytes past the written fields are ones, so reading beyond them meets nonsense rather than
    // zeros.
    out.resize(64, 0xFF);
    return out;
}

// Bit stream ids 11 to 16: rate from fscod (or the reduced rates of fscod2), bitrate from the
// frame size and the blocks per frame, the AC-3 layout texts. The file counts as audio.
TEST_F(ParseAC3Test, EnhancedStreamsReadWithTheirOwnSyntax) {
    struct Case {
        const char* what;
        Eac3Header header;
        const char* rate;
        const char* bitrate;
        const char* channels;
        // Length uses the exact rate: 70 bytes per 256 samples at 44.1 kHz is 96,468.75 bps, and
        // 1,920,000 / 96,468.75 = 19.903 s, though the rate is shown as 96 kbps.
        const char* length; // of 240,000 bytes
    } cases[] = {
        {"5.1, 48 kHz, six blocks",
         {},
         "48 kHz",
         "192 kbps",
         "3/2 (L,C,R,l,r) + LFE ch",
         "00:00:10.000"},
        {"stereo, 44.1 kHz, one block",
         {.frameWords = 35, .fscod = 1, .blocksOrRate = 0, .acmod = 2, .lfeon = 0},
         "44.1 kHz",
         "96 kbps",
         "2/0 (L,R) ch",
         "00:00:19.903"},
        {"32 kHz, three blocks",
         {.frameWords = 96, .fscod = 2, .blocksOrRate = 2, .acmod = 6},
         "32 kHz",
         "64 kbps",
         "2/2 (L,R,l,r) + LFE ch",
         "00:00:30.000"},
        {"24 kHz",
         {.fscod = 3, .blocksOrRate = 0},
         "24 kHz",
         "96 kbps",
         "3/2 (L,C,R,l,r) + LFE ch",
         "00:00:20.000"},
        {"22.05 kHz, bit stream id 11",
         {.fscod = 3, .blocksOrRate = 1, .bsid = 11},
         "22.05 kHz",
         "88 kbps",
         "3/2 (L,C,R,l,r) + LFE ch",
         "00:00:21.769"},
        {"16 kHz mono, dependent stream",
         {.streamType = 1, .fscod = 3, .blocksOrRate = 2, .acmod = 1, .lfeon = 0},
         "16 kHz",
         "64 kbps",
         "1/0 (C) ch",
         "00:00:30.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto record = Analyse(WriteSized("e.ac3", BuildEac3(c.header), 240000));
        EXPECT_EQ(0, record.Result) << U8(record.LastError);
        EXPECT_EQ("E-AC3 Dolby Digital Plus", U8(record.Codec));
        EXPECT_EQ(c.rate, U8(record.SamplingRate));
        EXPECT_EQ(c.bitrate, U8(record.Bitrate));
        EXPECT_EQ(c.channels, U8(record.Channels));
        EXPECT_EQ(c.length, U8(record.Length));
        EXPECT_EQ("", U8(record.AdditionalInfo));
    }
    EXPECT_TRUE(boxes.shown().empty());
}

// The mixing and informational metadata that an E-AC-3 header may carry give the texts that
// AC-3 shows: Surround Encoded, then one of centre mix level, surround mix level, room type.
TEST_F(ParseAC3Test, EnhancedStreamMetadata) {
    struct Case {
        const char* what;
        Eac3Header header;
        const char* channels;
        const char* info;
    } cases[] = {
        {"centre and surround mix levels",
         {.mixing = true, .center = 5, .surround = 6},
         "3/2 (L,C,R,l,r) + LFE ch",
         "Center mix level -4.5 dB"},
        {"surround mix level of 2/2, one block",
         {.blocksOrRate = 0, .acmod = 6, .lfeon = 0, .mixing = true, .surround = 7},
         "2/2 (L,R,l,r) ch",
         "Surround mix level -inf dB"},
        {"room type after the mixing metadata",
         {.acmod = 3, .mixing = true, .center = 0, .info = true, .roomtyp = 1},
         "3/0 (L,C,R) + LFE ch",
         "Center mix level +3.0 dB"},
        {"room type alone",
         {.info = true, .roomtyp = 2},
         "3/2 (L,C,R,l,r) + LFE ch",
         "Small room, flat monitor"},
        {"surround encoded stereo",
         {.acmod = 2, .lfeon = 0, .mixing = true, .info = true, .dsurmod = 2},
         "2/0 (L,R) Surround Encoded ch",
         ""},
        {"not surround encoded",
         {.acmod = 2, .info = true, .dsurmod = 1},
         "2/0 (L,R) + LFE ch",
         ""},
        {"dual mono with two programs",
         {.acmod = 0, .lfeon = 0, .mixing = true, .info = true, .roomtyp = 1},
         "1+1 ch",
         "Large room, X curve monitor"},
        {"dependent stream with a channel map",
         {.streamType = 1, .acmod = 5, .mixing = true, .center = 4},
         "3/1 (L,C,R,l) + LFE ch",
         "Center mix level -3.0 dB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto record = Analyse(WriteSized("e.ac3", BuildEac3(c.header), 240000));
        EXPECT_EQ(0, record.Result) << U8(record.LastError);
        EXPECT_EQ(c.channels, U8(record.Channels));
        EXPECT_EQ(c.info, U8(record.AdditionalInfo));
    }
}

// Neither syntax describes these: non-valid, never figures read from the wrong places.
TEST_F(ParseAC3Test, StreamsOfNeitherSyntaxAreNonValid) {
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"reserved reduced rate", BuildEac3({.fscod = 3, .blocksOrRate = 3})},
        {"reserved stream type", BuildEac3({.streamType = 3})},
        {"bit stream id 17", BuildEac3({.bsid = 17})},
        {"bit stream id 31", BuildEac3({.bsid = 31})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A capture per case, so each rejection must raise exactly one box.
        testsupport::MessageBoxCapture capture;
        auto record = Analyse(WriteSized("bad.ac3", c.bytes, 240000));
        EXPECT_EQ(1, record.Result);
        EXPECT_EQ("bad.ac3 is non-valid AC3 file!", U8(record.LastError));
        // A rejected file keeps the AC-3 codec text while the figures stay empty.
        EXPECT_EQ("AC3 Dolby Digital", U8(record.Codec));
        for (const std::u16string* field :
             {&record.SamplingRate, &record.Bitrate, &record.Channels, &record.Length})
            EXPECT_EQ("", U8(*field));
        EXPECT_EQ(1u, capture.shown().size());
    }
}

TEST_F(ParseAC3Test, SyncWordOnlyAtTheStartOfALongEnoughFile) {
    Bytes frame = BuildAc3({});
    Bytes behindRiff = frame;
    behindRiff.insert(behindRiff.begin(), {'R', 'I', 'F', 'F', 0, 0, 0, 0});
    Bytes shifted = frame;
    shifted.insert(shifted.begin(), 0);
    struct Case {
        const char* what;
        Bytes bytes;
        bool valid;
    } cases[] = {
        {"empty file", {}, false},
        {"20 bytes", Bytes(frame.begin(), frame.begin() + 20), false},
        {"21 bytes", Bytes(frame.begin(), frame.begin() + 21), true},
        {"behind a RIFF header", behindRiff, false},
        {"one byte late", shifted, false},
        {"byte-swapped sync word",
         Bytes{0x77, 0x0B, 0, 0, 0x1E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Written without WriteSized, so the file holds exactly these bytes; 20 bytes are rejected
        // and 21 accepted.
        control::AnalysisRecord record = Analyse(dir.Write("x.ac3", c.bytes));
        EXPECT_EQ("AC3 Dolby Digital", U8(record.Codec));
        if (c.valid) {
            EXPECT_EQ(0, record.Result);
            // The 448 kbps comes from frmsizecod 30 in byte 4, which the 21-byte file still holds.
            EXPECT_EQ("448 kbps", U8(record.Bitrate));
            continue;
        }
        EXPECT_EQ(1, record.Result);
        EXPECT_EQ("x.ac3 is non-valid AC3 file!", U8(record.LastError));
        EXPECT_EQ("", U8(record.SamplingRate));
        EXPECT_EQ("", U8(record.Channels));
    }
    // One box per rejected file, not kept on top.
    ASSERT_EQ(5u, boxes.shown().size());
    EXPECT_EQ("Error!", U8(boxes.shown()[0].caption));
    EXPECT_EQ("x.ac3 is non-valid AC3 file!", U8(boxes.shown()[0].text));
    EXPECT_EQ(unsigned{platform::MB_ICONEXCLAMATION}, boxes.shown()[0].flags);
}

// getline yields no field after a final tab, so a line ending in a tab fails the five-field check.
std::vector<std::string> TabFields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');)
        fields.push_back(field);
    return fields;
}

// Files made by ffmpeg's encoder (tests/fixtures/ac3/make_fixtures.sh) against what ffprobe
// read from them when they were made: sampling rate, channel layout and bitrate.
TEST(ParseAC3Encoder, RealFilesShowWhatFfprobeReads) {
    const char* ac3 = "AC3 Dolby Digital";
    const char* eac3 = "E-AC3 Dolby Digital Plus";
    struct Row {
        const char* file;
        const char* codec;
        const char* layout; // as ffprobe names it
        const char* channels;
        const char* info; // from the encoder options
    } rows[] = {
        {"mono-32000-small-room.ac3", ac3, "mono", "1/0 (C) ch", "Small room, flat monitor"},
        {"stereo-48000-surround.ac3", ac3, "stereo", "2/0 (L,R) Surround Encoded ch", ""},
        {"quad-48000.ac3", ac3, "quad(side)", "2/2 (L,R,l,r) ch", "Surround mix level -6.0 dB"},
        {"5.1-44100-center.ac3", ac3, "5.1(side)", "3/2 (L,C,R,l,r) + LFE ch",
         "Center mix level -4.5 dB"},
        {"eac3-5.1-48000.ac3", eac3, "5.1(side)", "3/2 (L,C,R,l,r) + LFE ch", ""},
        {"eac3-stereo-44100.ac3", eac3, "stereo", "2/0 (L,R) ch", ""},
        {"eac3-stereo-48000-surround.ac3", eac3, "stereo", "2/0 (L,R) Surround Encoded ch", ""},
        {"eac3-5.1-48000-small-room.ac3", eac3, "5.1(side)", "3/2 (L,C,R,l,r) + LFE ch",
         "Small room, flat monitor"},
    };
    const std::string folder = SONO_SOURCE_DIR "/tests/fixtures/ac3/";
    std::ifstream probe(folder + "ffprobe.tsv");
    ASSERT_TRUE(probe.good());
    testsupport::MessageBoxCapture boxes;
    size_t checked = 0;
    for (std::string line; std::getline(probe, line);) {
        const std::vector<std::string> f = TabFields(line); // file, rate, channels, layout, bps
        ASSERT_EQ(5u, f.size()) << line;
        SCOPED_TRACE(f[0]);
        const Row* row = std::find_if(std::begin(rows), std::end(rows),
                                      [&](const Row& r) { return f[0] == r.file; });
        // Every line of ffprobe.tsv must name a file in the table.
        ASSERT_NE(std::end(rows), row);
        EXPECT_EQ(row->layout, f[3]);
        char rate[32];
        // %g prints 48000 / 1000 as 48 and 44100 / 1000 as 44.1, matching the analysis texts.
        std::snprintf(rate, sizeof rate, "%g kHz", std::stod(f[1]) / 1000);

        auto record = Analyse(folder + f[0]);
        EXPECT_EQ(0, record.Result);
        EXPECT_EQ(row->codec, U8(record.Codec));
        EXPECT_EQ(rate, U8(record.SamplingRate));
        // Integer division of ffprobe's bits per second, so 448000 becomes 448 kbps.
        EXPECT_EQ(std::to_string(std::stoi(f[4]) / 1000) + " kbps", U8(record.Bitrate));
        EXPECT_EQ(row->channels, U8(record.Channels));
        EXPECT_EQ(row->info, U8(record.AdditionalInfo));
        // Only the presence of a length is checked, not its value.
        EXPECT_FALSE(record.Length.empty());
        ++checked;
    }
    // ffprobe.tsv must have as many lines as the table has rows.
    EXPECT_EQ(std::size(rows), checked);
    EXPECT_TRUE(boxes.shown().empty());
}

} // namespace
