/*
 * Tests the main window over a temporary folder: which files it lists and the tags it shows, how
 * edits in the fields and the grid mark rows, and which rows a save writes. It also covers how
 * failed or refused writes are reported, the save prompt on close, the stored size and position,
 * the genre list under each code page, and the layout. The fixture owns a settings home, a
 * message-box capture that can be replaced within a test, a temporary folder and a control used to
 * read files back. Open builds, initializes and shows a fresh window each time.
 */
#include "platform/CodePage.h"
#include "tagger/CMyEditGrid.h"
#include "tagger/CTrackwrightDlg.h"
#include "tagger/FileListColumns.h"
#include "tests/support/TestSupport.h"
#include "tests/tagger/TaggerTestSupport.h"
#include "viewer/CSonoprobeCtrl.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

using tagger::CTrackwrightDlg;
using Columns = tagger::FileListColumns;
using testsupport::ReadFileBytes;

// The main window on a folder of its own, with its own settings and message boxes, answered
// with `answer`.
class TaggerWindow : public ::testing::Test {
  protected:
    // Every widget needs the QApplication, so it must exist before the fixture opens a window.
    void SetUp() override { taggertest::EnsureApplication(); }
    void TearDown() override {
        if (window)
            window->hide();
        window.reset();
    }

    // Writes a generated MP3 with the given frames and returns what files.Write returns.
    std::string Write(const std::string& name,
                      const std::vector<std::pair<std::string, std::string>>& tags) {
        return files.Write(name, taggertest::Mp3WithTags(tags));
    }
    CTrackwrightDlg& Open() {
        window = std::make_unique<CTrackwrightDlg>(control, settings, [this] {
            return std::vector<std::string>{"/", files.path() + "/"};
        });
        window->Initialize(Folder());
        window->show();
        QApplication::processEvents();
        return *window;
    }
    QString Folder() const { return QString::fromStdString(files.path() + "/"); }
    tagger::CMyEditGrid& Grid() const { return window->Grid(); }
    // Fields are found by their object names.
    QLineEdit* Field(const char* id) const { return window->findChild<QLineEdit*>(id); }
    // Each row is added whole to a cleared selection. A plain selectRow would replace the earlier
    // rows instead of adding to them.
    void Select(std::initializer_list<int> rows) {
        Grid().clearSelection();
        for (int row : rows)
            Grid().selectionModel()->select(Grid().model()->index(row, 0),
                                            QItemSelectionModel::Select |
                                                QItemSelectionModel::Rows);
    }
    QString Cell(int row, int column) const { return Grid().CellText(row, column); }
    // The artist the control reads from the file now.
    std::u16string ArtistOnDisk(const std::string& name) {
        control.SetFilePath(platform::Utf8ToUtf16(files.path() + "/" + name));
        return control.GetArtist();
    }

    testsupport::ScopedConfigHome config;
    // Optional so that a test can destroy the capture and build one with another answer, as at
    // 664.
    std::optional<testsupport::MessageBoxCapture> boxes{std::in_place, platform::IDYES};
    testsupport::TempDir files;
    tagger::TaggerSettings settings{u"Trackwright"};
    viewer::CSonoprobeCtrl control;
    std::unique_ptr<CTrackwrightDlg> window;
};

TEST_F(TaggerWindow, ListsTheMp3FilesOfTheFolderWithTheirTags) {
    Write("b.mp3", {{"TIT2", "Title"},
                    {"TPE1", "Artist"},
                    {"TALB", "Album"},
                    {"TCON", "Jazz"},
                    {"TYER", "1999"},
                    {"COMM", "Comment"},
                    {"TRCK", "7"}});
    // A file with no tag and an upper-case extension is still listed.
    Write("A.MP3", {});
    files.Write("notes.txt", std::string("not audio"));
    // A folder named like an MP3 and a non-MP3 file must both be left out, which leaves two rows.
    ASSERT_EQ(system(("mkdir '" + files.path() + "/folder.mp3'").c_str()), 0);
    Open();
    ASSERT_EQ(Grid().rowCount(), 2);
    EXPECT_EQ(Cell(0, Columns::FileName), "A.MP3");
    // Row 0 is A.MP3, which has no TRCK frame, so it shows its position in the list.
    EXPECT_EQ(Cell(0, Columns::Track), "01") << "the position when the tag has no number";
    EXPECT_EQ(Cell(1, Columns::Track), "7");
    const QStringList expected{"Title", "Artist", "Album", "Jazz", "1999"};
    // Assumes the columns from Title to Year are adjacent and in this order. column - Title
    // indexes expected.
    for (int column = Columns::Title; column <= Columns::Year; ++column)
        EXPECT_EQ(Cell(1, column), expected[column - Columns::Title]);
    EXPECT_EQ(Cell(1, Columns::Comment), "Comment");
    EXPECT_FALSE(Cell(1, Columns::Length).isEmpty());
    EXPECT_FALSE(Cell(1, Columns::Bitrate).isEmpty());
    EXPECT_EQ(Cell(1, Columns::Mark), "");
    EXPECT_EQ(window->CurrentFolder(), Folder());
    // The label, the current folder and the stored Last Path all hold the folder with its trailing
    // slash.
    EXPECT_EQ(window->findChild<QLabel*>("1023")->text(), Folder());
    EXPECT_EQ(settings.ReadString(u"Settings", u"Last Path", u""), Folder().toStdU16String());
    EXPECT_FALSE(window->TagsModified());
}

