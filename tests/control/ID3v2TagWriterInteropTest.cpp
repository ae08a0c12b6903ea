// Tags that the writer makes, as the standard readers of this machine see them: mutagen (with
// the system's Python) and ffprobe.
#include "control/analysis/AnalysisDriver.h"
#include "control/writer/ID3v2TagWriter.h"
#include "platform/CodePage.h"
#include "tests/control/ID3v2WriterTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

using namespace writertest;
using testsupport::ReadFileBytes;
using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::U8;

namespace {

// The interpreter that runs every script here; SetUp checks that mutagen imports with it.
const char* const Python = "/usr/bin/python3";

// "tag FILE VERSION" gives the file a cover, lyrics, a user text and a player's comment in
// a tag of that version; "dump FILE" prints the frames as KEY<tab>hex of the UTF-8 value.
const char* const MutagenScript = R"PY(
import sys
from mutagen.id3 import ID3, APIC, USLT, TXXX, COMM

def tag(path, version):
    tags = ID3(path)
    encoding = 3 if version == 4 else 1
    tags.add(APIC(encoding=encoding, mime="image/png", type=3, desc="Обложка",
                  data=b"\x89PNG\r\n\x1a\n" + bytes((i * 7) % 256 for i in range(5000))))
    tags.add(USLT(encoding=encoding, lang="eng", desc="", text="Первая строка\nSecond line"))
    tags.add(TXXX(encoding=encoding, desc="MusicBrainz Album Id", text="1f2e3d4c"))
    tags.add(COMM(encoding=encoding, lang="eng", desc="iTunNORM", text=" 00000A3C 00000B1F"))
    tags.save(v2_version=version)

def dump(path):
    tags = ID3(path, translate=False)
    def put(key, value):
        print(key + "\t" + value.encode("utf-8").hex())
    print("version\t" + str(tags.version[1]).encode().hex())
    for key in ("TIT2", "TPE1", "TALB", "TYER", "TRCK"):
        put(key, str(tags[key]) if key in tags else "")
    put("TCON", tags["TCON"].genres[0] if "TCON" in tags and tags["TCON"].genres else "")
    for frame in tags.getall("COMM"):
        put("COMM:" + frame.desc, str(frame))
    for frame in tags.getall("APIC"):
        put("APIC", frame.mime + "|" + str(frame.type) + "|" + frame.desc + "|" + frame.data.hex())
    for frame in tags.getall("USLT"):
        put("USLT", frame.lang + "|" + frame.desc + "|" + frame.text)
    for frame in tags.getall("TXXX"):
        put("TXXX:" + frame.desc, str(frame))

globals()[sys.argv[1]](sys.argv[2], *[int(a) for a in sys.argv[3:]])
)PY";

// "make FILE KIND" gives an untagged MP3 file the tag of one row of the table below, as mutagen
// writes it (version 2.2, which mutagen reads but does not write, is laid out by hand);
// "frames FILE" prints every frame as mutagen reads it, one line each, sorted, without the
// text encoding (a write may store the same text in another encoding).
const char* const TableScript = R"PY(
import re, struct, sys
from mutagen.id3 import (ID3, APIC, COMM, TALB, TCOM, TCON, TDRC, TIT2, TPE1, TPE2, TPOS,
                         TRCK, TSOP, TXXX, USLT, TYER)

COVER = b"\x89PNG\r\n\x1a\n" + bytes((i * 7) % 256 for i in range(3000))

def common(tags, enc):
    tags.add(APIC(encoding=enc, mime="image/png", type=3, desc="Cover", data=COVER))
    tags.add(USLT(encoding=enc, lang="eng", desc="", text="Первая строка\nSecond line"))
    tags.add(TCOM(encoding=enc, text="Composer"))
    tags.add(TPOS(encoding=enc, text="1/2"))
    tags.add(TSOP(encoding=enc, text="Beatles, The"))
    tags.add(TXXX(encoding=enc, desc="MusicBrainz Album Id", text="1f2e3d4c"))
    tags.add(COMM(encoding=enc, lang="eng", desc="iTunNORM", text=" 00000A3C 00000B1F"))

def v22_frame(fid, data):
    return fid.encode() + struct.pack(">I", len(data))[1:] + data

def utf16(text):
    return b"\x01" + text.encode("utf-16") + b"\x00\x00"

