// Files made by encoders and taggers, analysed and compared with what ffprobe or mutagen read
// from the same file: the formats and tag shapes that other programs write in the wild.
#include "control/analysis/AnalysisDriver.h"
#include "platform/CodePage.h"
#include "tests/control/AnalyseForTest.h"
#include "tests/support/TestSupport.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>

using testsupport::U8;

namespace {

constexpr char Python[] = "/usr/bin/python3";

// Wraps the text in single quotes for the shell. Each embedded quote becomes '\'' (close, escaped
// quote, reopen), so it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string RunTool(const std::string& command) {
    std::string output;
    // A nonzero exit fails the test, but the output is still returned and used.
    EXPECT_EQ(0, testsupport::RunCommand(command, &output)) << command;
    // Trailing newlines and carriage returns are stripped, so a one-line printout compares
    // directly with a record field.
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    return output;
}

// "key=value" lines of ffprobe for the entries.
std::map<std::string, std::string> Probe(const std::string& path, const std::string& entries) {
    // noprint_wrappers=1 makes ffprobe print bare key=value lines. Tags come out with a "TAG:"
    // prefix, as the lookups below show.
    std::istringstream lines(RunTool("ffprobe -v error -show_entries " + entries +
                                     " -of default=noprint_wrappers=1 " + Quote(path)));
    std::map<std::string, std::string> values;
    for (std::string line; std::getline(lines, line);)
        if (const size_t eq = line.find('='); eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    return values;
}

// What a short Python script using mutagen prints for the file (sys.argv[1]).
std::string Mutagen(const std::string& script, const std::string& path) {
    return RunTool(std::string(Python) + " -c " + Quote(script) + " " + Quote(path));
}

double Seconds(const std::u16string& length) {
    int hours = 0, minutes = 0;
    // seconds starts at -1, so an empty or unparsable length gives a negative total that fails any
    // nearness check against a real duration.
    double seconds = -1;
    std::sscanf(U8(length).c_str(), "%d:%d:%lf", &hours, &minutes, &seconds);
    return hours * 3600.0 + minutes * 60.0 + seconds;
}

class PeerReadingsTest : public ::testing::Test {
  protected:
    // A GTEST_SKIP in SetUp skips the test body, so tests run only where every tool and mutagen
    // are present.
    void SetUp() override {
        const char* tools[] = {"ffmpeg", "ffprobe", "oggenc", "wavpack"};
        for (const char* tool : tools)
            if (testsupport::RunCommand("command -v " + std::string(tool) + " >/dev/null") != 0)
                GTEST_SKIP() << tool << " is not installed";
        if (testsupport::RunCommand(std::string(Python) + " -c 'import mutagen' 2>/dev/null") != 0)
            GTEST_SKIP() << "python3-mutagen is not installed";
    }

    // Makes a 440 Hz tone of the given length, 3.675 s by default. The options pick the rate,
    // channels, codec and format, and -y overwrites any earlier file.
    std::string Sine(const std::string& name, const std::string& options,
                     const std::string& seconds = "3.675") {
        const std::string path = dir.path() + "/" + name;
        RunTool("ffmpeg -v error -f lavfi -i sine=frequency=440:duration=" + seconds + " " +
                options + " -y " + Quote(path));
        return path;
    }

    testsupport::TempDir dir;
    testsupport::MessageBoxCapture boxes;
};

// LIST INFO tags as ffmpeg writes them; then a megabyte of cover art in an "id3 " chunk after
// the audio, which adds nothing to the length.
TEST_F(PeerReadingsTest, WaveTagsAndChunksAfterTheAudio) {
    const std::string path =
        Sine("tagged.wav", "-ar 44100 -ac 2 -c:a pcm_s16le -metadata title=Títle -metadata "
                           "artist=Artist -metadata album=Album -metadata date=2001 -metadata "
                           "genre=Folk -metadata comment=Said -metadata track=7");
    auto probe = Probe(path, "format=duration:format_tags");
    auto record = controltest::Analyse(path);
    EXPECT_EQ(0, record.Result);
    EXPECT_EQ(probe["TAG:title"], U8(record.Title));
    EXPECT_EQ(probe["TAG:artist"], U8(record.Artist));
    EXPECT_EQ(probe["TAG:album"], U8(record.Album));
    EXPECT_EQ(probe["TAG:date"], U8(record.Year));
    EXPECT_EQ(probe["TAG:genre"], U8(record.Genre));
    EXPECT_EQ(probe["TAG:comment"], U8(record.Comment));
    EXPECT_EQ(probe["TAG:track"], U8(record.TrackNum));
    // 0.0005 s is half a millisecond, the resolution of the record's length text.
    EXPECT_NEAR(std::stod(probe["duration"]), Seconds(record.Length), 0.0005);

    // Adds an ID3v2 chunk holding a new title and a 1,000,000-byte picture after the audio. The
    // file grows by about a megabyte, but the length must stay 3.675 s.
    Mutagen("import sys\nfrom mutagen.wave import WAVE\nfrom mutagen.id3 import TIT2, APIC\n"
            "f = WAVE(sys.argv[1])\nf.add_tags()\nf.tags.add(TIT2(encoding=3, text='From ID3'))\n"
            "f.tags.add(APIC(encoding=0, mime='image/jpeg', type=3, desc='', data=b'\\xff' * "
            "1000000))\nf.save()\n",
            path);
    record = controltest::Analyse(path);
    EXPECT_EQ(Mutagen("import sys\nfrom mutagen.wave import WAVE\n"
                      "print(WAVE(sys.argv[1]).tags['TIT2'].text[0])\n",
                      path),
              U8(record.Title));
    EXPECT_EQ("Artist", U8(record.Artist)); // INFO fills what the ID3v2 tag leaves empty
    EXPECT_NEAR(3.675, Seconds(record.Length), 0.0005);
    const double mutagenLength = std::stod(Mutagen(
        "import sys\nfrom mutagen.wave import WAVE\nprint(WAVE(sys.argv[1]).info.length)\n", path));
    EXPECT_NEAR(mutagenLength, Seconds(record.Length), 0.0005);
}

// The 64-bit form, as ffmpeg writes it when asked.
TEST_F(PeerReadingsTest, Rf64Wave) {
    const std::string path = Sine("big.wav", "-ar 48000 -ac 2 -c:a pcm_s24le -rf64 always");
    auto probe = Probe(path, "stream=sample_rate,channels:format=duration");
    auto record = controltest::Analyse(path);
    EXPECT_EQ(0, record.Result) << U8(record.LastError);
    EXPECT_EQ(probe["sample_rate"] + " Hz", U8(record.SamplingRate));
    EXPECT_EQ(probe["channels"] + " channels", U8(record.Channels));
    EXPECT_NEAR(std::stod(probe["duration"]), Seconds(record.Length), 0.0005);
}

// MPEG-2.5 from libmp3lame at 8, 11.025 and 12 kHz. The peers take the encoder's delay and
// padding off the length; a frame here is 72 to 48 ms.
TEST_F(PeerReadingsTest, Mpeg25FromLame) {
    // 0.25 s of tolerance spans a few frames, enough for the encoder delay and padding that the
    // peers remove and the record keeps.
    for (const char* rate : {"8000", "11025", "12000"}) {
        SCOPED_TRACE(rate);
        const std::string path = Sine(std::string("low-") + rate + ".mp3",
                                      std::string("-ar ") + rate + " -ac 1 -c:a libmp3lame -q:a 7");
        auto probe = Probe(path, "stream=sample_rate:format=duration");
        auto record = controltest::Analyse(path);
        EXPECT_EQ(0, record.Result) << U8(record.LastError);
        EXPECT_EQ("MPA-2.5 Layer III", U8(record.Codec));
        EXPECT_EQ(probe["sample_rate"] + " Hz", U8(record.SamplingRate));
        EXPECT_NEAR(std::stod(probe["duration"]), Seconds(record.Length), 0.25);
    }
}

// oggenc's comments, then a cover picture that mutagen adds before them, large enough to
// spread the comment packet over many pages; the length comes from the last page.
TEST_F(PeerReadingsTest, OggVorbisCommentsAndLength) {
    // The source is a 2.5 s stereo WAV that oggenc encodes below.
    const std::string wav = Sine("src.wav", "-ar 44100 -ac 2", "2.5");
    const std::string path = dir.path() + "/song.ogg";
    // -N sets the track number. The DESCRIPTION comment is expected in the record's Comment field,
    // as the check below compares.
    RunTool("oggenc -Q -q 1 -t 'Ünïcode title' -a Artist -l Album -d 1999 -G Jazz -N 4 -c "
            "'DESCRIPTION=Said' -o " +
            Quote(path) + " " + Quote(wav));
    const char* readTags = "import sys\nfrom mutagen.oggvorbis import OggVorbis\n"
                           "f = OggVorbis(sys.argv[1])\n"
                           "for k in ['title','artist','album','date','genre','description',"
                           "'tracknumber']: print(f[k][0])\nprint(f.info.length)\n";
    // Reads mutagen's eight printed lines in the script's order: seven tags, then the length.
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        std::istringstream peer(Mutagen(readTags, path));
        std::string title, artist, album, date, genre, comment, track, length;
        for (std::string* line :
             {&title, &artist, &album, &date, &genre, &comment, &track, &length})
            std::getline(peer, *line);
        auto record = controltest::Analyse(path);
        EXPECT_EQ(0, record.Result);
        EXPECT_EQ(title, U8(record.Title));
        EXPECT_EQ(artist, U8(record.Artist));
        EXPECT_EQ(album, U8(record.Album));
        EXPECT_EQ(date, U8(record.Year));
        EXPECT_EQ(genre, U8(record.Genre));
        EXPECT_EQ(comment, U8(record.Comment));
        EXPECT_EQ(track, U8(record.TrackNum));
        EXPECT_NEAR(std::stod(length), Seconds(record.Length), 0.0005);
    };
    check("as encoded");
    // The picture is 256 × 1200 = 307,200 bytes, and base64 grows it to about 409,600. It is put
    // first, and the old comments are appended after it.
    Mutagen("import sys, base64\nfrom mutagen.oggvorbis import OggVorbis\n"
            "from mutagen.flac import Picture\np = Picture()\np.type = 3\n"
            "p.mime = 'image/jpeg'\np.data = bytes(range(256)) * 1200\n"
            "f = OggVorbis(sys.argv[1])\nkept = list(f.tags)\nf.tags.clear()\n"
            "f.tags.append(('METADATA_BLOCK_PICTURE', base64.b64encode(p.write()).decode()))\n"
            "f.tags.extend(kept)\nf.save()\n",
            path);
    // This size confirms that the comment packet really grew large enough to span many pages
    // before the second check.
    ASSERT_GT(testsupport::ReadFileBytes(path).size(), 400000u);
    check("with a cover before the comments");
}

