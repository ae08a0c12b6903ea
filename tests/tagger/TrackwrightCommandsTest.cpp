/*
 * Drives the main window's command buttons, Alt keys and the commands behind them over a temporary
 * folder of generated MP3s. The fixture builds its own settings home, a message-box capture that
 * answers Yes, and a file-dialog sink. The sink answers each file dialog with fileAnswer, and
 * TearDown puts the previous sink back. A modal dialog that a command opens is answered by queuing
 * AnswerNextDialog before the click that opens it. Results are then checked in the grid, in the
 * fields, in the captured boxes and, through the control, in the files on disk.
 */
#include "platform/CodePage.h"
#include "platform/FileDialog.h"
#include "platform/Profile.h"
#include "tagger/CMyEditGrid.h"
#include "tagger/CTrackwrightDlg.h"
#include "tagger/FileListColumns.h"
#include "tagger/dialogs/CFormatDlg.h"
#include "tagger/dialogs/CRenumTracksDlg.h"
#include "tests/support/TestSupport.h"
#include "tests/tagger/TaggerTestSupport.h"
#include "tests/tagger/commands/CommandTestSupport.h"
#include "viewer/CSonoprobeCtrl.h"

#include <QApplication>
#include <QDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

using Command = tagger::CTrackwrightDlg::Command;
using Columns = tagger::FileListColumns;
using commandtest::AnswerNextDialog;
using tagger::CTrackwrightDlg;

// The main window over a folder of MP3 files, with its own settings, message boxes and file
// dialogs.
class TrackwrightCommands : public ::testing::Test {
  protected:
    // Every widget needs the QApplication, so it must exist before the fixture opens a window.
    void SetUp() override { taggertest::EnsureApplication(); }
    // The sink put in place at construction is undone here. The window is hidden before it is
    // destroyed.
    void TearDown() override {
        platform::SetFileDialogSink(previousFileDialogs_);
        if (window)
            window->hide();
        window.reset();
    }

    // Each file gets the given title and the artist "Band", which the field checks below depend
    // on.
    void Write(const std::string& name, const std::string& title) {
        files.Write(name, taggertest::Mp3WithTags({{"TIT2", title}, {"TPE1", "Band"}}));
    }
    // The callable gives the list of paths "/" and the test folder, each ending in a slash.
    // processEvents lets the shown window settle before the checks.
    CTrackwrightDlg& Open() {
        window = std::make_unique<CTrackwrightDlg>(control, settings, [this] {
            return std::vector<std::string>{"/", files.path() + "/"};
        });
        window->Initialize(QString::fromStdString(files.path() + "/"));
        window->show();
        QApplication::processEvents();
        return *window;
    }
    tagger::CMyEditGrid& Grid() const { return window->Grid(); }
    // Rows are found by file name, not by index, because a command may change what a row shows.
    // Returns -1 when no row has that name.
    int RowOf(const QString& fileName) const {
        for (int row = 0; row < Grid().rowCount(); ++row)
            if (Grid().CellText(row, Columns::FileName) == fileName)
                return row;
        return -1;
    }
    // Clicking the real button runs the same path as a user does, including any modal dialog it
    // opens.
    void Click(Command command) { window->CommandButton(command)->click(); }

    testsupport::ScopedConfigHome config;
    testsupport::MessageBoxCapture boxes{platform::IDYES};
    testsupport::TempDir files;
    tagger::TaggerSettings settings{u"Trackwright"};
    viewer::CSonoprobeCtrl control;
    std::unique_ptr<CTrackwrightDlg> window;
    std::optional<std::u16string> fileAnswer;
    // Declared after fileAnswer, which the lambda reads. While fileAnswer is empty, each file
    // dialog gets no path back.
    platform::FileDialogSink previousFileDialogs_ = platform::SetFileDialogSink(
        [this](const platform::FileDialogRequest&) { return fileAnswer; });
};

TEST_F(TrackwrightCommands, EveryCommandButtonIsLiveAndNeedsASelectedRow) {
    Write("a.mp3", "Song");
    Open();
    for (int command = 0; command < CTrackwrightDlg::CommandCount; ++command)
        EXPECT_TRUE(window->CommandButton(Command(command))->isEnabled());
    // No dialog answer is queued here. With nothing selected, these commands must neither open a
    // dialog nor change any tag.
    Grid().clearSelection();
    Click(Command::FileNameToTag);
    Click(Command::FileRename);
    Click(Command::RenumberTracks);
    Click(Command::TagCorrections);
    EXPECT_FALSE(window->TagsModified()) << "no dialog, no change without a selected row";
}

