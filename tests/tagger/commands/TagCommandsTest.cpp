/*
 * Checks the four row commands of TagCommands on a FakeTrackList with no files behind it: file
 * name to tag, rename, renumber and tag corrections. Each test queues dialog answers with
 * AnswerNextDialog before calling a command. It then checks row cells, which rows were marked, the
 * progress calls the fake list recorded and the format kept in settings. Cell 0 holds the track, 1
 * the file name, 2 the title and 3 the artist, and unselected rows are expected to stay as they
 * were.
 */
#include "tagger/commands/TagCommands.h"
#include "tagger/dialogs/CFormatDlg.h"
#include "tagger/dialogs/CRenumTracksDlg.h"
#include "tagger/dialogs/CTagCorrectionsDlg.h"
#include "tests/tagger/commands/CommandTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

using commandtest::AnswerNextDialog;
using commandtest::CommandTest;
using commandtest::FakeTrackList;
using commandtest::MakeRow;
using tagger::CFormatDlg;
using tagger::CRenumTracksDlg;
using tagger::CTagCorrectionsDlg;
using tagger::TagCommands;

namespace {

void AnswerFormat(const QString& format) {
    AnswerNextDialog<CFormatDlg>([format](CFormatDlg& dialog) {
        dialog.FormatEdit()->setText(format);
        dialog.accept();
    });
}

// Fills the find and replace combo boxes and checks each QCheckBox whose object name is listed.
// Which option a name selects is up to the dialog. The values are captured by value because the
// callback runs when the command opens the dialog.
void AnswerCorrections(const QString& find, const QString& replace,
                       std::vector<const char*> checked) {
    AnswerNextDialog<CTagCorrectionsDlg>([=](CTagCorrectionsDlg& dialog) {
        dialog.FindList()->setEditText(find);
        dialog.ReplaceList()->setEditText(replace);
        for (const char* id : checked)
            dialog.findChild<QCheckBox*>(QString::fromLatin1(id))->setChecked(true);
        dialog.accept();
    });
}

} // namespace

// No dialog answer is queued here: with the only row unselected, each command is expected to
// return before any progress or tag change.
TEST(TagCommandsTest, NothingHappensWithoutASelectedRow) {
    CommandTest test;
    FakeTrackList list;
    list.rows = {MakeRow("01", "a.mp3", "A", {}, {}, false)};
    TagCommands commands(list, test.settings);
    commands.FileNameToTag();
    commands.FileRename();
    commands.RenumberTracks();
    commands.TagCorrections();
    EXPECT_TRUE(list.progressRanges.empty());
    EXPECT_FALSE(list.tagsModified);
}

// The format is typed before the rejection, yet the "?" default shows nothing was stored under
// Settings/Format.
TEST(TagCommandsTest, ACancelledDialogChangesNothing) {
    CommandTest test;
    FakeTrackList list;
    list.rows = {MakeRow("01", "07 - Band - Song.mp3", "")};
    AnswerNextDialog<CFormatDlg>([](CFormatDlg& dialog) {
        dialog.FormatEdit()->setText(QStringLiteral("<#T> - <#A> - <#N>"));
        dialog.reject();
    });
    TagCommands(list, test.settings).FileNameToTag();
    EXPECT_TRUE(list.progressRanges.empty());
    EXPECT_FALSE(list.rows[0].marked());
    EXPECT_EQ(u"?", test.settings.GetProfileString(u"Settings", u"Format", u"?"));
}