TEST_F(TaggerWindow, AFileTheControlCannotReadKeepsItsRowAndTheListingGoesOn) {
    // Five bytes the control cannot read as audio. The row must stay, and the next file must still
    // be read.
    files.Write("a.mp3", std::string("short"));
    Write("b.mp3", {{"TIT2", "After"}});
    Open();
    ASSERT_EQ(Grid().rowCount(), 2);
    EXPECT_EQ(Cell(0, Columns::FileName), "a.mp3");
    EXPECT_EQ(Cell(1, Columns::Title), "After");
}

TEST_F(TaggerWindow, FieldEditsGoToTheSelectedRowsAndMarkThem) {
    Write("a.mp3", {{"TPE1", "One"}, {"TIT2", "First"}});
    Write("b.mp3", {{"TPE1", "Two"}, {"TIT2", "Second"}});
    Write("c.mp3", {{"TPE1", "Three"}});
    Open();
    Select({0, 1});
    // The two selected rows differ in artist, so field 1003 shows "Various Artists". Fields 1013
    // and 1007 are disabled while more than one row is selected.
    EXPECT_EQ(Field("1003")->text(), "Various Artists");
    EXPECT_FALSE(Field("1013")->isEnabled());
    EXPECT_FALSE(Field("1007")->isEnabled());
    Field("1003")->clear();
    // Each typed character goes to the selected rows at once, with no Enter needed.
    QTest::keyClicks(Field("1003"), "Both");
    EXPECT_EQ(Cell(0, Columns::Artist), "Both");
    EXPECT_EQ(Cell(1, Columns::Artist), "Both");
    // Row 2 is not selected, so it keeps its artist and gets no mark.
    EXPECT_EQ(Cell(2, Columns::Artist), "Three");
    EXPECT_EQ(Cell(0, Columns::Mark), "*");
    EXPECT_EQ(Cell(1, Columns::Mark), "*");
    EXPECT_EQ(Cell(2, Columns::Mark), "");
    EXPECT_TRUE(window->TagsModified());

    Select({0, 1, 2});
    auto* genre = window->findChild<QComboBox*>("1005");
    const int rock = genre->findText("Rock");
    ASSERT_GE(rock, 0);
    genre->setCurrentIndex(rock);
    // setCurrentIndex does not emit activated, which Qt only emits for a user's choice, so the
    // test emits it itself.
    emit genre->activated(rock);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(Cell(row, Columns::Genre), "Rock");
        EXPECT_EQ(Cell(row, Columns::Mark), "*");
    }

    Select({1});
    EXPECT_TRUE(Field("1013")->isEnabled());
    // With one row selected, field 1013 is enabled and holds the title. Typing appends at the end,
    // so "Second" becomes "Second!".
    QTest::keyClicks(Field("1013"), "!");
    EXPECT_EQ(Cell(1, Columns::Title), "Second!");
    EXPECT_EQ(Cell(0, Columns::Title), "First");
}

