// The code page dialog of both programs and the viewer's "Codepage for Non-UNICODE Tags".
#include "platform/CodePage.h"
#include "shared-ui/CSelectCodepageDlg.h"
#include "shared-ui/CodePageList.h"
#include "shared-ui/DialogUnits.h"
#include "tests/viewer/gui/GuiTestSupport.h"
#include "viewer/ViewerSettings.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <set>

using sharedui::CodePageList;
using sharedui::CSelectCodepageDlg;
using viewer::CSonoprobeDlg;
using viewer::ViewerSettings;

namespace {

// Ensures a QApplication exists before any widget is built. Because the dialog is kept in dialog_,
// each Open destroys the previous one.
class CodePageDialogTest : public testing::Test {
  protected:
    CodePageDialogTest() { guitest::EnsureApplication(); }

    CSelectCodepageDlg&
    Open(uint32_t selected,
         CSelectCodepageDlg::Program program = CSelectCodepageDlg::Program::Viewer,
         int pointSize = 9) {
        // SelectedCodePage is set before show(), and the tests read the list's current row only
        // after show().
        dialog_ = std::make_unique<CSelectCodepageDlg>(program, pointSize, nullptr);
        dialog_->SelectedCodePage = selected;
        dialog_->show();
        return *dialog_;
    }

    testsupport::ScopedConfigHome config_;
    std::unique_ptr<CSelectCodepageDlg> dialog_;
};

void ClickDone(QWidget& dialog) {
    // The Done button is found by its object name "1".
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
}

// Once the command has opened its modal code page dialog, hands it to act; closes it if act did
// not.
void WithModalDialog(const std::function<void(CSelectCodepageDlg&)>& act) {
    // A zero-delay timer fires only once the event loop runs, which happens inside the command's
    // modal dialog. Rejecting a dialog that act left open lets the triggered command return.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<CSelectCodepageDlg*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no code page dialog open";
            return;
        }
        act(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}

} // namespace

// The UTF-16, UTF-32 and EBCDIC pages of the list cannot hold 8-bit tag text: not offered.
TEST(CodePageListTest, RowsAreTheOfferedCodePagesOnceEachWithZeroFirst) {
    const auto& rows = CodePageList::Rows();
    // Expects 93 rows. Each code page must appear once, have a non-empty name, and be an eight-bit
    // page.
    ASSERT_EQ(93u, rows.size());
    std::set<uint32_t> numbers;
    for (const CodePageList::Row& row : rows) {
        EXPECT_TRUE(numbers.insert(row.codePage).second) << row.codePage;
        EXPECT_NE(u'\0', row.name[0]) << row.codePage;
        EXPECT_TRUE(platform::IsEightBitCodePage(row.codePage)) << row.codePage;
    }
    // Spot checks of row positions and exact names; the leading space in " MAC - Roman" is part of
    // that name.
    struct Spot {
        size_t row;
        uint32_t codePage;
        std::u16string name;
    } spots[] = {
        {0, 0, u"Defined by System"},          {1, 437, u"OEM - United States"},
        {23, 1251, u"ANSI - Cyrillic (1251)"}, {32, 10000, u" MAC - Roman"},
        {48, 20000, u"CNS - Taiwan"},          {55, 20866, u"Russian - KOI8-R"},
        {70, 38598, u"ISO 8859-8 Hebrew"},     {92, 65001, u"Unicode UTF-8"},
    };
    for (const Spot& spot : spots) {
        SCOPED_TRACE(spot.row);
        EXPECT_EQ(spot.codePage, rows[spot.row].codePage);
        EXPECT_EQ(spot.name, rows[spot.row].name);
    }
}

TEST_F(CodePageDialogTest, TheListShowsEveryRowInOrderWithItsNumber) {
    CSelectCodepageDlg& dialog = Open(0);
    QComboBox* list = dialog.List();
    // The combo box has one item per row of CodePageList::Rows, at the same index, with the code
    // page as the item's data.
    ASSERT_EQ(93, list->count());
    for (int i = 0; i < list->count(); ++i) {
        const CodePageList::Row& row = CodePageList::Rows()[static_cast<size_t>(i)];
        EXPECT_EQ(QString::fromUtf16(row.name), list->itemText(i));
        EXPECT_EQ(row.codePage, list->itemData(i).value<uint32_t>());
    }
}