// An Alt key that two controls share only moves the focus between them: each command's key
// must be its own.
TEST_F(TrackwrightCommands, EveryAltKeyOfTheWindowIsUnique) {
    Open();
    std::map<QChar, QString> owners;
    auto claim = [&](const QString& text) {
        // The Alt key is the character after the first '&'. For example, "&Save" claims 's'. Text
        // without '&', or ending in it, claims nothing.
        const qsizetype amp = text.indexOf(u'&');
        if (amp < 0 || amp + 1 >= text.size())
            return;
        const QChar key = text.at(amp + 1).toLower();
        // emplace fails on a key that is already claimed, and the message then names both texts.
        EXPECT_TRUE(owners.emplace(key, text).second)
            << text.toStdString() << " and " << owners[key].toStdString();
    };
    for (QPushButton* button : window->findChildren<QPushButton*>())
        claim(button->text());
    for (QAction* menu : window->findChild<QMenuBar*>()->actions())
        claim(menu->text());
    // A lower bound, so that the test cannot pass by finding no keys at all.
    EXPECT_GE(owners.size(), 8u);
}

TEST_F(TrackwrightCommands, TagsFromNamesAreSavedAndRenamedFilesKeepThem) {
    // The titles are left empty, so any title must come from the file names.
    Write("07 - Band - Song.mp3", "");
    Write("08 - Band - Tune.mp3", "");
    Open();
    ASSERT_EQ(2, Grid().rowCount());
    Grid().selectAll();
    // The dialog is modal and opens inside the click, so its answer has to be queued first.
    AnswerNextDialog<tagger::CFormatDlg>([](tagger::CFormatDlg& dialog) {
        // By the checks below, "07 - Band - Song" yields track 07 from <#T> and title Song from
        // <#N>.
        dialog.FormatEdit()->setText(QStringLiteral("<#T> - <#A> - <#N>"));
        dialog.accept();
    });
    Click(Command::FileNameToTag);
    const int song = RowOf(QStringLiteral("07 - Band - Song.mp3"));
    ASSERT_GE(song, 0);
    EXPECT_EQ(QStringLiteral("Song"), Grid().CellText(song, Columns::Title));
    EXPECT_EQ(QStringLiteral("07"), Grid().CellText(song, Columns::Track));
    // "*" marks a row changed in the list but not yet written.
    EXPECT_EQ(QStringLiteral("*"), Grid().CellText(song, Columns::Mark));
    EXPECT_TRUE(window->TagsModified());
    // A progress dialog that is left over would still be a child of the window.
    EXPECT_EQ(nullptr, window->findChild<QDialog*>(QStringLiteral("107")))
        << "the progress window is gone";

    window->SaveTags();
    // Reading through the control shows what the save put on disk, not what the grid shows.
    control.SetFilePath(platform::Utf8ToUtf16(files.path() + "/07 - Band - Song.mp3"));
    EXPECT_EQ(u"Song", control.GetFileTitle());

    // Renumber, then rename by the new numbers: the list follows the files.
    AnswerNextDialog<tagger::CRenumTracksDlg>([](tagger::CRenumTracksDlg& dialog) {
        // Renumbering from 1 with two digits gives "01", as the check at 331 shows for this file.
        dialog.StartEdit()->setText(QStringLiteral("1"));
        dialog.DigitsEdit()->setText(QStringLiteral("2"));
        dialog.accept();
    });
    Click(Command::RenumberTracks);
    // The new numbers are saved before the rename uses them.
    window->SaveTags();
    AnswerNextDialog<tagger::CFormatDlg>([](tagger::CFormatDlg& dialog) {
        // With track 01 and title Song, "<#T>. <#N>" gives "01. Song.mp3", and the extension is
        // kept.
        dialog.FormatEdit()->setText(QStringLiteral("<#T>. <#N>"));
        dialog.accept();
    });
    Click(Command::FileRename);
    // A failed rename would have shown a message box.
    EXPECT_TRUE(boxes.shown().empty());
    // The same row index now shows the new name, so the row followed its file.
    EXPECT_EQ(QStringLiteral("01. Song.mp3"), Grid().CellText(song, Columns::FileName));
    control.SetFilePath(platform::Utf8ToUtf16(files.path() + "/01. Song.mp3"));
    EXPECT_EQ(u"Song", control.GetFileTitle());
    EXPECT_EQ(u"01", control.GetTrackNum());
}