def make_v22(path):
    body = (v22_frame("TT2", utf16("Песня")) + v22_frame("TP1", utf16("Группа")) +
            v22_frame("TAL", b"\x00Album\x00") + v22_frame("TYE", b"\x001999\x00") +
            v22_frame("TRK", b"\x003/12\x00") + v22_frame("TCO", b"\x00(17)\x00") +
            v22_frame("COM", b"\x00eng\x00Old comment") +
            v22_frame("PIC", b"\x00PNG\x03Cover\x00" + COVER) +
            v22_frame("ULT", b"\x00eng\x00La la la") + v22_frame("TCM", b"\x00Composer\x00") +
            v22_frame("TPA", b"\x001/2\x00") + v22_frame("TSP", b"\x00Beatles, The\x00") +
            b"\x00" * 64)
    size = bytes((len(body) >> s) & 0x7F for s in (21, 14, 7, 0))
    audio = open(path, "rb").read()
    open(path, "wb").write(b"ID3\x02\x00\x00" + size + body + audio)

def make(path, kind):
    if kind == "v22":
        return make_v22(path)
    tags = ID3()
    if kind == "v23-utf16" or kind == "long-title":
        title = "Заголовок " * 30 if kind == "long-title" else "夜に駆ける"
        for frame in (TIT2(encoding=1, text=title), TPE1(encoding=1, text="Кино"),
                      TALB(encoding=1, text="Звезда"), TYER(encoding=1, text="1989"),
                      TRCK(encoding=1, text="5/8"), TCON(encoding=1, text="Рок"),
                      COMM(encoding=1, lang="eng", desc="", text="Хорошая песня")):
            tags.add(frame)
        common(tags, 1)
        tags.save(path, v2_version=3)
    elif kind == "v24-utf8":
        for frame in (TIT2(encoding=3, text="Ünïcödé títle"), TPE1(encoding=3, text="Björk"),
                      TPE2(encoding=3, text=["Band", "Other band"]),
                      TALB(encoding=3, text="Début"), TDRC(encoding=3, text="1993-07-05T21:30:00"),
                      TRCK(encoding=3, text="2"), TCON(encoding=3, text="Pop"),
                      COMM(encoding=3, lang="eng", desc="", text="Très bien")):
            tags.add(frame)
        common(tags, 3)
        tags.save(path, v2_version=4)
    elif kind == "cp1251":
        # 8-bit text in code page 1251, as old Windows taggers wrote it; mutagen calls it Latin-1.
        def cp(text):
            return text.encode("cp1251").decode("latin-1")
        for frame in (TIT2(encoding=0, text=cp("Группа крови")), TPE1(encoding=0, text=cp("Кино")),
                      TALB(encoding=0, text=cp("Группа крови")), TYER(encoding=0, text="1988"),
                      TRCK(encoding=0, text="1"), TCON(encoding=0, text=cp("Рок")),
                      COMM(encoding=0, lang="rus", desc="", text=cp("Лучшая"))):
            tags.add(frame)
        common(tags, 1)
        tags.save(path, v2_version=3)

def frames(path):
    tags = ID3(path)
    print("version\t%d" % tags.version[1])
    lines = []
    for frame in tags.values():
        text = re.sub(r"encoding=<Encoding\.\w+: \d+>,? ?", "", repr(frame))
        lines.append(frame.HashKey + "\t" + text.encode("unicode_escape").decode("ascii"))
    for line in sorted(lines):
        print(line)

if sys.argv[1] == "make":
    make(sys.argv[2], sys.argv[3])
else:
    frames(sys.argv[2])
)PY";

// Wraps text in single quotes for the shell, turning each ' into '\'' (close, escaped quote,
// reopen): it's becomes 'it'\''s'. Every path and script path given to RunCommand goes through it.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs the program's own analysis on a file, with the path in UTF-16 and the code page for 8-bit
// text; the record's texts are what the writer is later given back.
control::AnalysisRecord AnalyseFile(const std::string& path, uint32_t codePage) {
    control::AnalysisRecord record;
    record.FilePath = platform::Utf8ToUtf16(path);
    record.CodePage = codePage;
    record.Result = control::AnalyseFile(record);
    return record;
}

// Turns the hex that the dump script prints back into bytes, two digits per byte, so "4f6b" gives
// "Ok"; a trailing odd digit is ignored, and std::stoi throws on a pair that is not hex.
std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