TEST_F(TaggerWindow, EnterCommitsAndMarksEscDiscardsThenCloses) {
    Write("a.mp3", {{"TIT2", "Old"}});
    Open();
    Select({0});
    Grid().SetCurrentCell(0, Columns::Title);
    Grid().BeginEdit();
    ASSERT_TRUE(Grid().IsEditing());
    Grid().Editor()->setText("Typed");
    // The editor consumes Escape, so it cancels the edit without closing the window or marking the
    // row.
    QTest::keyClick(Grid().Editor(), Qt::Key_Escape);
    EXPECT_EQ(Cell(0, Columns::Title), "Old");
    EXPECT_EQ(Cell(0, Columns::Mark), "");
    EXPECT_TRUE(window->isVisible());

    Grid().BeginEdit();
    Grid().Editor()->setText("New");
    // Return commits the edit, marks the row and updates field 1013 to the new text.
    QTest::keyClick(Grid().Editor(), Qt::Key_Return);
    EXPECT_EQ(Cell(0, Columns::Title), "New");
    EXPECT_EQ(Cell(0, Columns::Mark), "*");
    EXPECT_EQ(Field("1013")->text(), "New");

    // Not editing: Enter does nothing, Esc closes (here after saving the marked row).
    QTest::keyClick(&Grid(), Qt::Key_Return);
    EXPECT_TRUE(window->isVisible());
    QTest::keyClick(&Grid(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(TaggerWindow, SaveWritesTheMarkedSelectedRowsAndKeepsOtherMarks) {
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "d.mp3"})
        Write(name, {{"TPE1", "Old"}});
    Open();
    // b.mp3 is selected but never marked, so a save must not write it even with identical bytes.
    const testsupport::Bytes untouched = ReadFileBytes(files.path() + "/b.mp3");
    for (int row : {0, 2, 3}) {
        // A non-Latin artist, to check that the text round-trips through the file.
        Grid().SetCellText(row, Columns::Artist, QStringLiteral("Новый %1").arg(row));
        window->MarkRow(row);
    }
    // Row 3 is marked but left out of the selection.
    Select({0, 1, 2});
    window->SaveTags();
    EXPECT_EQ(ArtistOnDisk("a.mp3"), u"Новый 0");
    EXPECT_EQ(ArtistOnDisk("c.mp3"), u"Новый 2");
    EXPECT_EQ(ReadFileBytes(files.path() + "/b.mp3"), untouched);
    EXPECT_EQ(ArtistOnDisk("d.mp3"), u"Old") << "marked but not selected";
    EXPECT_EQ(Cell(0, Columns::Mark), "");
    EXPECT_EQ(Cell(2, Columns::Mark), "");
    EXPECT_EQ(Cell(3, Columns::Mark), "*");
    // Row 3 keeps its mark, so the tags still count as modified.
    EXPECT_TRUE(window->TagsModified());
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(TaggerWindow, AFailedWriteKeepsItsMarkAndIsNamedInOneMessage) {
    Write("a.mp3", {{"TPE1", "Old"}});
    Write("b.mp3", {{"TPE1", "Old"}});
    Open();
    for (int row : {0, 1}) {
        Grid().SetCellText(row, Columns::Artist, "New");
        window->MarkRow(row);
    }
    Select({0, 1});
    // Root writes everywhere: the folder is made immutable instead.
    if (system(("chattr +i '" + files.path() + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "chattr +i is not available here";
    window->SaveTags();
    // The flag is removed right after the save, before any check that could end the test, so the
    // temporary folder can still be deleted.
    ASSERT_EQ(system(("chattr -i '" + files.path() + "'").c_str()), 0);
    EXPECT_EQ(Cell(0, Columns::Mark), "*");
    EXPECT_EQ(Cell(1, Columns::Mark), "*");
    EXPECT_TRUE(window->TagsModified());
    EXPECT_EQ(ArtistOnDisk("a.mp3"), u"Old");
    const auto& shown = boxes->shown();
    ASSERT_FALSE(shown.empty());
    // The summary is the last box shown.
    const std::u16string& summary = shown.back().text;
    EXPECT_NE(summary.find(u"could not be written"), std::u16string::npos);
    EXPECT_NE(summary.find(u"a.mp3"), std::u16string::npos);
    EXPECT_NE(summary.find(u"b.mp3"), std::u16string::npos);
}

TEST_F(TaggerWindow, FilesWithoutMpegAudioAreLeftAloneAndNamed) {
    // A real FLAC file from the source tree, saved under an .mp3 name.
    const testsupport::Bytes flac =
        ReadFileBytes(std::string(SONO_SOURCE_DIR) + "/samples/tone.flac");
    const testsupport::Bytes text = {'m', 'i', 'l', 'k', '\n'};
    // None of these three files has MPEG audio. Each must keep its exact bytes and be named in the
    // summary, while song.mp3 is written and left out of it.
    files.Write("empty.mp3", testsupport::Bytes{});
    files.Write("flac.mp3", flac);
    files.Write("notes.mp3", text);
    Write("song.mp3", {{"TPE1", "Old"}});
    Open();
    for (int row = 0; row < 4; ++row) {
        Grid().SetCellText(row, Columns::Artist, "New");
        window->MarkRow(row);
    }
    Select({0, 1, 2, 3});
    window->SaveTags();
    EXPECT_EQ(testsupport::Bytes{}, ReadFileBytes(files.path() + "/empty.mp3"));
    EXPECT_EQ(flac, ReadFileBytes(files.path() + "/flac.mp3"));
    EXPECT_EQ(text, ReadFileBytes(files.path() + "/notes.mp3"));
    EXPECT_EQ(ArtistOnDisk("song.mp3"), u"New");
    ASSERT_FALSE(boxes->shown().empty());
    const std::u16string& summary = boxes->shown().back().text;
    EXPECT_NE(summary.find(u"could not be written"), std::u16string::npos);
    for (const char16_t* name : {u"empty.mp3", u"flac.mp3", u"notes.mp3"})
        EXPECT_NE(summary.find(name), std::u16string::npos) << platform::Utf16ToUtf8(name);
    EXPECT_EQ(summary.find(u"song.mp3"), std::u16string::npos);
}

TEST_F(TaggerWindow, ClosingWithMarksAsksAndYesSavesEveryMarkedRow) {
    // The first round answers No, the second Yes. Each round rewrites a.mp3 with "Old" and opens a
    // new window.
    for (bool yes : {false, true}) {
        boxes.reset();
        boxes.emplace(yes ? platform::IDYES : platform::IDNO);
        Write("a.mp3", {{"TPE1", "Old"}});
        Open();
        Grid().SetCellText(0, Columns::Artist, "New");
        window->MarkRow(0);
        // Closing saves marked rows even when they are not selected, unlike SaveTags.
        Grid().clearSelection();
        window->close();
        ASSERT_EQ(boxes->shown().size(), 1u);
        EXPECT_EQ(boxes->shown()[0].text, u"Save tag changes?");
        EXPECT_EQ(boxes->shown()[0].caption, u"Question");
        // Yes/No buttons with the question icon.
        EXPECT_EQ(boxes->shown()[0].flags, platform::MB_YESNO | platform::MB_ICONQUESTION);
        EXPECT_EQ(ArtistOnDisk("a.mp3"), yes ? u"New" : u"Old");
    }
}

TEST_F(TaggerWindow, StartsAtLeast800By600AndMaximisedOnANegativePosition) {
    // A stored 500 by 300 is below the minimum, so the window opens at least 800 by 600.
    settings.WriteInt(u"Settings", u"Size X", 500);
    settings.WriteInt(u"Settings", u"Size Y", 300);
    Open();
    EXPECT_GE(window->width(), 800);
    EXPECT_GE(window->height(), 600);
    window.reset();
    settings.WriteInt(u"Settings", u"Position X", -8);
    // Built without the folder callable and shown with ShowAsStored. A stored negative X position
    // makes it open maximised.
    window = std::make_unique<CTrackwrightDlg>(control, settings);
    window->Initialize(Folder());
    window->ShowAsStored();
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
}

TEST_F(TaggerWindow, GenreNamesFollowTheStoredCodePageOrFallBack) {
    struct Case {
        int codePage;
        bool russianReadable;
    };
    // Each case lists 149 genres and finds "Blues". Only the 1251 case expects the Russian genre
    // name to be found.
    for (const Case& test : {Case{1251, true}, Case{1200, false}, Case{0, false}}) {
        settings.WriteInt(u"Settings", u"TagsCodepage", test.codePage);
        Open();
        auto* genre = window->findChild<QComboBox*>("1005");
        EXPECT_EQ(genre->count(), 149) << test.codePage;
        EXPECT_GE(genre->findText("Blues"), 0) << test.codePage;
        EXPECT_EQ(genre->findText(QStringLiteral("Авторская песня")) >= 0, test.russianReadable)
            << test.codePage;
        // A fresh window for each case, so each reads the code page just stored.
        window.reset();
    }
}

TEST_F(TaggerWindow, TheLayoutFollowsTheClientSize) {
    Open();
    window->resize(1200, 800);
    QApplication::processEvents();
    const QWidget* tree = window->findChild<QWidget*>("1001");
    const QWidget* save = window->findChild<QWidget*>("1022");
    const QWidget* client = tree->parentWidget();
    const int cx = client->width();
    const int cy = client->height();
    // The tree is a third of the client width less 5, capped at 300. For cx = 700 that is 680/3 -
    // 5 = 221, and for cx = 1180 it is 381, which is capped to 300.
    const int w = std::min((cx - 20) / 3 - 5, 300);
    EXPECT_EQ(tree->geometry(), QRect(10, 10, w, cy - 100));
    // The grid starts 5 px right of the tree, at w + 15, and fills the rest down to 90 px above
    // the bottom.
    EXPECT_EQ(Grid().geometry(), QRect(w + 15, 75, cx - w - 25, cy - 165));
    // A 100 by 70 button, 10 px from the right and bottom edges of the client area.
    EXPECT_EQ(save->geometry(), QRect(cx - 110, cy - 80, 100, 70));
    // The outer window width is stored as soon as the window is resized.
    EXPECT_EQ(settings.ReadInt(u"Settings", u"Size X", 0), 1200);
}

} // namespace