TEST_F(TrackwrightCommands, CreatePlaylistAsksForAllRowsAndShowsThemInTheFields) {
    Write("a.mp3", "First");
    Write("b.mp3", "Second");
    Open();
    Grid().clearSelection();
    // With only one row selected, the command asks whether to use all files. The capture answers
    // Yes, which selects both rows (checked at 344).
    Grid().selectRow(0);
    // The file dialog returns this path as the playlist file.
    fileAnswer = platform::Utf8ToUtf16(files.path() + "/Album.dat");
    Click(Command::CreatePlaylist);
    ASSERT_EQ(1u, boxes.shown().size());
    EXPECT_EQ(u"Use all files in selected folder?", boxes.shown()[0].text);
    EXPECT_EQ(2, Grid().SelectedRowCount());
    EXPECT_EQ(QStringLiteral("Band"), window->Fields().artist);
    const std::string path = files.path() + "/Album.dat";
    // The playlist is a profile file. "?" is the default the read returns when the key is missing.
    EXPECT_EQ(u"Band", platform::GetPrivateProfileString(u"Album Info", u"Artist", u"?", path));
    // Both files come from the same generator with four identical audio frames, so row 0's length
    // fits both entries.
    const QString length = Grid().CellText(0, Columns::Length);
    // Entries are numbered 01, 02 in row order, each as "file, title, length".
    EXPECT_EQ((QStringLiteral("a.mp3, First, ") + length).toStdU16String(),
              platform::GetPrivateProfileString(u"Album Info", u"01", u"?", path));
    EXPECT_EQ((QStringLiteral("b.mp3, Second, ") + length).toStdU16String(),
              platform::GetPrivateProfileString(u"Album Info", u"02", u"?", path));
}

// What a command changes in the selected rows shows in the fields at once, so that typing
// there next starts from the rows as they are.
TEST_F(TrackwrightCommands, TheFieldsFollowTheRowsAfterACommand) {
    Write("Ana Vale - Song.mp3", "Song");
    Write("Ana Vale - Tune.mp3", "Tune");
    Open();
    Grid().selectAll();
    // Both files share "Band", so the field shows it.
    EXPECT_EQ(QStringLiteral("Band"), window->Fields().artist);
    AnswerNextDialog<tagger::CFormatDlg>([](tagger::CFormatDlg& dialog) {
        // "<#A> - <#N>" splits "Ana Vale - Song" into artist "Ana Vale" and title "Song".
        dialog.FormatEdit()->setText(QStringLiteral("<#A> - <#N>"));
        dialog.accept();
    });
    Click(Command::FileNameToTag);
    // The field shows the new artist without the rows being selected again.
    EXPECT_EQ(QStringLiteral("Ana Vale"), window->Fields().artist);
}

// Each command, started by its Alt key and answered from the keyboard, gives the keyboard back
// to the window: Alt+S saves at once, without a click.
TEST_F(TrackwrightCommands, EveryCommandByItsAltKeyLeavesTheShortcutsWorking) {
    Write("a.mp3", "Song");
    // A playlist that a file dialog is answered with, for the command that asks for one.
    files.Write("list.m3u", std::string("#EXTM3U\na.mp3\n"));
    // Stored formats fill the format dialogs, so pressing Return there accepts a usable format.
    settings.WriteString(u"Settings", u"Format", u"<#N>");
    settings.WriteString(u"Settings", u"Rename Format", u"<#N>");
    Open();
    // Alt shortcuts only reach an active window.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    fileAnswer = platform::Utf8ToUtf16(files.path() + "/list.m3u");
    // Each entry pairs an Alt letter with the key that answers the dialog it opens. W's dialog is
    // dismissed with Escape.
    const struct {
        Qt::Key key;
        Qt::Key answer;
    } commands[] = {
        {Qt::Key_F, Qt::Key_Return}, {Qt::Key_R, Qt::Key_Return}, {Qt::Key_N, Qt::Key_Return},
        {Qt::Key_C, Qt::Key_Return}, {Qt::Key_P, Qt::Key_Return}, {Qt::Key_W, Qt::Key_Escape},
    };
    for (const auto& command : commands) {
        // Names the Alt key in each failure message.
        SCOPED_TRACE(QKeySequence(command.key).toString().toStdString());
        Grid().selectAll();
        // A marked row gives Alt+S something to save. Success shows as no marked rows at 405.
        window->MarkRow(0);
        bool answered = false;
        // QDialog matches whatever dialog the command opens.
        AnswerNextDialog<QDialog>([&](QDialog& dialog) {
            QTest::keyClick(&dialog, command.answer);
            answered = true;
        });
        QTest::keyClick(window.get(), command.key, Qt::AltModifier);
        // qWaitFor keeps processing events until the dialog has been answered or its timeout runs
        // out.
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }));
        QApplication::processEvents();
        // After the dialog closes, both activation and focus must be back in the main window.
        EXPECT_EQ(window.get(), QApplication::activeWindow());
        ASSERT_NE(nullptr, QApplication::focusWidget());
        EXPECT_EQ(window.get(), QApplication::focusWidget()->window());
        // If focus had stayed elsewhere, Alt+S would not reach the window and the mark would
        // remain.
        QTest::keyClick(window.get(), Qt::Key_S, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->HasMarkedRows(); }));
    }
}

} // namespace
