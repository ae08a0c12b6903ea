#include "tagger/CMyEditGrid.h"
#include "tagger/CTrackwrightDlg.h"
#include "tagger/FileListColumns.h"
#include "tests/support/TestSupport.h"
#include "tests/tagger/TaggerTestSupport.h"
#include "tests/tagger/commands/EncodedFiles.h"
#include "viewer/CSonoprobeCtrl.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Columns = tagger::FileListColumns;
using commandtest::EncodedFiles;
using testsupport::RunCommand;

constexpr char Python[] = "/usr/bin/python3";

// Puts a version 2.2 tag with a title and the track 2 in front of a file: mutagen writes no
// version 2.2 tags, so the bytes are laid out here.
constexpr char Version22Script[] = R"PY(
import sys
def frame(name, text):
    data = b"\x00" + text.encode("latin-1")
    return name + len(data).to_bytes(3, "big") + data
body = frame(b"TT2", "Static") + frame(b"TRK", "2")
size = bytes((len(body) >> shift) & 0x7F for shift in (21, 14, 7, 0))
path = sys.argv[1]
audio = open(path, "rb").read()
open(path, "wb").write(b"ID3\x02\x00\x00" + size + body + audio)
)PY";

// Every frame mutagen finds in each file (the ID3v1 tag's among them), one line per file.
constexpr char FramesScript[] = R"PY(
import sys
from mutagen.id3 import ID3, ID3NoHeaderError
for path in sys.argv[1:]:
    try:
        tags = ID3(path)
        print(" ".join(sorted(f"{key}={tags[key]}" for key in tags.keys())))
    except ID3NoHeaderError:
        print("no tag")
)PY";

// A position the list shows because the tag has no track it can read stands in for a track:
// a save that did not touch it keeps the file's own track (or none) and makes no empty frame.
TEST(SaveKeepsUnreadTracks, APositionStandingInForATrackIsNeverWritten) {
    taggertest::EnsureApplication();
    if (RunCommand("command -v lame >/dev/null && /usr/bin/python3 -c 'import mutagen'") != 0)
        GTEST_SKIP() << "lame or python3-mutagen is missing";
    testsupport::ScopedConfigHome config;
    testsupport::MessageBoxCapture boxes{platform::IDYES};
    testsupport::TempDir files;
    const std::string dir = EncodedFiles::Quote(files.path());
    ASSERT_EQ(0, RunCommand("ffmpeg -v error -f lavfi -i sine=frequency=440:duration=1 -ac 2 -y " +
                            dir + "/tone.wav"));
    const std::string wav = files.path() + "/tone.wav";
    const std::string names[] = {"Fold - Static.mp3", "Old v1.mp3", "Plain.mp3", "Typed.mp3"};
    std::vector<std::string> paths;
    for (const std::string& name : names)
        paths.push_back(files.path() + "/" + name);
    ASSERT_EQ(0, RunCommand("lame --quiet " + EncodedFiles::Quote(wav) + " " +
                            EncodedFiles::Quote(paths[0])));
    ASSERT_EQ(0, RunCommand(std::string(Python) + " -c " + EncodedFiles::Quote(Version22Script) +
                            " " + EncodedFiles::Quote(paths[0])));
    ASSERT_EQ(0, RunCommand("lame --quiet --id3v1-only --tt Old --ta Band --tn 4 " +
                            EncodedFiles::Quote(wav) + " " + EncodedFiles::Quote(paths[1])));
    for (size_t i : {2, 3})
        ASSERT_EQ(0, RunCommand("lame --quiet " + EncodedFiles::Quote(wav) + " " +
                                EncodedFiles::Quote(paths[i])));

    tagger::TaggerSettings settings(u"Trackwright");
    viewer::CSonoprobeCtrl control;
    tagger::CTrackwrightDlg window(control, settings, [&] {
        return std::vector<std::string>{"/", files.path() + "/"};
    });
    window.Initialize(QString::fromStdString(files.path() + "/"));
    window.show();
    tagger::CMyEditGrid& grid = window.Grid();
    ASSERT_EQ(4, grid.rowCount());
    // Only the last row's track is typed, in the grid as in the field.
    grid.selectRow(3);
    auto* track = window.findChild<QLineEdit*>("1007");
    track->clear();
    QTest::keyClicks(track, "9");
    grid.selectAll();
    auto* genre = window.findChild<QComboBox*>("1005")->lineEdit();
    genre->clear();
    QTest::keyClicks(genre, "Jazz");
    window.SaveTags();
    EXPECT_FALSE(window.HasMarkedRows());
    EXPECT_TRUE(boxes.shown().empty());

    std::string frames;
    std::string arguments;
    for (const std::string& path : paths)
        arguments += " " + EncodedFiles::Quote(path);
    ASSERT_EQ(
        0, RunCommand(std::string(Python) + " -c " + EncodedFiles::Quote(FramesScript) + arguments,
                      &frames));
    EXPECT_EQ("TCON=Jazz TIT2=Static TRCK=2\n"
              "TCON=Jazz TIT2=Old TPE1=Band TRCK=4\n"
              "TCON=Jazz\n"
              "TCON=Jazz TRCK=9\n",
              frames);
    // The rows still show what stood in for the missing tracks.
    EXPECT_EQ(QStringLiteral("03"), grid.CellText(2, Columns::Track));
}

} // namespace
