/*
 * Tests for the tagger's dialogs: the format dialog, the renumber dialog, the corrections dialog,
 * the text window and the helpers of the Qt file dialog sink. Each test makes a CommandTest for a
 * private settings store and recorded message boxes, then drives the widgets directly. It checks
 * both the dialog's public result fields and what the dialog wrote to or read from the settings.
 * The dialogs are built with no parent, and most are never shown, because accept and reject work
 * on them directly.
 */
#include "shared-ui/DialogUnits.h"
#include "shared-ui/QtFileDialogSink.h"
#include "tagger/dialogs/CFormatDlg.h"
#include "tagger/dialogs/CRenumTracksDlg.h"
#include "tagger/dialogs/CShowText.h"
#include "tagger/dialogs/CTagCorrectionsDlg.h"
#include "tests/tagger/commands/CommandTestSupport.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using commandtest::CommandTest;
using tagger::CFormatDlg;
using tagger::CRenumTracksDlg;
using tagger::CShowText;
using tagger::CTagCorrectionsDlg;

TEST(FormatDialogTest, EachCommandKeepsItsOwnFormat) {
    CommandTest test;
    test.settings.WriteProfileString(u"Settings", u"Format", u"<#T> - <#N>");
    // FileNameToTag mode reads the "Format" key, so the value written just above shows up here.
    CFormatDlg toTag(CFormatDlg::Mode::FileNameToTag, test.settings, nullptr);
    EXPECT_EQ(QStringLiteral("Please enter the filename format"), toTag.windowTitle());
    EXPECT_EQ(QStringLiteral("<#T> - <#N>"), toTag.FormatEdit()->text());
    sharedui::DialogUnits units(toTag.font());
    // The expected size is given in dialog units converted with the dialog's own font, so the
    // check holds whatever font the platform picks.
    EXPECT_EQ(QSize(units.X(370), units.Y(71)), toTag.size());

    CFormatDlg rename(CFormatDlg::Mode::Rename, test.settings, nullptr);
    // Rename mode reads "Rename Format", which is still unset, so the box starts empty even though
    // "Format" has a value.
    EXPECT_EQ(QString(), rename.FormatEdit()->text());
    rename.FormatEdit()->setText(QStringLiteral("<#A> - <#N>"));
    // Accepting stores the box's text under "Rename Format" only; the next check shows "Format" is
    // left as it was.
    rename.accept();
    EXPECT_EQ(QDialog::Accepted, rename.result());
    EXPECT_EQ(u"<#A> - <#N>", test.settings.GetProfileString(u"Settings", u"Rename Format", u"?"));
    EXPECT_EQ(u"<#T> - <#N>", test.settings.GetProfileString(u"Settings", u"Format", u"?"));

    // Cancel stores nothing.
    CFormatDlg again(CFormatDlg::Mode::Rename, test.settings, nullptr);
    again.FormatEdit()->setText(QStringLiteral("changed"));
    again.reject();
    EXPECT_EQ(u"<#A> - <#N>", test.settings.GetProfileString(u"Settings", u"Rename Format", u"?"));
}

TEST(FormatDialogTest, TokenButtonsInsertAtTheCaretOnceEach) {
    // Each row pairs a button's object name with the token it inserts and the message shown when
    // the token is already there.
    const std::tuple<const char*, const char*, const char*> buttons[] = {
        {"1013", "<#N>", "Title's tag already present in the format!"},
        {"1026", "<#T>", "Track number's tag already present in the format!"},
        {"1003", "<#A>", "Artist's tag already present in the format!"},
        {"1004", "<#B>", "Album's tag already present in the format!"},
        {"1008", "<#Y>", "Year's tag already present in the format!"},
        {"1005", "<#G>", "Genre's tag already present in the format!"},
        {"1006", "<#C>", "Comment's tag already present in the format!"},
    };
    for (const auto& [id, token, message] : buttons) {
        // A fresh CommandTest each time keeps the message count at zero for every button.
        CommandTest test;
        CFormatDlg dialog(CFormatDlg::Mode::Rename, test.settings, nullptr);
        auto* button = dialog.findChild<QPushButton*>(QString::fromLatin1(id));
        ASSERT_NE(nullptr, button) << id;
        dialog.FormatEdit()->setText(QStringLiteral("ab"));
        // With "ab" and the caret at 1, the token lands between the letters; for example, the
        // first row gives "a<#N>b".
        dialog.FormatEdit()->setCursorPosition(1);
        button->click();
        const QString inserted = QStringLiteral("a") + QString::fromLatin1(token) + u'b';
        EXPECT_EQ(inserted, dialog.FormatEdit()->text());
        button->click();
        EXPECT_EQ(inserted, dialog.FormatEdit()->text()) << "a second copy is refused";
        // Only the refused second click shows a box, with the "Info" caption and the exclamation
        // icon.
        ASSERT_EQ(1u, test.Messages().size());
        EXPECT_EQ(u"Info", test.Messages()[0].caption);
        EXPECT_EQ(QString::fromLatin1(message).toStdU16String(), test.Messages()[0].text);
        EXPECT_EQ(unsigned(platform::MB_ICONEXCLAMATION), test.Messages()[0].flags);
        // One undo removes the whole token, so the insertion is a single undoable step in the
        // edit.
        dialog.FormatEdit()->undo();
        EXPECT_EQ(QStringLiteral("ab"), dialog.FormatEdit()->text()) << "the insertion is undoable";
    }
}

