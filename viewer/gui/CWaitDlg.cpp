/*
 * Builds the "Please wait..." window, sized in dialog units from its own font, and stands in for
 * the process's message-box sink while it is up. ShowNow installs that sink once. On its first
 * call from this thread, the sink hides the window and puts the earlier sink back. The destructor
 * puts the earlier sink back if no box ever came.
 */
#include "viewer/gui/CWaitDlg.h"

#include "shared-ui/DialogUnits.h"
#include "shared-ui/ProductArt.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QThread>

namespace viewer {
namespace {

QFont WaitFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Sans Serif")});
    font.setPointSize(9);
    return font;
}

// The owner is used only while it is shown. Otherwise the primary screen's work area is used, and
// with no screen an invalid rect comes back, which ShowNow takes as leaving the position alone.
QRect CentreArea(QWidget* owner) {
    if (owner && owner->isVisible())
        return owner->frameGeometry();
    QScreen* screen = QApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

CWaitDlg::CWaitDlg(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("131"));
    setFont(WaitFont());
    sharedui::DialogUnits units(font());
    setFixedSize(units.X(143), units.Y(27));
    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame->setGeometry(rect());
    auto* text = new QLabel(QStringLiteral("Please wait..."), this);
    text->setAlignment(Qt::AlignCenter);
    text->setGeometry(units.Rect(11, 2, 130, 23));
    QRect iconArea = units.Rect(9, 5, 20, 20);
    auto* icon = new QLabel(this);
    // Horizontal and vertical dialog units differ, so a 20 by 20 area need not be square in
    // pixels. Taking the smaller side keeps the icon square and inside its area: 30 by 33 pixels
    // gives 30.
    int iconSize = std::min(iconArea.width(), iconArea.height());
    icon->setPixmap(sharedui::ProductArt::WaitPixmap(iconSize));
    icon->setGeometry(iconArea.x(), iconArea.y(), iconSize, iconSize);
}

CWaitDlg::~CWaitDlg() {
    if (sinkInstalled_)
        platform::SetMessageBoxSink(std::move(previousSink_));
}

void CWaitDlg::CloseForMessageBox() {
    hide();
    platform::SetMessageBoxSink(std::move(previousSink_));
    sinkInstalled_ = false;
}

void CWaitDlg::ShowNow() {
    QRect area = CentreArea(parentWidget());
    if (area.isValid())
        move(area.center() - rect().center());
    show();
    raise();
    activateWindow();
    repaint();
    // User input is excluded, so no click or key runs a handler while the caller's work is still
    // pending.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // A repeated call shows the window again but installs no second sink, which would otherwise
    // record this window's own sink as the earlier one.
    if (sinkInstalled_)
        return;
    previousSink_ = platform::SetMessageBoxSink(
        [this](const std::u16string& caption, const std::u16string& text, unsigned flags) {
            // A box asked for on another thread is shown by this thread once it is free.
            if (QThread::currentThread() != thread())
                return previousSink_ ? previousSink_(caption, text, flags)
                                     : platform::DefaultAnswer(flags);
            CloseForMessageBox();
            return platform::ShowMessage(text, caption, flags);
        });
    sinkInstalled_ = true;
}

} // namespace viewer