using Fields = std::map<std::string, std::string>;

// Each test needs both external readers. SetUp skips the test when either is missing, and only
// after both checks writes the dump script into dir_, which lives as long as the test.
class ID3v2TagWriterInteropTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (RunCommand(std::string(Python) + " -c 'import mutagen' 2>/dev/null") != 0)
            GTEST_SKIP() << "mutagen is missing for " << Python;
        if (RunCommand("ffprobe -version >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "ffprobe is missing";
        script_ = dir_.Write("mutagen_frames.py", std::string(MutagenScript));
    }

    // Has mutagen add its cover, lyrics, user text and player's comment in a tag of the given
    // version; an ASSERT_EQ in a void helper ends only this helper, so the caller goes on after a
    // failure.
    void Tag(const std::string& file, int version) const {
        ASSERT_EQ(0, RunCommand(std::string(Python) + " " + Quoted(script_) + " tag " +
                                Quoted(file) + " " + std::to_string(version)));
    }

    // Maps each key the dump prints to its UTF-8 value; a key printed twice keeps its last value,
    // and a failed run leaves the map empty, so later at() calls throw and fail the test.
    Fields Mutagen(const std::string& file) const {
        std::string output;
        EXPECT_EQ(0,
                  RunCommand(std::string(Python) + " " + Quoted(script_) + " dump " + Quoted(file),
                             &output));
        Fields fields;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) {
            const size_t tab = line.find('\t');
            if (tab != std::string::npos)
                fields[line.substr(0, tab)] = FromHex(line.substr(tab + 1));
        }
        return fields;
    }

    // Reads ffprobe's key=value lines, where nw=1 drops the section wrappers, giving keys such as
    // TAG:title and sample_rate; each line is split at its first '=', so a value may itself hold
    // '='.
    static Fields FFprobe(const std::string& file) {
        std::string output;
        EXPECT_EQ(0, RunCommand("ffprobe -v quiet -show_entries "
                                "format_tags=title,artist,album,date,genre,comment,track:"
                                "stream=sample_rate -of default=nw=1 " +
                                    Quoted(file),
                                &output));
        Fields fields;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) {
            const size_t equals = line.find('=');
            if (equals != std::string::npos)
                fields[line.substr(0, equals)] = line.substr(equals + 1);
        }
        return fields;
    }

    // The seven texts as both readers see them; the audio behind the tag found as before.
    static void ExpectSevenTexts(const Texts& texts, const Fields& mutagen, const Fields& ffprobe,
                                 const std::string& sampleRate) {
        EXPECT_EQ("3", mutagen.at("version"));
        EXPECT_EQ(U8(texts.title), mutagen.at("TIT2"));
        EXPECT_EQ(U8(texts.artist), mutagen.at("TPE1"));
        EXPECT_EQ(U8(texts.album), mutagen.at("TALB"));
        EXPECT_EQ(U8(texts.year), mutagen.at("TYER"));
        EXPECT_EQ(U8(texts.genre), mutagen.at("TCON"));
        EXPECT_EQ(U8(texts.comment), mutagen.at("COMM:"));
        EXPECT_EQ(U8(texts.trackNum), mutagen.at("TRCK"));

        EXPECT_EQ(U8(texts.title), ffprobe.at("TAG:title"));
        EXPECT_EQ(U8(texts.artist), ffprobe.at("TAG:artist"));
        EXPECT_EQ(U8(texts.album), ffprobe.at("TAG:album"));
        EXPECT_EQ(U8(texts.year), ffprobe.at("TAG:date"));
        EXPECT_EQ(U8(texts.genre), ffprobe.at("TAG:genre"));
        EXPECT_EQ(U8(texts.comment), ffprobe.at("TAG:comment"));
        EXPECT_EQ(U8(texts.trackNum), ffprobe.at("TAG:track"));
        EXPECT_EQ(sampleRate, ffprobe.at("sample_rate"));
    }

    TempDir dir_;
    std::string script_;
};