TEST(TagCommandsTest, FileNameToTagFillsOnlyTheFieldsFound) {
    CommandTest test;
    FakeTrackList list;
    list.rows = {
        MakeRow("01", "07 - Band - Song.mp3", "old", "old"),
        MakeRow("02", "skipped - x - y.mp3", "keep", "keep", {}, false),
        // The parse stops at the missing separator; the track found before it is set.
        MakeRow("03", "08 - Solo.mp3", "old", "Artist"),
        // Nothing found: the row stays as it was.
        MakeRow("04", "NoSeparators.mp3", "old", "old"),
    };
    AnswerFormat(QStringLiteral("<#T> - <#A> - <#N>"));
    TagCommands(list, test.settings).FileNameToTag();

    // "07 - Band - Song.mp3" splits on " - " into track "07", artist "Band" and title "Song".
    EXPECT_EQ(QStringLiteral("07"), list.rows[0].cells[0]);
    EXPECT_EQ(QStringLiteral("Band"), list.rows[0].cells[3]);
    EXPECT_EQ(QStringLiteral("Song"), list.rows[0].cells[2]);
    EXPECT_TRUE(list.rows[0].marked());
    EXPECT_EQ(QStringLiteral("keep"), list.rows[1].cells[2]);
    EXPECT_FALSE(list.rows[1].marked());
    EXPECT_EQ(QStringLiteral("08"), list.rows[2].cells[0]);
    EXPECT_EQ(QStringLiteral("Artist"), list.rows[2].cells[3]);
    EXPECT_EQ(QStringLiteral("old"), list.rows[2].cells[2]);
    EXPECT_TRUE(list.rows[2].marked());
    EXPECT_EQ(QStringLiteral("04"), list.rows[3].cells[0]);
    EXPECT_FALSE(list.rows[3].marked());
    EXPECT_TRUE(list.tagsModified);
    // The progress range is the number of selected rows, 3 of 4. Labels are those rows' file
    // names, and the position advances once per row.
    EXPECT_EQ(std::vector<int>{3}, list.progressRanges);
    EXPECT_EQ(QStringList({"07 - Band - Song.mp3", "08 - Solo.mp3", "NoSeparators.mp3"}),
              list.progressLabels);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), list.progressPositions);
    EXPECT_FALSE(list.progressOpen);
    // On accept, the format typed is kept under Settings/Format.
    EXPECT_EQ(u"<#T> - <#A> - <#N>", test.settings.GetProfileString(u"Settings", u"Format", u""));
}

TEST(TagCommandsTest, FileNameToTagWithOnlyATitleTokenMarksTheRow) {
    CommandTest test;
    FakeTrackList list;
    list.rows = {MakeRow("05", "Some Song.mp3", "", "Band")};
    // A single title token takes the whole name without its extension, and the other cells keep
    // their values.
    AnswerFormat(QStringLiteral("<#N>"));
    TagCommands(list, test.settings).FileNameToTag();
    EXPECT_EQ(QStringLiteral("Some Song"), list.rows[0].cells[2]);
    EXPECT_EQ(QStringLiteral("05"), list.rows[0].cells[0]);
    EXPECT_EQ(QStringLiteral("Band"), list.rows[0].cells[3]);
    EXPECT_TRUE(list.rows[0].marked());
}

// Starting at "1" with 2 digits gives "01", "02", "03". With 1 digit, "9" grows to "10" and "11"
// rather than being cut. With 0 digits there is no padding. Numbers go only to selected rows, in
// list order, so "keep" is skipped.
TEST(TagCommandsTest, RenumberNumbersTheSelectedRowsInListOrder) {
    const std::tuple<const char*, const char*, std::vector<const char*>> cases[] = {
        {"1", "2", {"01", "02", "03"}},
        {"9", "1", {"9", "10", "11"}},
        {"7", "0", {"7", "8", "9"}},
    };
    for (const auto& [start, digits, expected] : cases) {
        CommandTest test;
        FakeTrackList list;
        list.rows = {MakeRow("x", "a.mp3", "A"), MakeRow("keep", "b.mp3", "B", {}, {}, false),
                     MakeRow("y", "c.mp3", "C"), MakeRow("z", "d.mp3", "D")};
        AnswerNextDialog<CRenumTracksDlg>([start, digits](CRenumTracksDlg& dialog) {
            dialog.StartEdit()->setText(QString::fromLatin1(start));
            dialog.DigitsEdit()->setText(QString::fromLatin1(digits));
            dialog.accept();
        });
        TagCommands(list, test.settings).RenumberTracks();
        EXPECT_EQ(QString::fromLatin1(expected[0]), list.rows[0].cells[0]);
        EXPECT_EQ(QStringLiteral("keep"), list.rows[1].cells[0]);
        EXPECT_FALSE(list.rows[1].marked());
        EXPECT_EQ(QString::fromLatin1(expected[1]), list.rows[2].cells[0]);
        EXPECT_EQ(QString::fromLatin1(expected[2]), list.rows[3].cells[0]);
        EXPECT_TRUE(list.rows[0].marked() && list.rows[2].marked() && list.rows[3].marked());
        // Labels here are the titles of the rows, not their file names.
        EXPECT_EQ(QStringList({"A", "C", "D"}), list.progressLabels);
    }
}

