/*
 * Checks that a tag save made through the tagger window is exactly what mutagen reads back, and
 * that nothing else in the files changes. SetUp encodes three MP3 files from a one-second tone
 * with lame and ffmpeg, tags them with TagScript, and writes DumpScript beside them. Dump runs
 * that script and turns its output into one row of eight cells per file. The test reads the files
 * before the edit, edits them through the window's edit fields and grid selection, saves, and
 * reads them again. Each cell of the second reading is then compared with the edit it should show
 * or with its value from the first.
 */
#include "platform/CodePage.h"
#include "tagger/CMyEditGrid.h"
#include "tagger/CTrackwrightDlg.h"
#include "tagger/FileListColumns.h"
#include "tests/support/TestSupport.h"
#include "tests/tagger/TaggerTestSupport.h"
#include "viewer/CSonoprobeCtrl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using Columns = tagger::FileListColumns;
using testsupport::RunCommand;

// The same interpreter is used for the mutagen check in SetUp, so a skip there also covers both
// scripts.
constexpr char Python[] = "/usr/bin/python3";

// Tags the encoded files with mutagen: a.mp3 in UTF-16 with a cover, lyrics and a user text;
// b.mp3 in 8-bit text of code page 1251; c.mp3 (ffmpeg's) with a comment, a track and a cover.
constexpr char TagScript[] = R"PY(
import sys
from mutagen.id3 import ID3, APIC, COMM, TALB, TIT2, TPE1, TRCK, TXXX, USLT
folder = sys.argv[1]
def save(name, frames):
    tags = ID3()
    for frame in frames:
        tags.add(frame)
    tags.save(f"{folder}/{name}", v2_version=3)
cover = bytes((i * 7 + 3) % 251 for i in range(3000))
cp1251 = lambda text: text.encode("cp1251").decode("latin-1")
save("a.mp3", [TIT2(encoding=1, text="Первая"), TPE1(encoding=1, text="Old"),
               TALB(encoding=1, text="Album"),
               APIC(encoding=1, mime="image/png", type=3, desc="cover", data=cover),
               USLT(encoding=1, lang="eng", desc="", text="la la la"),
               TXXX(encoding=1, desc="MOOD", text="calm")])
save("b.mp3", [TIT2(encoding=0, text=cp1251("Вторая")), TPE1(encoding=0, text=cp1251("Кино")),
               TALB(encoding=0, text=cp1251("Группа крови"))])
save("c.mp3", [TIT2(encoding=0, text="Third"), TPE1(encoding=0, text="Old"),
               COMM(encoding=0, lang="eng", desc="", text="kept"), TRCK(encoding=0, text="3"),
               APIC(encoding=0, mime="image/jpeg", type=3, desc="", data=cover[:500])])
)PY";

// What mutagen reads from each file: artist, title, album, comment, track, then a digest of the
// other frames and one of the audio behind the tag.
constexpr char DumpScript[] = R"PY(
import hashlib, sys
from mutagen.id3 import ID3
from mutagen.mp3 import MP3
for name in sys.argv[2:]:
    path = f"{sys.argv[1]}/{name}"
    tags = ID3(path)
    text = lambda key: str(tags[key].text[0]) if key in tags else ""
    comment = next((str(f.text[0]) for f in tags.getall("COMM") if f.desc == ""), "")
    others = sorted(f"{k}:{hashlib.sha1(bytes(repr(tags[k]), 'utf-8')).hexdigest()}"
                    for k in tags.keys() if k[:4] in ("APIC", "USLT", "TXXX"))
    data = open(path, "rb").read()
    size = tags.size
    audio = hashlib.sha1(data[size:]).hexdigest()
    print("\t".join([name, text("TPE1"), text("TIT2"), text("TALB"), comment, text("TRCK"),
                     ",".join(others), audio]))
)PY";