// A stored value found in the list selects its row, and Done returns it. For a value missing from
// the list, such as 1200, the dialog shows row 0, and Done stores 0.
TEST_F(CodePageDialogTest, TheStoredCodePageIsSelectedAndDoneKeepsIt) {
    struct Case {
        uint32_t stored;
        QString shown;
        uint32_t afterDone;
    } cases[] = {
        {0, "Defined by System", 0},
        {1251, "ANSI - Cyrillic (1251)", 1251},
        {65001, "Unicode UTF-8", 65001},
        {10000, " MAC - Roman", 10000},
        // Not in the list: "Defined by System", which "Done" then stores.
        {1, "Defined by System", 0},
        {1200, "Defined by System", 0},
        {37, "Defined by System", 0},
        {0xFFFFFFFF, "Defined by System", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        CSelectCodepageDlg& dialog = Open(c.stored);
        EXPECT_EQ(c.shown, dialog.List()->currentText());
        ClickDone(dialog);
        EXPECT_EQ(QDialog::Accepted, dialog.result());
        EXPECT_EQ(c.afterDone, dialog.SelectedCodePage);
    }
}

TEST_F(CodePageDialogTest, DoneTakesTheChosenRowAndEscapeChangesNothing) {
    CSelectCodepageDlg& chosen = Open(1252);
    chosen.List()->setCurrentIndex(chosen.List()->findText(QStringLiteral("Russian - KOI8-R")));
    ClickDone(chosen);
    EXPECT_EQ(20866u, chosen.SelectedCodePage);

    CSelectCodepageDlg& escaped = Open(1252);
    // Escape rejects the dialog, so SelectedCodePage stays 1252 even though the list was moved to
    // row 0.
    escaped.List()->setCurrentIndex(0);
    QTest::keyClick(escaped.List(), Qt::Key_Escape);
    EXPECT_EQ(QDialog::Rejected, escaped.result());
    EXPECT_EQ(1252u, escaped.SelectedCodePage);
}

TEST_F(CodePageDialogTest, EachProgramHasItsTemplate) {
    // The viewer uses template ids 134/1007 and the tagger 108/1034. Sizes and positions are
    // checked in dialog units of the dialog's font, so the expected pixel values follow the point
    // size.
    struct Case {
        CSelectCodepageDlg::Program program;
        int pointSize;
        QString dialogId;
        QString listId;
    } cases[] = {
        {CSelectCodepageDlg::Program::Viewer, 11, "134", "1007"},
        {CSelectCodepageDlg::Program::Tagger, 9, "108", "1034"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialogId.toStdString());
        CSelectCodepageDlg& dialog = Open(0, c.program, c.pointSize);
        EXPECT_EQ(c.dialogId, dialog.objectName());
        EXPECT_EQ(c.listId, dialog.List()->objectName());
        EXPECT_EQ(QStringLiteral("Select Codepage"), dialog.windowTitle());
        EXPECT_EQ(c.pointSize, dialog.font().pointSize());
        sharedui::DialogUnits units(dialog.font());
        EXPECT_EQ(QSize(units.X(166), units.Y(67)), dialog.size());
        EXPECT_FALSE(dialog.List()->isEditable());
        auto* prompt = dialog.findChild<QLabel*>();
        ASSERT_NE(nullptr, prompt);
        EXPECT_EQ(QStringLiteral("Please select codepage for non-unicode tag fields conversion"),
                  prompt->text());
        auto* done = dialog.findChild<QPushButton*>(QStringLiteral("1"));
        EXPECT_EQ(QStringLiteral("Done"), done->text());
        EXPECT_TRUE(done->isDefault());
        EXPECT_EQ(units.Rect(47, 44, 71, 17), done->geometry());
        EXPECT_EQ(QPoint(units.X(6), units.Y(25)), dialog.List()->pos());
    }
}

TEST_F(CodePageDialogTest, TheViewersCommandStoresTheChoiceAndShowsTheFileAgain) {
    guitest::DialogTest test;
    // TagsCodepage 1 is missing from the list, so the dialog opens on "Defined by System".
    // FontSize 10 is checked as the dialog's point size.
    ViewerSettings::WriteIntSetting(u"TagsCodepage", 1);
    ViewerSettings::WriteIntSetting(u"FontSize", 10);
    const std::string path = test.files.Write("a.mp3", guitest::Mp3WithTitle("t"));
    CSonoprobeDlg& dialog = test.Open(path);
    WithModalDialog([](CSelectCodepageDlg& select) {
        EXPECT_EQ(QStringLiteral("134"), select.objectName());
        EXPECT_EQ(10, select.font().pointSize());
        EXPECT_EQ(QStringLiteral("Defined by System"), select.List()->currentText());
        select.List()->setCurrentIndex(select.List()->findText("ANSI - Cyrillic (1251)"));
        ClickDone(select);
    });
    dialog.CommandAction(CSonoprobeDlg::CodepageForTags)->trigger();
    // After Done, the choice is stored, the viewer is started once more with the same file, and
    // the current dialog is hidden.
    EXPECT_EQ(1251, ViewerSettings::ReadIntSetting(u"TagsCodepage", 0));
    ASSERT_EQ(1u, test.starts.size());
    EXPECT_EQ(QStringList{QString::fromStdString(path)}, test.starts[0]);
    EXPECT_FALSE(dialog.isVisible());

    // The second viewer opens on the stored 1251. Cancelling keeps the setting, starts nothing
    // new, and leaves this viewer visible.
    CSonoprobeDlg& second = test.Open(path);
    WithModalDialog([](CSelectCodepageDlg& select) {
        EXPECT_EQ(QStringLiteral("ANSI - Cyrillic (1251)"), select.List()->currentText());
        select.List()->setCurrentIndex(0);
        select.reject();
    });
    second.CommandAction(CSonoprobeDlg::CodepageForTags)->trigger();
    EXPECT_EQ(1251, ViewerSettings::ReadIntSetting(u"TagsCodepage", 0));
    EXPECT_EQ(1u, test.starts.size());
    EXPECT_TRUE(second.isVisible());
}