TEST(FormatDialogTest, ATokenReplacesTheSelection) {
    CommandTest test;
    CFormatDlg dialog(CFormatDlg::Mode::Rename, test.settings, nullptr);
    dialog.FormatEdit()->setText(QStringLiteral("<#T> - xxx"));
    // Offset 7, length 3 covers exactly "xxx" in "<#T> - xxx", which the token then replaces.
    dialog.FormatEdit()->setSelection(7, 3);
    dialog.TokenButton(QStringLiteral("<#N>"))->click();
    EXPECT_EQ(QStringLiteral("<#T> - <#N>"), dialog.FormatEdit()->text());
    // The dialog's own parse and build use the format it shows.
    dialog.accept();
    // "07" fits <#T>, " - " is literal and "Song" fills <#N>; building from the parsed fields
    // gives back the same name.
    ASSERT_TRUE(dialog.ParseFileName(u"07 - Song"));
    EXPECT_EQ(u"07", dialog.Fields.Track);
    EXPECT_EQ(u"07 - Song", dialog.BuildFileName());
}

TEST(RenumberDialogTest, RemembersStartAndDigits) {
    CommandTest test;
    CRenumTracksDlg dialog(test.settings, nullptr);
    EXPECT_EQ(QStringLiteral("Renumber Tracks"), dialog.windowTitle());
    // A fresh settings store gives start 1 and 2 digits.
    EXPECT_EQ(QStringLiteral("1"), dialog.StartEdit()->text());
    EXPECT_EQ(QStringLiteral("2"), dialog.DigitsEdit()->text());
    dialog.StartEdit()->setText(QStringLiteral("9"));
    dialog.DigitsEdit()->setText(QStringLiteral("0"));
    dialog.accept();
    EXPECT_EQ(QDialog::Accepted, dialog.result());
    // Zero digits is accepted, because the allowed range starts at 0.
    EXPECT_EQ(9u, dialog.Start);
    EXPECT_EQ(0u, dialog.Digits);
    CRenumTracksDlg next(test.settings, nullptr);
    // The next dialog reads the accepted values back from the settings.
    EXPECT_EQ(QStringLiteral("9"), next.StartEdit()->text());
    EXPECT_EQ(QStringLiteral("0"), next.DigitsEdit()->text());
}