TEST(TagCommandsTest, CorrectionsReplaceAndCapitaliseTheChosenFields) {
    CommandTest test;
    FakeTrackList list;
    list.rows = {
        MakeRow("1", "a.mp3", "Song", "A feat. B"),
        MakeRow("2", "b.mp3", "Tune", "C Feat. D"), // case-sensitive: no match
        MakeRow("3", "c.mp3", "feat. title", "E"),  // title not chosen
    };
    // Find "feat." and replace with "ft."; the match is case-sensitive, so "Feat." in row 1 stays.
    AnswerCorrections(QStringLiteral("feat."), QStringLiteral("ft."), {"1003"});
    TagCommands(list, test.settings).TagCorrections();
    EXPECT_EQ(QStringLiteral("A ft. B"), list.rows[0].cells[3]);
    EXPECT_TRUE(list.rows[0].marked());
    EXPECT_EQ(QStringLiteral("C Feat. D"), list.rows[1].cells[3]);
    EXPECT_FALSE(list.rows[1].marked());
    EXPECT_EQ(QStringLiteral("feat. title"), list.rows[2].cells[2]);
    EXPECT_FALSE(list.rows[2].marked());
    // Every selected row is labelled in the progress, including those left unchanged.
    EXPECT_EQ(QStringList({"Song", "Tune", "feat. title"}), list.progressLabels);
}

TEST(TagCommandsTest, CapitalisationAloneChangesAndMarksRows) {
    CommandTest test;
    FakeTrackList list;
    list.rows = {
        MakeRow("1", "a.mp3", "the best of", ""),
        MakeRow("2", "b.mp3", "", "band"), // an empty title is left alone
        MakeRow("3", "c.mp3", "Done Already", ""),
    };
    list.rows[0].cells[4] = QStringLiteral("live (at home)");
    list.rows[0].cells[9] = QStringLiteral("a  b");
    // Empty find and replace texts, so only the checked options apply.
    AnswerCorrections(QString(), QString(), {"1013", "1003", "1004", "1006", "1031"});
    TagCommands(list, test.settings).TagCorrections();
    // "the best of" has every word capitalised, and in "live (at home)" the word after "(" is
    // capitalised too.
    EXPECT_EQ(QStringLiteral("The Best Of"), list.rows[0].cells[2]);
    EXPECT_EQ(QStringLiteral("Live (At Home)"), list.rows[0].cells[4]);
    // "a  b" becomes "A  b": only the first letter changes and the double space stays.
    EXPECT_EQ(QStringLiteral("A  b"), list.rows[0].cells[9]);
    EXPECT_TRUE(list.rows[0].marked());
    EXPECT_EQ(QString(), list.rows[1].cells[2]);
    EXPECT_EQ(QStringLiteral("Band"), list.rows[1].cells[3]);
    EXPECT_TRUE(list.rows[1].marked());
    // "Done Already" is already capitalised, so nothing changes and the row is not marked.
    EXPECT_FALSE(list.rows[2].marked());
}

TEST(TagCommandsTest, AnEmptyReplaceDeletesAndEmptyArtistsStayEmpty) {
    CommandTest test;
    FakeTrackList list;
    list.rows = {MakeRow("1", "a.mp3", "Song (Remastered)", ""),
                 MakeRow("2", "b.mp3", "Other", "")};
    // The find text starts with a space, so "Song (Remastered)" becomes exactly "Song".
    AnswerCorrections(QStringLiteral(" (Remastered)"), QString(), {"1013", "1003"});
    TagCommands(list, test.settings).TagCorrections();
    EXPECT_EQ(QStringLiteral("Song"), list.rows[0].cells[2]);
    EXPECT_TRUE(list.rows[0].marked());
    EXPECT_EQ(QString(), list.rows[1].cells[3]);
    // Row 1 has nothing to remove and an empty artist, which stays empty, so no cell changes and
    // the row is not marked.
    EXPECT_FALSE(list.rows[1].marked());
}