TEST_F(ID3v2TagWriterInteropTest, StandardReadersReadTheSevenTexts) {
    struct Case {
        const char* name;
        Texts texts;
        bool useUnicode;
        uint32_t codePage;
    } cases[] = {
        {"Unicode, Latin",
         {u"Café del Mar", u"Ånnika Öberg", u"Été", u"2003", u"Chillout", u"Très bien", u"4/10"},
         true,
         0},
        {"Unicode, Cyrillic",
         {u"Звезда по имени Солнце", u"Кино", u"Звезда", u"1989", u"Рок", u"Последний альбом",
          u"1/8"},
         true,
         0},
        {"Unicode, Japanese",
         {u"夜に駆ける", u"YOASOBI", u"THE BOOK", u"2020", u"J-Pop", u"とても良い曲です", u"7"},
         true,
         0},
        {"8-bit, code page 1252",
         {u"Café", u"Björk", u"Début", u"1993", u"Pop", u"Très bien", u"2"},
         false,
         1252},
    };
    // Each case writes a fresh copy of the sample: Latin, Cyrillic and Japanese texts as Unicode,
    // and Latin text as 8-bit in code page 1252.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string file = CopySourceFile("samples/tagged-cbr.mp3", dir.path());
        // Read before the write, so the value after it can only match if the audio is still found.
        const std::string sampleRate = FFprobe(file).at("sample_rate");
        ASSERT_TRUE(Write(file, c.texts, c.useUnicode, c.codePage));
        ExpectSevenTexts(c.texts, Mutagen(file), FFprobe(file), sampleRate);
    }
}

// Mutagen gives the sample a version 2.3 or 2.4 tag with extra frames. After the seven texts are
// written, each extra frame's dump must equal its dump from before, byte for byte, and a frame
// that is gone compares as "(missing)".
TEST_F(ID3v2TagWriterInteropTest, CoverLyricsAndUserTextsSurviveAWrite) {
    for (int version : {3, 4}) {
        SCOPED_TRACE("version 2." + std::to_string(version));
        TempDir dir;
        const std::string file = CopySourceFile("samples/tagged-cbr.mp3", dir.path());
        Tag(file, version);
        const Fields before = Mutagen(file);
        // Shows that the script really wrote the requested version, so the writer's conversion
        // from 2.4 is exercised.
        ASSERT_EQ(std::to_string(version), before.at("version"));
        const std::string sampleRate = FFprobe(file).at("sample_rate");

        const Texts texts = SampleTexts();
        ASSERT_TRUE(Write(file, texts));
        const Fields after = Mutagen(file);
        ExpectSevenTexts(texts, after, FFprobe(file), sampleRate);
        // Each key must occur exactly once before the write, so a comparison against "(missing)"
        // can only fail because the write lost the frame.
        for (const char* key : {"APIC", "USLT", "TXXX:MusicBrainz Album Id", "COMM:iTunNORM"}) {
            ASSERT_EQ(1u, before.count(key)) << key;
            EXPECT_EQ(before.at(key), after.count(key) ? after.at(key) : "(missing)") << key;
        }
    }
}

