// What a Linux desktop user expects of the window besides its specified commands: message
// boxes in front, the focus where a window opens, the usual keys, and a window that stays where
// it was across relaunches.
#include "platform/MessageBox.h"
#include "shared-ui/CAboutDlg.h"
#include "shared-ui/ReadableText.h"
#include "tests/viewer/gui/GuiTestSupport.h"
#include "viewer/ViewerSettings.h"
#include "viewer/gui/CShowTextDlg.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using guitest::DialogTest;
using viewer::CSonoprobeDlg;
using viewer::ViewerSettings;

namespace {

// Scans every top-level widget and returns true at the first one named "131" that is visible, or
// false when none is.
bool WaitWindowVisible() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QStringLiteral("131") && window->isVisible())
            return true;
    return false;
}

// Searches the dialog's whole child tree for the widget named "1000" and yields nullptr if there
// is none; the tests send their key clicks there so the keys reach the dialog's shortcuts.
QWidget* Field(CSonoprobeDlg& dialog) {
    return dialog.findChild<QWidget*>(QStringLiteral("1000"));
}

} // namespace

// A missing file must raise exactly one message box that names it. That box must come while no
// "131" window is visible, and the dialog must then stay hidden and report CannotOpen.
TEST(DesktopMannersTest, AMissingFileGetsItsMessageInFrontAndNoEmptyWindow) {
    DialogTest test;
    struct Box {
        std::u16string text;
        bool waitWindowVisible;
    };
    std::vector<Box> boxes;
    // The sink records each box's text and whether the "131" window was visible at that moment. It
    // returns the default answer, so no box waits for a user; the previous sink is restored right
    // after Open, so only the opening's boxes are counted.
    platform::MessageBoxSink previous = platform::SetMessageBoxSink(
        [&](const std::u16string&, const std::u16string& text, unsigned flags) {
            boxes.push_back({text, WaitWindowVisible()});
            return platform::DefaultAnswer(flags);
        });
    CSonoprobeDlg& dialog = test.Open(test.files.path() + "/nothere.mp3");
    platform::SetMessageBoxSink(previous);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_NE(std::u16string::npos, boxes[0].text.find(u"nothere.mp3"));
    EXPECT_FALSE(boxes[0].waitWindowVisible);
    // Open shows the dialog only when Initialize returns true, so a hidden dialog here means
    // Initialize refused the file.
    EXPECT_EQ(viewer::LoadResult::CannotOpen, dialog.FileLoadResult());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(WaitWindowVisible());

    // A file that opens but is not what its name says still shows what was found.
    CSonoprobeDlg& rejected = test.Open(test.files.Write("x.wav", testsupport::Bytes(20, 'x')));
    // The second Open has already destroyed the first dialog, so only rejected may be used from
    // here on. Twenty 'x' bytes under a .wav name still count as Loaded, and the window is shown.
    EXPECT_EQ(viewer::LoadResult::Loaded, rejected.FileLoadResult());
    EXPECT_TRUE(rejected.isVisible());
}

