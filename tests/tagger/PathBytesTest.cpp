/*
 * Checks that two files whose names both show as "café.mp3" with a replacement character are
 * always handled as separate files by their raw bytes. EncodedFiles makes a Latin-1 named folder
 * with a Latin-1 named MP3 and a UTF-8 named look-alike. The window then lists both, saves one and
 * undoes the save, renames it, and writes a playlist through a file dialog that knows only the
 * shown folder text. After each step the look-alike's bytes are compared with their first
 * snapshot, and mpv then has to play both playlist entries.
 */
#include "platform/FileDialog.h"
#include "tagger/CDirTreeCtrl.h"
#include "tagger/CMyEditGrid.h"
#include "tagger/CTrackwrightDlg.h"
#include "tagger/FileListColumns.h"
#include "tagger/commands/PathText.h"
#include "tagger/dialogs/CFormatDlg.h"
#include "tests/support/TestSupport.h"
#include "tests/tagger/TaggerTestSupport.h"
#include "tests/tagger/commands/CommandTestSupport.h"
#include "tests/tagger/commands/EncodedFiles.h"
#include "viewer/CSonoprobeCtrl.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using Columns = tagger::FileListColumns;
using commandtest::EncodedFiles;
using tagger::CTrackwrightDlg;
using tagger::PathText;
using testsupport::ReadFileBytes;