// The same round trip on fixture files tagged by mutagen in UTF-16 and UTF-8, checked for the
// cover alongside the seven texts.
TEST_F(ID3v2TagWriterInteropTest, TaggedFilesOfOtherTaggersKeepTheirCovers) {
    for (const char* name : {"mutagen-v23-utf16.mp3", "mutagen-v24-utf8.mp3"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        const std::string file =
            CopySourceFile(std::string("tests/fixtures/mp3/") + name, dir.path());
        const Fields before = Mutagen(file);
        const std::string sampleRate = FFprobe(file).at("sample_rate");
        const Texts texts = SampleTexts();
        ASSERT_TRUE(Write(file, texts));
        const Fields after = Mutagen(file);
        ExpectSevenTexts(texts, after, FFprobe(file), sampleRate);
        ASSERT_EQ(1u, before.count("APIC"));
        EXPECT_EQ(before.at("APIC"), after.count("APIC") ? after.at("APIC") : "(missing)");
    }
}

// Frames of every version 2.3 text frame, comment, lyrics and picture of a version 2.3 tag:
// an encoding of version 2.3, and a byte-order mark in front of UTF-16.
void ExpectValidVersion3Text(const Bytes& file) {
    // Byte 3, right after "ID3", is the tag's major version.
    ASSERT_GE(file.size(), 4u);
    EXPECT_EQ(3, file[3]);
    for (const FrameBytes& frame : Version3Frames(file)) {
        const bool encoded =
            frame.id[0] == 'T' || frame.id == "COMM" || frame.id == "USLT" || frame.id == "APIC";
        // Only text frames, COMM, USLT and APIC carry an encoding byte to check; empty frames have
        // none.
        if (!encoded || frame.data.empty())
            continue;
        SCOPED_TRACE(frame.id);
        // Version 2.3 knows only encodings 0 and 1.
        EXPECT_LE(frame.data[0], 1);
        // For UTF-16 text frames other than TXXX, the byte after the encoding must be 0xFF, so
        // only the little-endian mark FF FE passes.
        if (frame.data[0] == 1 && frame.id[0] == 'T' && frame.id != "TXXX" &&
            frame.data.size() > 1) {
            EXPECT_EQ(0xFF, frame.data[1]);
        }
    }
}

// Joins the lines in the map's sorted key order, so a mismatch shows up as a readable text
// difference.
std::string Lines(const std::map<std::string, std::string>& fields) {
    std::string text;
    for (const auto& [key, value] : fields)
        text += key + "\t" + value + "\n";
    return text;
}

// Each table row is made by mutagen, read by the program's analysis and written back as shown, in
// 8-bit and in Unicode, with and without an edited album: 5 rows × 2 × 2 = 20 writes. Every frame
// mutagen saw must come back the same, except that the version becomes 3 and, when edited, the
// album. The audio behind the tag must match byte for byte.
TEST_F(ID3v2TagWriterInteropTest, WritingWhatTheReaderShowsKeepsEveryFrameOfStandardFiles) {
    const std::string table = dir_.Write("table.py", std::string(TableScript));
    // Unlike Mutagen, this appends the values of lines that share a key, so two frames with one
    // hash key both take part in the comparison.
    auto frames = [&](const std::string& file) {
        std::string output;
        EXPECT_EQ(0,
                  RunCommand(std::string(Python) + " " + Quoted(table) + " frames " + Quoted(file),
                             &output));
        Fields fields;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) {
            const size_t tab = line.find('\t');
            if (tab != std::string::npos)
                fields[line.substr(0, tab)] += line.substr(tab + 1);
        }
        return fields;
    };
    struct Case {
        const char* kind;
        uint32_t codePage;
        const char* editedFrame; // how mutagen shows the album after the edit
    } cases[] = {
        {"v22", 1252, "TALB(text=['New album'])"},
        {"v23-utf16", 1252, "TALB(text=['New album'])"},
        {"v24-utf8", 1252, "TALB(text=['New album'])"},
        {"long-title", 1251, "TALB(text=['New album'])"},
        {"cp1251", 1251, "TALB(text=['New album'])"},
    };
    for (const Case& c : cases) {
        for (bool useUnicode : {false, true}) {
            for (bool edit : {false, true}) {
                SCOPED_TRACE(std::string(c.kind) + (useUnicode ? ", Unicode" : ", 8-bit") +
                             (edit ? ", album edited" : ", nothing edited"));
                TempDir dir;
                const std::string file = CopySourceFile("samples/tagged-cbr.mp3", dir.path());
                // The sample's own tag goes first: the rows bring tags of their own.
                ASSERT_EQ(0, RunCommand(std::string(Python) +
                                        " -c 'import sys; from mutagen.id3 "
                                        "import delete; delete(sys.argv[1])' " +
                                        Quoted(file)));
                // The row's tag is written onto the now untagged sample.
                ASSERT_EQ(0, RunCommand(std::string(Python) + " " + Quoted(table) + " make " +
                                        Quoted(file) + " " + c.kind));
                const Fields before = frames(file);
                // The bytes behind the old tag, kept to show that the write leaves the audio
                // untouched.
                const Bytes audio = AfterTag(ReadFileBytes(file));

                // The code page tells the analysis how to read 8-bit text, and the same page is
                // given to the writer; the cp1251 and long-title rows use 1251.
                const control::AnalysisRecord shown = AnalyseFile(file, c.codePage);
                // The texts exactly as shown, so with edit false the write changes no value.
                Texts texts{shown.Title, shown.Artist,  shown.Album,   shown.Year,
                            shown.Genre, shown.Comment, shown.TrackNum};
                if (edit)
                    texts.album = u"New album";
                ASSERT_TRUE(Write(file, texts, useUnicode, c.codePage));

                Fields expected = before;
                // The dump prints only the version number, and the writer always writes version
                // 2.3.
                expected["version"] = "3";
                if (edit)
                    expected["TALB"] = c.editedFrame;
                const Fields after = frames(file);
                EXPECT_EQ(Lines(expected), Lines(after));
                const Bytes written = ReadFileBytes(file);
                // Checks the raw encoding bytes that the frames dump strips out.
                ExpectValidVersion3Text(written);
                EXPECT_EQ(audio, AfterTag(written));
            }
        }
    }
}