// With textWindowFirst set, the text window must be the active window, and Escape sent to whatever
// holds the focus must hide it while the main dialog stays open.
TEST(DesktopMannersTest, TheTextWindowOpenedAtStartHasTheFocusAndEscapeClosesOnlyIt) {
    DialogTest test;
    CSonoprobeDlg& dialog = test.Open(test.files.Write("a.wav", guitest::PlainWave()), true);
    // Delivers the pending show and activate events; without this the active window may not yet be
    // the text window when it is checked.
    QApplication::processEvents();
    viewer::CShowTextDlg* text = dialog.TextWindow();
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(text, QApplication::activeWindow());
    ASSERT_NE(nullptr, QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(text->isVisible());
    EXPECT_TRUE(dialog.isVisible());
}

// Each case gets a fresh DialogTest and presses one key on the field. FontSize is read with a
// default of 9, so 9 means no zoom was stored. For example, Ctrl+Minus stores 8, records one
// relaunch and hides the dialog, while Ctrl+Q hides it without a relaunch.
TEST(DesktopMannersTest, LaptopKeysZoomQuitAndOpenTheAboutBox) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int fontSizeAfter; // 9: no zoom
        bool relaunched;
        bool stillOpen;
    } cases[] = {
        {Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, 10, true, false},
        {Qt::Key_Equal, Qt::ControlModifier, 10, true, false},
        {Qt::Key_Minus, Qt::ControlModifier, 8, true, false},
        {Qt::Key_Q, Qt::ControlModifier, 9, false, false},
        // The specified keys keep their meaning: the main keyboard's plus alone is no command.
        {Qt::Key_Plus, Qt::NoModifier, 9, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.modifiers);
        DialogTest test;
        CSonoprobeDlg& dialog = test.Open(test.files.Write("a.wav", guitest::PlainWave()));
        QTest::keyClick(Field(dialog), c.key, c.modifiers);
        EXPECT_EQ(c.fontSizeAfter, ViewerSettings::ReadIntSetting(u"FontSize", 9));
        // starts grows by one each time the dialog asks to start a program, because Open replaced
        // the real starter with a recorder.
        EXPECT_EQ(c.relaunched ? 1u : 0u, test.starts.size());
        EXPECT_EQ(c.stillOpen, dialog.isVisible());
    }
}

// keyClick returns only after the modal About box closes. The zero timer, queued before it, runs
// inside that box's own event loop, takes the title and closes the box. If the active modal widget
// is not a CAboutDlg, shown stays empty and the check fails.
TEST(DesktopMannersTest, F1OpensTheAboutBox) {
    DialogTest test;
    CSonoprobeDlg& dialog = test.Open(test.files.Write("a.wav", guitest::PlainWave()));
    QString shown;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (qobject_cast<sharedui::CAboutDlg*>(box)) {
            shown = box->windowTitle();
            box->close();
        }
    });
    QTest::keyClick(Field(dialog), Qt::Key_F1);
    EXPECT_EQ(QStringLiteral("About Sonoprobe..."), shown);
    EXPECT_TRUE(dialog.isVisible());
}

// PageDown relaunches the viewer with the next file. The relaunch leaves the window's place in an
// environment variable, so the next Open in this process takes the same top-left and the width of
// 517. A third Open finds the place already taken and is placed as usual.
TEST(DesktopMannersTest, ARelaunchedWindowTakesThePlaceOfTheOldOneToThePixel) {
    DialogTest test;
    const std::string path = test.files.Write("a.wav", guitest::PlainWave());
    const std::string next = test.files.Write("b.wav", guitest::PlainWave());
    CSonoprobeDlg& first = test.Open(path);
    // "Save window position" is off: only the hand-over keeps the place.
    ASSERT_FALSE(first.CommandAction(CSonoprobeDlg::SaveWindowPos)->isChecked());
    first.move(131, 67);
    // Only the width is changed; the height is kept because only the top-left and the width are
    // compared later.
    first.resize(517, first.height());
    QTest::keyClick(Field(first), Qt::Key_PageDown);
    ASSERT_EQ(1u, test.starts.size());
    // Read after the relaunch and before Open at the next step, which destroys first.
    const QRect place = first.geometry();
    CSonoprobeDlg& second = test.Open(next);
    EXPECT_EQ(place.topLeft(), second.geometry().topLeft());
    EXPECT_EQ(517, second.width());
    // The place is taken once: a later start of its own is placed as usual.
    CSonoprobeDlg& third = test.Open(next);
    EXPECT_NE(place.topLeft(), third.geometry().topLeft());
}