TEST(RenumberDialogTest, ABoxWithoutANumberKeepsTheDialogOpen) {
    // Text that is not a non-negative whole number gets the general message; 99999999999 is above
    // 2147483647 and 100 is above the digits limit of 99, so those get range messages.
    const std::tuple<const char*, const char*, const char16_t*> cases[] = {
        {"abc", "2", u"Enter a positive integer."},
        {"", "2", u"Enter a positive integer."},
        {"-1", "2", u"Enter a positive integer."},
        {"1", "x", u"Enter a positive integer."},
        {"99999999999", "2", u"Please enter an integer between 0 and 2147483647."},
        {"1", "100", u"Please enter an integer between 0 and 99."},
    };
    for (const auto& [start, digits, message] : cases) {
        CommandTest test;
        CRenumTracksDlg dialog(test.settings, nullptr);
        // The dialog is shown so that isVisible can prove a refused accept left it open.
        dialog.show();
        dialog.StartEdit()->setText(QString::fromLatin1(start));
        dialog.DigitsEdit()->setText(QString::fromLatin1(digits));
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible()) << start << " " << digits;
        ASSERT_EQ(1u, test.Messages().size());
        EXPECT_EQ(std::u16string(message), test.Messages()[0].text);
        // Only the rows whose start is "1" have their fault in the digits box; every other row's
        // fault is in the start box.
        QLineEdit* wrong = QString::fromLatin1(start) == QStringLiteral("1") ? dialog.DigitsEdit()
                                                                             : dialog.StartEdit();
        // The wrong box is the one handed back to the user, its text selected.
        EXPECT_EQ(wrong->text(), wrong->selectedText());
        // Nothing is stored on a refused accept, so the key stays absent and the default -1 comes
        // back.
        EXPECT_EQ(-1, test.settings.GetProfileInt(u"Settings", u"Start Renum", -1));
    }
}

TEST(RenumberDialogTest, TrackTextIsZeroPaddedButNeverCut) {
    const std::tuple<uint64_t, uint32_t, const char16_t*> cases[] = {
        {1, 2, u"01"}, {9, 1, u"9"},     {10, 1, u"10"}, {11, 1, u"11"},
        {7, 0, u"7"},  {123, 2, u"123"}, {0, 3, u"000"},
    };
    for (const auto& [number, digits, text] : cases)
        EXPECT_EQ(std::u16string(text), CRenumTracksDlg::TrackText(number, digits));
}

TEST(CorrectionsDialogTest, KeepsTheHistoryOfTenAndTheChosenFields) {
    CommandTest test;
    // The empty second entry is skipped on load, which leaves three items.
    const char16_t* stored[] = {u"The", u"", u"feat.", u"alpha"};
    for (int i = 0; i < 4; ++i)
        test.settings.WriteProfileString(
            u"Find and Replace", u"Find 0" + std::u16string(1, char16_t(u'1' + i)), stored[i]);
    test.settings.WriteProfileInt(u"Find and Replace", u"Use Artist", 1);
    CTagCorrectionsDlg dialog(test.settings, nullptr);
    EXPECT_EQ(QString(), dialog.windowTitle());
    ASSERT_EQ(3, dialog.FindList()->count());
    // The three items are listed as alpha, feat., The, and that listed order is what gets saved
    // after the new text.
    EXPECT_EQ(QStringLiteral("alpha"), dialog.FindList()->itemText(0));
    EXPECT_EQ(QStringLiteral("feat."), dialog.FindList()->itemText(1));
    EXPECT_EQ(QStringLiteral("The"), dialog.FindList()->itemText(2));
    // No item is picked at the start, so the edit text starts empty.
    EXPECT_EQ(QString(), dialog.FindList()->currentText());
    // Only the box for the stored "Use Artist" flag starts checked.
    EXPECT_TRUE(dialog.findChild<QCheckBox*>(QStringLiteral("1003"))->isChecked());
    EXPECT_FALSE(dialog.findChild<QCheckBox*>(QStringLiteral("1013"))->isChecked());
    EXPECT_FALSE(dialog.findChild<QCheckBox*>(QStringLiteral("1031"))->isChecked());

    dialog.FindList()->setEditText(QStringLiteral("zeta"));
    dialog.ReplaceList()->setEditText(QStringLiteral("ft."));
    dialog.findChild<QCheckBox*>(QStringLiteral("1006"))->setChecked(true);
    dialog.findChild<QCheckBox*>(QStringLiteral("1031"))->setChecked(true);
    dialog.accept();
    EXPECT_EQ(QStringLiteral("zeta"), dialog.Find);
    EXPECT_EQ(QStringLiteral("ft."), dialog.Replace);
    // Checking two more boxes adds to the one loaded from the settings, and the unchecked fields
    // stay false.
    EXPECT_TRUE(dialog.UseArtist && dialog.UseComment && dialog.Captioned);
    EXPECT_FALSE(dialog.UseTitle || dialog.UseAlbum);
    auto find = [&](const char16_t* key) {
        return test.settings.GetProfileString(u"Find and Replace", key, u"?");
    };
    // The new text first, then the list as it was; empty texts fill the rest.
    EXPECT_EQ(u"zeta", find(u"Find 01"));
    EXPECT_EQ(u"alpha", find(u"Find 02"));
    EXPECT_EQ(u"The", find(u"Find 04"));
    EXPECT_EQ(u"", find(u"Find 05"));
    EXPECT_EQ(u"", find(u"Find 10"));
    EXPECT_EQ(u"ft.", find(u"Replace 01"));
    // The checked state of every field is written back, so an unchecked one is stored as 0 and not
    // skipped.
    EXPECT_EQ(1, test.settings.GetProfileInt(u"Find and Replace", u"Use Comment", 0));
    // The default of 1 comes back as 0, which shows that the key was written.
    EXPECT_EQ(0, test.settings.GetProfileInt(u"Find and Replace", u"Use Title", 1));

    // A text that an item begins with (letter case aside) is not added.
    CTagCorrectionsDlg next(test.settings, nullptr);
    // A box that was checked in the previous dialog starts unchecked here, so that choice is not
    // kept between dialogs.
    EXPECT_FALSE(next.findChild<QCheckBox*>(QStringLiteral("1031"))->isChecked());
    // "th" is how "The" begins apart from letter case, so it is not added to the history.
    next.FindList()->setEditText(QStringLiteral("th"));
    next.accept();
    // The reloaded list reads alpha, feat., The, zeta, and it is saved in that order, so zeta
    // moves to "Find 04".
    EXPECT_EQ(u"alpha", find(u"Find 01"));
    EXPECT_EQ(u"zeta", find(u"Find 04"));
}