// Covers two layouts: version 2.3 with the whole body unsynchronised and header flag 0x80, and
// version 2.4 with each frame unsynchronised on its own. The analysis must read title and artist
// as mutagen does. The written tag must hold the kept frames resynchronised, in a tag whose flags
// byte is zero.
TEST_F(ID3v2TagWriterInteropTest, UnsynchronisedTagsReadAsMutagenReadsThemAndAreWrittenWithout) {
    using tagtest::Cat;
    using tagtest::SizeStyle;
    // A UTF-16 title begins with FF FE, which unsynchronisation breaks up; the cover is full of
    // syncs and zeros after FF.
    const Bytes title = Cat({Bytes{1, 0xFF, 0xFE}, tagtest::Utf16LE(u"Title"), Bytes{0, 0}});
    const Bytes artist = Cat({Bytes{0}, tagtest::Text("Old")});
    const Bytes cover = Cat({Bytes{0}, tagtest::Text("image/png"), Bytes{0, 3, 0},
                             Bytes{0xFF, 0xE0, 0xFF, 0x00, 0xFF, 0xFB, 0x12, 0xFF}});
    struct Case {
        const char* name;
        Bytes tag;
    } cases[] = {
        {"version 2.3, the whole tag unsynchronised",
         tagtest::ID3v2Tag(
             3,
             tagtest::Unsynchronised(Cat({tagtest::Frame("TIT2", title, SizeStyle::Plain),
                                          tagtest::Frame("TPE1", artist, SizeStyle::Plain),
                                          tagtest::Frame("APIC", cover, SizeStyle::Plain)})),
             0x80)},
        {"version 2.4, each frame unsynchronised",
         tagtest::ID3v2Tag(4, Cat({tagtest::UnsynchronisedFrame("TIT2", title),
                                   tagtest::UnsynchronisedFrame("TPE1", artist),
                                   tagtest::UnsynchronisedFrame("APIC", cover)}))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes the same file name in dir_, three MPEG frames behind the tag.
        const std::string file = dir_.Write("unsynchronised.mp3", Cat({c.tag, MpegAudio(3)}));
        const Fields before = Mutagen(file);
        ASSERT_EQ("Title", before.at("TIT2"));
        ASSERT_EQ("Old", before.at("TPE1"));
        const control::AnalysisRecord shown = AnalyseFile(file, 0);
        EXPECT_EQ(before.at("TIT2"), U8(shown.Title));
        EXPECT_EQ(before.at("TPE1"), U8(shown.Artist));

        // The artist unchanged keeps its frame, the cover is kept: both without the
        // unsynchronisation, in a tag that is not marked so.
        Texts texts{u"New title", shown.Artist, u"", u"", u"", u"", u""};
        ASSERT_TRUE(Write(file, texts));
        const Bytes written = ReadFileBytes(file);
        // Byte 5 is the tag header's flags byte; zero means the new tag sets no header flag,
        // unsynchronisation included.
        EXPECT_EQ(0, written[5]);
        const std::vector<FrameBytes> frames = Version3Frames(written);
        const auto apic = std::find_if(frames.begin(), frames.end(),
                                       [](const FrameBytes& frame) { return frame.id == "APIC"; });
        ASSERT_NE(frames.end(), apic);
        // The kept cover holds the bytes as they were before unsynchronisation, with no format
        // flag to undo.
        EXPECT_EQ(cover, apic->data);
        EXPECT_EQ(0, apic->formatFlags);
        const Fields after = Mutagen(file);
        EXPECT_EQ("New title", after.at("TIT2"));
        EXPECT_EQ("Old", after.at("TPE1"));
        EXPECT_EQ(before.at("APIC"), after.at("APIC"));
        // Only the tag changed: the audio behind it is the same three frames.
        EXPECT_EQ(MpegAudio(3), AfterTag(written));
    }
}

} // namespace
