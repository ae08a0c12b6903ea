/*
 * Tests the window's undo of its last tag save on files made by an external encoder. Every test is
 * skipped where the encoder or mutagen is missing. The fixture saves a new artist into every row,
 * then triggers undo through the action, the slot or Ctrl+Z. The captured message boxes, all
 * answered Yes, and the file bytes and times then show what the undo restored, skipped or
 * reported. The Keep File Time option is checked both on screen and in the stored settings.
 */
#include "platform/CodePage.h"
#include "tagger/CMyEditGrid.h"
#include "tagger/CTrackwrightDlg.h"
#include "tagger/FileListColumns.h"
#include "tagger/journal/FileStamp.h"
#include "tests/support/TestSupport.h"
#include "tests/tagger/TaggerTestSupport.h"
#include "tests/tagger/journal/TaggedFiles.h"
#include "viewer/CSonoprobeCtrl.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>

namespace {

using journaltest::TagKind;
using tagger::CTrackwrightDlg;
using tagger::FileStamp;
using Columns = tagger::FileListColumns;
using testsupport::ReadFileBytes;

// The main window on a folder of files made by an encoder, with its own settings, journal and
// message boxes (answered Yes).
class UndoLastSave : public ::testing::Test {
  protected:
    void SetUp() override { taggertest::EnsureApplication(); }
    void TearDown() override {
        if (window)
            window->hide();
        window.reset();
    }

    // False when the encoder or mutagen is missing.
    bool Make(const std::string& name, TagKind kind) {
        std::string why;
        return journaltest::MakeTaggedFile(Path(name), kind, why);
    }
    std::string Path(const std::string& name) const { return files.path() + "/" + name; }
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
    // Gives every row a new artist and saves them all.
    void SaveNewArtist(const QString& artist) {
        Grid().selectAll();
        for (int row = 0; row < Grid().rowCount(); ++row) {
            Grid().SetCellText(row, Columns::Artist, artist);
            window->MarkRow(row);
        }
        window->SaveTags();
    }
    // A time far from now, so that a file that gets the current time shows it.
    static void MakeOld(const std::string& path) {
        // The nanoseconds are not zero, so a restore that dropped fractions of a second would show
        // in the comparison.
        FileStamp old = *FileStamp::Of(path);
        old.seconds = 1'000'000'000;
        old.nanoseconds = 123'456'789;
        ASSERT_EQ(0, old.RestoreModificationTime(path));
    }