// DSD64 from a DSF file built here: the native rate is eight times the byte rate that
// ffprobe shows, and the length is ffprobe's.
TEST_F(PeerReadingsTest, WavPackDsd) {
    const std::string dsf = dir.path() + "/tone.dsf";
    // The DSF holds 705,600 one-bit samples per channel at 2,822,400 Hz, or 0.25 s. That is 88,200
    // bytes, rounded up to 22 blocks of 4096 for each of the two channels.
    Mutagen("import sys, struct\nrate = 2822400\nsamples = rate // 4\nblock = 4096\n"
            "blocks = -(-(samples // 8) // block)\ndata = bytes([0x69]) * (block * blocks * 2)\n"
            "fmt = b'fmt ' + struct.pack('<QIIIIIIQII', 52, 1, 0, 2, 2, rate, 1, samples, "
            "block, 0)\nchunk = b'data' + struct.pack('<Q', 12 + len(data)) + data\n"
            "head = b'DSD ' + struct.pack('<QQQ', 28, 28 + len(fmt) + len(chunk), 0)\n"
            "open(sys.argv[1], 'wb').write(head + fmt + chunk)\n",
            dsf);
    const std::string path = dir.path() + "/tone.wv";
    // -y lets wavpack overwrite without asking, and its stderr is discarded.
    RunTool("wavpack -q -y " + Quote(dsf) + " -o " + Quote(path) + " 2>/dev/null");
    auto probe = Probe(path, "stream=sample_rate:format=duration");
    auto record = controltest::Analyse(path);
    EXPECT_EQ(0, record.Result) << U8(record.LastError);
    // ffprobe reports the byte rate, so eight times it must equal the record's native rate.
    EXPECT_EQ(std::to_string(std::stol(probe["sample_rate"]) * 8) + " Hz", U8(record.SamplingRate));
    EXPECT_EQ("2822400 Hz", U8(record.SamplingRate));
    EXPECT_EQ("1 bit/sample (DSD)", U8(record.AdditionalInfo));
    EXPECT_NEAR(std::stod(probe["duration"]), Seconds(record.Length), 0.0005);
}