TEST(CorrectionsDialogTest, HistoryStopsAtTen) {
    CommandTest test;
    // Ten full entries, from "Find 01" = "text 01" through "Find 10" = "text 10".
    for (int i = 1; i <= 10; ++i)
        test.settings.WriteProfileString(
            u"Find and Replace",
            QStringLiteral("Find %1").arg(i, 2, 10, QChar(u'0')).toStdU16String(),
            QStringLiteral("text %1").arg(i, 2, 10, QChar(u'0')).toStdU16String());
    CTagCorrectionsDlg dialog(test.settings, nullptr);
    dialog.FindList()->setEditText(QStringLiteral("new"));
    dialog.accept();
    EXPECT_EQ(u"new", test.settings.GetProfileString(u"Find and Replace", u"Find 01", u""));
    // The new text takes slot 01 and pushes the rest down one place, so "text 10" drops out and
    // "text 09" ends in slot 10.
    EXPECT_EQ(u"text 09", test.settings.GetProfileString(u"Find and Replace", u"Find 10", u""));
}

// The history may differ from the typed text only by letter case or by being longer: the box
// keeps what was typed or pasted, and takes an item only when the user picks it.
TEST(CorrectionsDialogTest, SearchesForWhatWasTypedPastedOrPickedAndNothingElse) {
    // Each case has a trace name, an action that puts text into the find box, and the text that
    // the search must use.
    struct Case {
        const char* name;
        std::function<void(QComboBox&)> enter;
        QString find;
    } cases[] = {
        {"typed, another case in the history",
         [](QComboBox& box) { QTest::keyClicks(box.lineEdit(), "Feat."); }, "Feat."},
        {"typed, a longer text in the history",
         [](QComboBox& box) { QTest::keyClicks(box.lineEdit(), "Th"); }, "Th"},
        {"pasted",
         [](QComboBox& box) {
             QApplication::clipboard()->setText(QStringLiteral("FEAT."));
             box.lineEdit()->paste();
         },
         "FEAT."},
        {"picked",
         [](QComboBox& box) {
             QTest::keyClicks(box.lineEdit(), "Th");
             // Picking an item after typing replaces the typed "Th" with the item's own text.
             box.setCurrentIndex(box.findText(QStringLiteral("feat.")));
         },
         "feat."},
    };
    for (const Case& c : cases) {
        // The trace name marks which way of entering text a failure came from.
        SCOPED_TRACE(c.name);
        CommandTest test;
        // Every case starts from the same two history items: "feat." and "The".
        test.settings.WriteProfileString(u"Find and Replace", u"Find 01", u"feat.");
        test.settings.WriteProfileString(u"Find and Replace", u"Find 02", u"The");
        CTagCorrectionsDlg dialog(test.settings, nullptr);
        dialog.show();
        c.enter(*dialog.FindList());
        // Queued events from typing or pasting run before the box's text is read.
        QApplication::processEvents();
        EXPECT_EQ(c.find, dialog.FindList()->currentText());
        dialog.accept();
        EXPECT_EQ(c.find, dialog.Find);
    }
}