TEST(DesktopMannersTest, APlaceOffEveryScreenIsMovedOntoTheScreen) {
    // The lambda creates the QApplication before primaryScreen is asked for, since there is no
    // screen without an application.
    const QRect screen = [] {
        guitest::EnsureApplication();
        return QGuiApplication::primaryScreen()->availableGeometry();
    }();
    for (QPoint stored : {QPoint(screen.right() + 2000, 40), QPoint(-5000, -3000),
                          QPoint(40, screen.bottom() + 900)}) {
        SCOPED_TRACE(testing::Message() << stored.x() << "," << stored.y());
        DialogTest test;
        // SaveWindowPos set to 1 makes the dialog use the stored XPosition and YPosition when it
        // opens.
        ViewerSettings::WriteIntSetting(u"SaveWindowPos", 1);
        ViewerSettings::WriteIntSetting(u"XPosition", stored.x());
        ViewerSettings::WriteIntSetting(u"YPosition", stored.y());
        CSonoprobeDlg& dialog = test.Open(test.files.Write("a.wav", guitest::PlainWave()));
        // Wholly on the screen, but for the few pixels of a frame the test's window system adds.
        const QRect shown = screen.intersected(dialog.frameGeometry());
        EXPECT_GE(shown.width(), dialog.frameGeometry().width() - 8) << shown.x();
        EXPECT_GE(shown.height(), dialog.frameGeometry().height() - 8) << shown.y();
    }
    // A place that is partly on the screen stays as it is.
    DialogTest test;
    ViewerSettings::WriteIntSetting(u"SaveWindowPos", 1);
    // This puts about 100 pixels of the window on the screen, so the stored position must come
    // back exactly, as pos() shows.
    ViewerSettings::WriteIntSetting(u"XPosition", screen.right() - 100);
    ViewerSettings::WriteIntSetting(u"YPosition", 10);
    CSonoprobeDlg& dialog = test.Open(test.files.Write("a.wav", guitest::PlainWave()));
    EXPECT_EQ(QPoint(screen.right() - 100, 10), dialog.pos());
}

// Under a dark palette, each line edit's text and base colours must meet LeastContrast, and so
// must each About box label with text. The two named fields must keep their own text colours.
TEST(DesktopMannersTest, UnderADarkPaletteEveryTextStaysReadable) {
    guitest::EnsureApplication();
    const QPalette original = QApplication::palette();
    QPalette dark;
    for (auto [role, colour] : {std::pair{QPalette::Window, QColor(45, 45, 45)},
                                {QPalette::WindowText, QColor(230, 230, 230)},
                                {QPalette::Base, QColor(30, 30, 30)},
                                {QPalette::Text, QColor(230, 230, 230)},
                                {QPalette::Button, QColor(50, 50, 50)},
                                {QPalette::ButtonText, QColor(230, 230, 230)}})
        dark.setColor(role, colour);
    QApplication::setPalette(dark);
    {
        DialogTest test;
        CSonoprobeDlg& dialog = test.Open(test.files.Write("a.mp3", guitest::FullyTaggedMp3()));
        int fields = 0;
        for (QLineEdit* edit : dialog.findChildren<QLineEdit*>()) {
            const QPalette palette = edit->palette();
            EXPECT_GE(sharedui::ReadableText::Contrast(palette.color(QPalette::Text),
                                                       palette.color(QPalette::Base)),
                      sharedui::ReadableText::LeastContrast)
                << edit->objectName().toStdString();
            ++fields;
        }
        // findChildren searches recursively, so this counts every QLineEdit anywhere in the
        // dialog, not only its direct children.
        EXPECT_EQ(15, fields);
        // The specified colours stay.
        EXPECT_EQ(
            QColor(0, 0, 192),
            dialog.findChild<QLineEdit*>(QStringLiteral("1019"))->palette().color(QPalette::Text));
        EXPECT_EQ(
            QColor(0, 128, 0),
            dialog.findChild<QLineEdit*>(QStringLiteral("1000"))->palette().color(QPalette::Text));
        // The About box is created on the stack with the dialog as its parent. It is destroyed
        // first, before the DialogTest at the end of the block.
        sharedui::CAboutDlg about(sharedui::CAboutDlg::Program::Viewer, QStringLiteral("1.0.3"),
                                  &dialog);
        for (QLabel* label : about.findChildren<QLabel*>()) {
            if (label->text().isEmpty())
                continue; // the icon
            const QPalette palette = label->palette();
            EXPECT_GE(sharedui::ReadableText::Contrast(palette.color(QPalette::WindowText),
                                                       palette.color(QPalette::Window)),
                      sharedui::ReadableText::LeastContrast)
                << label->text().toStdString();
        }
    }
    QApplication::setPalette(original);
}