// The year of an ID3v2.4 recording time and the track of an ID3v1.1 tag, as mutagen writes
// them.
TEST_F(PeerReadingsTest, RecordingTimeAndID3v1Track) {
    // The MP3 carries an ID3v2.4 TDRC of "2004-05-06T07:08". The record's year must be its first
    // four characters, as mutagen prints them.
    const std::string v24 = Sine("v24.mp3", "-ac 1 -c:a libmp3lame -b:a 64k");
    const std::string v1 = dir.path() + "/v1.mp3";
    // The copy is taken before the v2.4 tag is written, so v1.mp3 starts from untagged audio.
    RunTool("cp " + Quote(v24) + " " + Quote(v1));
    Mutagen("import sys\nfrom mutagen.id3 import ID3, TDRC, TIT2\nt = ID3()\n"
            "t.add(TDRC(encoding=3, text='2004-05-06T07:08'))\nt.add(TIT2(encoding=3, text='T'))\n"
            "t.save(sys.argv[1], v2_version=4)\n",
            v24);
    auto record = controltest::Analyse(v24);
    EXPECT_EQ(Mutagen("import sys\nfrom mutagen.id3 import ID3\n"
                      "print(str(ID3(sys.argv[1])['TDRC'].text[0])[:4])\n",
                      v24),
              U8(record.Year));

    // v1=2 writes an ID3v1.1 tag alongside the v2 tag. The v2 tag is then deleted, so only the
    // 128-byte tail holds "Old tag" and track 12.
    Mutagen("import sys\nfrom mutagen.id3 import ID3, TIT2, TRCK, delete\nt = ID3()\n"
            "t.add(TIT2(encoding=0, text='Old tag'))\nt.add(TRCK(encoding=0, text='12'))\n"
            "t.save(sys.argv[1], v1=2)\ndelete(sys.argv[1], delete_v1=False, delete_v2=True)\n",
            v1);
    record = controltest::Analyse(v1);
    EXPECT_EQ("Old tag", U8(record.Title));
    EXPECT_EQ(Mutagen("import sys\nfrom mutagen.id3 import ID3\n"
                      "print(ID3(sys.argv[1])['TRCK'].text[0])\n",
                      v1),
              U8(record.TrackNum));
}

} // namespace