TEST(ShowTextTest, KeepsItsSizeAndNotesEdits) {
    CommandTest test;
    {
        CShowText window(test.settings, nullptr);
        EXPECT_EQ(QStringLiteral("Show Text"), window.windowTitle());
        // With no stored size, the window opens at 300 by 600.
        EXPECT_EQ(QSize(300, 600), window.size());
        window.SetText(QStringLiteral("#EXTM3U\na.mp3\n"));
        // Text set by the program does not count as an edit.
        EXPECT_FALSE(window.Changed);
        window.show();
        window.resize(420, 380);
        QApplication::processEvents();
        // The edit fills the window with a 6-pixel margin on each side: 420 - 12 = 408 and 380 -
        // 12 = 368.
        EXPECT_EQ(QRect(6, 6, 408, 368), window.Edit()->geometry());
        EXPECT_EQ(QColor(192, 192, 192), window.Edit()->palette().color(QPalette::Base));
        QTest::keyClicks(window.Edit(), "x");
        EXPECT_TRUE(window.Changed);
        QTest::keyClick(&window, Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible());
        // The typed "x" went in at the caret, which was at the start of the text.
        EXPECT_TRUE(window.Text.startsWith(u'x'));
    }
    // The last size is in the settings by the time the window is gone.
    EXPECT_EQ(420, test.settings.GetProfileInt(u"Show Text", u"Size X", 0));
    EXPECT_EQ(380, test.settings.GetProfileInt(u"Show Text", u"Size Y", 0));
    CShowText next(test.settings, nullptr);
    EXPECT_EQ(QSize(420, 380), next.size());
}

TEST(QtFileDialogSinkTest, FiltersAndExtensionsAsTheSystemDialogGivesThem) {
    commandtest::EnsureApplication();
    // Pairs in the "|"-separated string become "Description (patterns)" entries; "||" ends the
    // list, and "*.*" shows as "*".
    EXPECT_EQ(QStringList({"Playlist (*.pls)", "Playlist (*.m3u)", "Album.dat file (Album.dat)",
                           "All Files (*)"}),
              sharedui::QtFileDialogSink::NameFilters(
                  u"Playlist (*.pls)|*.pls|Playlist (*.m3u)|*.m3u|Album.dat file|Album.dat|All "
                  u"Files|*.*||"));
    // Several patterns joined by ";" become one entry with the patterns separated by spaces.
    EXPECT_EQ(QStringList({"Playlist files (*.pls *.m3u Album.dat)", "All Files (*)"}),
              sharedui::QtFileDialogSink::NameFilters(
                  u"Playlist files|*.pls;*.m3u;Album.dat|All Files|*.*||"));

    platform::FileDialogRequest request;
    request.defaultExtension = u"";
    // A typed name with no extension takes the extension of the chosen filter; a filter for a
    // whole file name such as Album.dat supplies ".dat", "All Files" adds nothing, and a name that
    // already has an extension is kept.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"/m/Album", "Playlist (*.pls)", "/m/Album.pls"},
        {"/m/Album", "Playlist (*.m3u)", "/m/Album.m3u"},
        {"/m/Album", "Album.dat file (Album.dat)", "/m/Album.dat"},
        {"/m/Album", "All Files (*)", "/m/Album"},
        {"/m/Album.txt", "Playlist (*.pls)", "/m/Album.txt"},
    };
    for (const auto& [typed, filter, chosen] : cases)
        EXPECT_EQ(QString::fromUtf8(chosen),
                  sharedui::QtFileDialogSink::WithExtension(QString::fromUtf8(typed), request,
                                                            QString::fromUtf8(filter)));
    // Once defaultExtension is reset, the typed name comes back unchanged whatever the filter.
    request.defaultExtension.reset();
    EXPECT_EQ(QStringLiteral("/m/Album"),
              sharedui::QtFileDialogSink::WithExtension(QStringLiteral("/m/Album"), request,
                                                        QStringLiteral("Playlist (*.pls)")));
}