// Returns the whole file as a byte string, so that the playlist's raw name bytes can be compared
// exactly.
std::string Text(const std::string& path) {
    const testsupport::Bytes bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Any stat failure counts as not existing; here it is used to show that the old name is gone after
// the rename.
bool Exists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

// A folder and a file named in Latin-1, beside a file whose UTF-8 name reads the same on the
// screen (U+FFFD): every row works on its own file, byte for byte, from the tree and the
// listing to a save, its undo, a rename and a playlist that a player plays.
TEST(PathBytes, Latin1NamesAreListedSavedRenamedAndPlayedWithoutTouchingTheirLookAlike) {
    taggertest::EnsureApplication();
    std::string why;
    if (!EncodedFiles::Available(why))
        GTEST_SKIP() << why;
    testsupport::ScopedConfigHome config;
    testsupport::MessageBoxCapture boxes{platform::IDYES};
    testsupport::TempDir files;
    // The folder name ends in a lone Latin-1 byte, which the tree shows as the replacement
    // character.
    const std::string folder = files.path() + "/caf\xE9/";
    // The temporary folder is new, so mkdir returning anything other than 0 is a failure.
    ASSERT_EQ(0, ::mkdir(folder.c_str(), 0755));
    const std::string latin = folder + "caf\xE9.mp3";
    const std::string lookAlike = folder + "caf\xEF\xBF\xBD.mp3";
    EncodedFiles::Make(latin, {{"title", "Latin"}});
    EncodedFiles::Make(lookAlike, {{"title", "Look-alike"}});
    // These byte snapshots are the reference for every later check that something stayed unchanged
    // or came back.
    const testsupport::Bytes latinBefore = ReadFileBytes(latin);
    const testsupport::Bytes lookAlikeBefore = ReadFileBytes(lookAlike);

    tagger::TaggerSettings settings(u"Trackwright");
    viewer::CSonoprobeCtrl control;
    CTrackwrightDlg window(control, settings, [&] {
        return std::vector<std::string>{"/", files.path() + "/"};
    });
    // The folder reaches the window as PathText builds it from the raw path, not as the text that
    // the label shows.
    window.Initialize(PathText::FromPath(folder));
    window.show();
    tagger::CMyEditGrid& grid = window.Grid();
    ASSERT_EQ(2, grid.rowCount());
    EXPECT_EQ(QStringLiteral("caf\uFFFD"), window.Tree().currentItem()->text(0));
    EXPECT_EQ(PathText::Shown(folder), window.findChild<QLabel*>("1023")->text());
    // Both rows show the same file name, so only their titles tell them apart: row 0 is the
    // Latin-1 file and row 1 the look-alike.
    for (int row : {0, 1})
        EXPECT_EQ(QStringLiteral("caf\uFFFD.mp3"), grid.CellText(row, Columns::FileName));
    EXPECT_EQ(QStringLiteral("Latin"), grid.CellText(0, Columns::Title));
    EXPECT_EQ(QStringLiteral("Look-alike"), grid.CellText(1, Columns::Title));

    // Saved, and the save undone.
    grid.selectRow(0);
    // Only row 0 is selected, so the genre typed into the combo's edit (named 1005) goes to the
    // Latin-1 file alone.
    auto* genre = window.findChild<QComboBox*>("1005")->lineEdit();
    QTest::keyClicks(genre, "Jazz");
    window.SaveTags();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_NE(std::string::npos, EncodedFiles::Tags(latin).find("genre=Jazz"));
    EXPECT_EQ(lookAlikeBefore, ReadFileBytes(lookAlike));
    // Undo asks a question, which the capture answers yes, and it has to restore the Latin-1 file
    // byte for byte.
    window.UndoLastSave();
    EXPECT_EQ(latinBefore, ReadFileBytes(latin));
    ASSERT_EQ(1u, boxes.shown().size()) << "only the question of Undo Last Save";

    // Renamed.
    grid.clearSelection();
    // Only the Latin-1 row is selected for the rename.
    grid.selectRow(0);
    // The next CFormatDlg gets the pattern "<#N>" and is accepted. The checks below show that the
    // file is then named after its title, "Latin".
    commandtest::AnswerNextDialog<tagger::CFormatDlg>([](tagger::CFormatDlg& dialog) {
        dialog.FormatEdit()->setText(QStringLiteral("<#N>"));
        dialog.accept();
    });
    window.CommandButton(CTrackwrightDlg::Command::FileRename)->click();
    // The renamed file must hold the bytes from before the save, which shows that the undo's
    // restored content went with it.
    EXPECT_EQ(latinBefore, ReadFileBytes(folder + "Latin.mp3"));
    EXPECT_FALSE(Exists(latin));
    EXPECT_EQ(lookAlikeBefore, ReadFileBytes(lookAlike));
    EXPECT_EQ(QStringLiteral("Latin.mp3"), grid.CellText(0, Columns::FileName));

    // Put into a playlist in the same folder, chosen in a file dialog that knows the folder
    // only as it is shown.
    grid.selectAll();
    // The sink answers the save dialog with the shown folder text and "list.m3u". The playlist
    // turning up in the raw folder shows that the window maps that text back to the real bytes.
    // The previous sink is restored right after the click.
    const platform::FileDialogSink previous =
        platform::SetFileDialogSink([&](const platform::FileDialogRequest&) {
            return std::optional<std::u16string>(
                (PathText::Shown(folder) + QStringLiteral("list.m3u")).toStdU16String());
        });
    window.CommandButton(CTrackwrightDlg::Command::CreatePlaylist)->click();
    platform::SetFileDialogSink(previous);
    // The only box is still the undo question, so making the playlist raised none; on a failure
    // the last box's text is printed.
    ASSERT_EQ(1u, boxes.shown().size())
        << QString::fromStdU16String(boxes.shown().back().text).toStdString();
    // Each entry is the file's name relative to the playlist in its raw bytes, after an EXTINF
    // line with a length and the title; the look-alike keeps its UTF-8 name.
    EXPECT_EQ("#EXTM3U\n#EXTINF:1,Latin\nLatin.mp3\n#EXTINF:1,Look-alike\ncaf\xEF\xBF\xBD.mp3\n",
              Text(folder + "list.m3u"));
    std::string output;
    // mpv is started from the folder so that the relative entries resolve; the output is kept for
    // counting and for the failure message.
    EXPECT_EQ(0, testsupport::RunCommand("cd " + EncodedFiles::Quote(folder) +
                                             " && mpv --no-config --no-video --ao=null "
                                             "--length=0.1 list.m3u 2>&1",
                                         &output))
        << output;
    // Each "(+) Audio" line marks a file whose audio track mpv selected, so a count of two means
    // that both entries opened.
    size_t played = 0;
    for (size_t at = output.find("(+) Audio"); at != std::string::npos;
         at = output.find("(+) Audio", at + 1))
        ++played;
    EXPECT_EQ(2u, played) << output;
    EXPECT_EQ(lookAlikeBefore, ReadFileBytes(lookAlike));
    window.hide();
}

} // namespace