    testsupport::ScopedConfigHome config;
    std::optional<testsupport::MessageBoxCapture> boxes{std::in_place, platform::IDYES};
    testsupport::TempDir files;
    tagger::TaggerSettings settings{u"Trackwright"};
    viewer::CSonoprobeCtrl control;
    std::unique_ptr<CTrackwrightDlg> window;
};

TEST_F(UndoLastSave, SaveAndUndoGiveBackEveryFileByteForByteAndTheListShowsIt) {
    // One file for each tag kind, including one with no tag at all.
    const std::pair<const char*, TagKind> kinds[] = {{"cover.mp3", TagKind::CoverArt},
                                                     {"latin1.mp3", TagKind::EightBit},
                                                     {"v24.mp3", TagKind::Version24},
                                                     {"none.mp3", TagKind::None}};
    std::map<std::string, testsupport::Bytes> before;
    for (const auto& [name, kind] : kinds) {
        // The first file that cannot be made skips the whole test.
        if (!Make(name, kind))
            GTEST_SKIP() << "encoder or mutagen missing";
        before[name] = ReadFileBytes(Path(name));
    }
    Open();
    SaveNewArtist(QStringLiteral("Neu"));
    // Every file must change, or a byte-for-byte match after the undo would prove nothing.
    for (const auto& [name, bytes] : before)
        ASSERT_NE(bytes, ReadFileBytes(Path(name))) << name;

    // The undo asks first, naming the number of files. The capture answers Yes.
    window->UndoAction()->trigger();
    ASSERT_EQ(1u, boxes->shown().size());
    EXPECT_EQ(u"Question", boxes->shown()[0].caption);
    EXPECT_NE(boxes->shown()[0].text.find(u"and put back the old tags of 4 files?"),
              std::u16string::npos);
    for (const auto& [name, bytes] : before)
        EXPECT_EQ(bytes, ReadFileBytes(Path(name))) << name;
    // The rows show the old artists again and carry no marks.
    for (int row = 0; row < Grid().rowCount(); ++row) {
        EXPECT_NE(QStringLiteral("Neu"), Grid().CellText(row, Columns::Artist));
        EXPECT_EQ(QString(), Grid().CellText(row, Columns::Mark));
    }

    // Only the last save can be undone, so a second undo finds nothing.
    window->UndoAction()->trigger();
    EXPECT_EQ(u"There is no save to undo.", boxes->shown().back().text);
}

TEST_F(UndoLastSave, AFileChangedAfterTheSaveIsLeftAloneAndNamedInOneMessage) {
    if (!Make("kept.mp3", TagKind::EightBit) || !Make("changed.mp3", TagKind::EightBit))
        GTEST_SKIP() << "encoder or mutagen missing";
    const testsupport::Bytes kept = ReadFileBytes(Path("kept.mp3"));
    Open();
    SaveNewArtist(QStringLiteral("Neu"));
    // Rebuilding changed.mp3 after the save gives it bytes that differ from what the save left.
    ASSERT_TRUE(Make("changed.mp3", TagKind::CoverArt));
    const testsupport::Bytes changed = ReadFileBytes(Path("changed.mp3"));

    window->UndoAction()->trigger();
    // The first box is the undo's question, the second its report.
    ASSERT_EQ(2u, boxes->shown().size());
    const std::u16string& message = boxes->shown()[1].text;
    EXPECT_NE(message.find(u"changed after the save"), std::u16string::npos);
    EXPECT_NE(message.find(u"changed.mp3"), std::u16string::npos);
    EXPECT_EQ(message.find(u"kept.mp3"), std::u16string::npos);
    // kept.mp3 is undone back to its bytes from before the save, while changed.mp3 is left as it
    // was rebuilt.
    EXPECT_EQ(kept, ReadFileBytes(Path("kept.mp3")));
    EXPECT_EQ(changed, ReadFileBytes(Path("changed.mp3")));
}

// Renames are not journalled: a file renamed after the save is named as such, not as changed.
TEST_F(UndoLastSave, AFileRenamedAfterTheSaveIsNamedAsRenamed) {
    if (!Make("old name.mp3", TagKind::EightBit))
        GTEST_SKIP() << "encoder or mutagen missing";
    Open();
    SaveNewArtist(QStringLiteral("Neu"));
    // The undo then finds nothing under the old name.
    ASSERT_EQ(0, std::rename(Path("old name.mp3").c_str(), Path("new name.mp3").c_str()));

    window->UndoAction()->trigger();
    ASSERT_EQ(2u, boxes->shown().size());
    const std::u16string& message = boxes->shown()[1].text;
    EXPECT_NE(message.find(u"renamed, moved or deleted after the save"), std::u16string::npos)
        << QString::fromStdU16String(message).toStdString();
    EXPECT_NE(message.find(u"old name.mp3"), std::u16string::npos);
    EXPECT_EQ(message.find(u"changed after the save"), std::u16string::npos);
}

TEST_F(UndoLastSave, KeepFileTimesIsOffByDefaultStoredAndKeepsTheOldTime) {
    if (!Make("a.mp3", TagKind::EightBit))
        GTEST_SKIP() << "encoder or mutagen missing";
    for (bool keep : {false, true}) {
        MakeOld(Path("a.mp3"));
        const FileStamp old = *FileStamp::Of(Path("a.mp3"));
        Open();
        QAction* keepTimes = window->KeepFileTimesAction();
        ASSERT_TRUE(keepTimes->isCheckable());
        EXPECT_EQ(keep, keepTimes->isChecked()) << "the setting of the last run";
        keepTimes->setChecked(keep);
        SaveNewArtist(keep ? QStringLiteral("Kept") : QStringLiteral("Now"));
        const FileStamp after = *FileStamp::Of(Path("a.mp3"));
        // The new artist changes the size, so a matching time can only come from keeping it.
        EXPECT_NE(old.size, after.size);
        EXPECT_EQ(keep, old.seconds == after.seconds && old.nanoseconds == after.nanoseconds);
        keepTimes->setChecked(true);
        // Checking the action stores the setting at once, as 1.
        EXPECT_EQ(1, settings.ReadInt(u"Settings", u"Keep File Time", 0));
        // The next Open reads the setting again in a new window.
        window.reset();
    }
}

// The undo takes back a saved file's time too, whether the save kept it or not.
TEST_F(UndoLastSave, UndoGivesBackTheTimeAFileHadBeforeTheSave) {
    if (!Make("a.mp3", TagKind::CoverArt))
        GTEST_SKIP() << "encoder or mutagen missing";
    MakeOld(Path("a.mp3"));
    const FileStamp old = *FileStamp::Of(Path("a.mp3"));
    Open();
    SaveNewArtist(QStringLiteral("Neu"));
    // The save did not keep the old time, yet undo restores the size, the time and everything else
    // FileStamp compares.
    window->UndoLastSave();
    EXPECT_EQ(old, *FileStamp::Of(Path("a.mp3")));
}

TEST_F(UndoLastSave, CtrlZUndoesOnlyWhileNoCellIsBeingEdited) {
    if (!Make("a.mp3", TagKind::EightBit))
        GTEST_SKIP() << "encoder or mutagen missing";
    const testsupport::Bytes before = ReadFileBytes(Path("a.mp3"));
    Open();
    SaveNewArtist(QStringLiteral("Neu"));
    // Shortcuts only reach the active window.
    QApplication::setActiveWindow(window.get());
    window->activateWindow();
    QApplication::processEvents();

    Grid().SetCurrentCell(0, Columns::Title);
    Grid().BeginEdit();
    ASSERT_TRUE(Grid().IsEditing());
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(nullptr, editor);
    // Ctrl+Z in the cell editor undoes typing there, so no box is shown and the file stays as
    // saved.
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(boxes->shown().empty()) << "Ctrl+Z in a cell undoes typing there";
    EXPECT_NE(before, ReadFileBytes(Path("a.mp3")));
    // Editing ends before Ctrl+Z is sent to the grid.
    Grid().CancelEdit();

    Grid().setFocus();
    QTest::keyClick(&Grid(), Qt::Key_Z, Qt::ControlModifier);
    // The one box is the undo's question. The Yes answer brings the bytes back.
    ASSERT_EQ(1u, boxes->shown().size());
    EXPECT_EQ(before, ReadFileBytes(Path("a.mp3")));
}

} // namespace