// Types the text as key presses (QTest's own typing knows ASCII only).
void TypeText(QWidget* widget, const QString& text) {
    // Each UTF-16 unit goes out as its own key press whose event text is that character, so the
    // line edit inserts it no matter which key code it carries.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

// The members are built in declaration order before SetUp runs: a separate config home, a message
// box capture that answers yes and records each box, and the temporary folder that holds the audio
// and scripts.
class EndToEnd : public ::testing::Test {
  protected:
    // The tool check comes first, so a machine without lame, ffmpeg or mutagen skips the test
    // before any file is made; GTEST_SKIP inside SetUp also stops the test body.
    void SetUp() override {
        taggertest::EnsureApplication();
        if (RunCommand(
                "command -v lame && command -v ffmpeg && /usr/bin/python3 -c 'import mutagen'") !=
            0)
            GTEST_SKIP() << "lame, ffmpeg or python3-mutagen is missing";
        // The folder is wrapped in single quotes so that the shell takes it as one word in every
        // command below.
        const std::string dir = "'" + files.path() + "'";
        // A 440 Hz stereo tone lasting one second is the source for all three MP3 files.
        ASSERT_EQ(RunCommand("ffmpeg -v error -f lavfi -i sine=frequency=440:duration=1 -ac 2 -y " +
                             dir + "/tone.wav"),
                  0);
        // a.mp3 is encoded at a constant 128 kbps and b.mp3 with lame's variable bitrate, so the
        // two files have different audio layouts.
        ASSERT_EQ(RunCommand("lame --quiet -b 128 " + dir + "/tone.wav " + dir + "/a.mp3"), 0);
        ASSERT_EQ(RunCommand("lame --quiet -V 4 " + dir + "/tone.wav " + dir + "/b.mp3"), 0);
        // c.mp3 is the file encoded by ffmpeg's libmp3lame at 96 kbps, which TagScript tags with a
        // comment, a track and a cover.
        ASSERT_EQ(RunCommand("ffmpeg -v error -i " + dir +
                             "/tone.wav -codec:a libmp3lame -b:a 96k -y " + dir + "/c.mp3"),
                  0);
        files.Write("tag.py", std::string(TagScript));
        files.Write("dump.py", std::string(DumpScript));
        // ASSERT inside SetUp ends the test when tagging fails, so the test body always starts
        // from tagged files.
        ASSERT_EQ(RunCommand(std::string(Python) + " " + dir + "/tag.py " + dir), 0);
    }
    // Runs dump.py on a.mp3, b.mp3 and c.mp3 in that fixed order, so row i always belongs to the
    // same file. A row holds the name, artist, title, album, comment, track, a digest of the other
    // frames and a digest of the audio. A failed run only records an EXPECT failure, and the
    // caller's size ASSERT then stops the test.
    std::vector<QStringList> Dump() {
        std::string output;
        EXPECT_EQ(RunCommand(std::string(Python) + " '" + files.path() + "/dump.py' '" +
                                 files.path() + "' a.mp3 b.mp3 c.mp3",
                             &output),
                  0);
        std::vector<QStringList> rows;
        // SkipEmptyParts drops the empty piece that follows the output's last newline.
        for (const QString& line : QString::fromUtf8(output).split(u'\n', Qt::SkipEmptyParts))
            rows.push_back(line.split(u'\t'));
        return rows;
    }

    testsupport::ScopedConfigHome config;
    testsupport::MessageBoxCapture boxes{platform::IDYES};
    testsupport::TempDir files;
};

TEST_F(EndToEnd, EditsSavedByTheWindowAreWhatAStandardLibraryReadsAndNothingElseChanges) {
    const std::vector<QStringList> before = Dump();
    ASSERT_EQ(before.size(), 3u);

    // Code page 1251 has to be set before the window reads the files; otherwise b.mp3's 8-bit
    // frames would not show as the Cyrillic texts that the checks below expect.
    tagger::TaggerSettings settings(u"Trackwright");
    settings.WriteInt(u"Settings", u"TagsCodepage", 1251);
    viewer::CSonoprobeCtrl control;
    tagger::CTrackwrightDlg window(control, settings, [this] {
        return std::vector<std::string>{"/", files.path() + "/"};
    });
    // The listing sorts the rows as a, b, c, as the title checks confirm. Rows a and b have no
    // track frame, and c's comment and track come from its tag.
    window.Initialize(QString::fromStdString(files.path() + "/"));
    window.show();
    tagger::CMyEditGrid& grid = window.Grid();
    ASSERT_EQ(grid.rowCount(), 3);
    const QStringList titles{"Первая", "Вторая", "Third"};
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(grid.CellText(row, Columns::Title), titles[row]);
    EXPECT_EQ(grid.CellText(1, Columns::Artist), "Кино");
    EXPECT_EQ(grid.CellText(1, Columns::Album), "Группа крови");
    EXPECT_EQ(grid.CellText(2, Columns::Comment), "kept");
    EXPECT_EQ(grid.CellText(2, Columns::Track), "3");

    // With every row selected, the text typed into the artist edit, the QLineEdit named 1003,
    // applies to all three files.
    grid.selectAll();
    auto* artist = window.findChild<QLineEdit*>("1003");
    artist->clear();
    TypeText(artist, QStringLiteral("Новый артист"));
    // The selection is narrowed to row 1, so the new title goes only to b.mp3.
    grid.clearSelection();
    grid.selectRow(1);
    auto* title = window.findChild<QLineEdit*>("1013");
    title->clear();
    TypeText(title, QStringLiteral("Заголовок"));
    // All rows are selected again before saving. No rows left marked and no boxes shown mean that
    // every file was written without an error or a question.
    grid.selectAll();
    window.SaveTags();
    EXPECT_FALSE(window.HasMarkedRows());
    EXPECT_TRUE(boxes.shown().empty());

    const std::vector<QStringList> after = Dump();
    ASSERT_EQ(after.size(), 3u);
    // A field the edit left alone keeps its frame as it was stored (b.mp3's album in code page
    // 1251); a file without a track number gets none: the position the list showed for it
    // stands in for a track and is no edit.
    const QStringList expectedTitles{"Первая", "Заголовок", "Third"};
    // a.mp3 and b.mp3 stored no track, so they must still have none after the save even though the
    // grid showed a position for them.
    const QStringList expectedTracks{"", "", "3"};
    for (size_t i = 0; i < 3; ++i) {
        const auto at = static_cast<qsizetype>(i);
        // Eight cells means the dump found every column; on a failure the row is printed joined
        // with bars.
        ASSERT_EQ(after[i].size(), 8) << after[i].join(u'|').toStdString();
        EXPECT_EQ(after[i][1], "Новый артист") << i;
        EXPECT_EQ(after[i][2], expectedTitles[at]) << i;
        // Album and comment were not edited, so their text must match the first reading, including
        // b.mp3's album in code page 1251.
        EXPECT_EQ(after[i][3], before[i][3]) << "album of " << i;
        EXPECT_EQ(after[i][4], before[i][4]) << "comment of " << i;
        EXPECT_EQ(after[i][5], expectedTracks[at]) << i;
        // Cell 6 holds digests of the APIC, USLT and TXXX frames, and cell 7 a digest of the bytes
        // after the tag. If either matches, the save rewrote only the tag and left those frames
        // and the audio as they were.
        EXPECT_EQ(after[i][6], before[i][6]) << "cover, lyrics and user texts of " << i;
        EXPECT_EQ(after[i][7], before[i][7]) << "audio of " << i;
    }
}

} // namespace
