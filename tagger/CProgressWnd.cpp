/*
 * Builds a caption-less, application-modal progress window and passes range, position and label
 * calls straight to its label and bar. The window cannot be ended by key presses or close
 * requests, so only the owner takes it down, by destroying it.
 */
#include "tagger/CProgressWnd.h"

#include "shared-ui/DialogUnits.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>

namespace tagger {

CProgressWnd::CProgressWnd(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), label_(new QLabel(this)),
      bar_(new QProgressBar(this)) {
    setObjectName(QStringLiteral("107"));
    setWindowModality(Qt::ApplicationModal);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(9);
    setFont(font);
    // Dialog units scale with the font, so the fixed size and the child rectangles keep their
    // proportions when the font's metrics differ.
    const sharedui::DialogUnits units(font);
    setFixedSize(units.X(270), units.Y(44));
    // The thin border of a window without caption.
    setStyleSheet(QStringLiteral("tagger--CProgressWnd { border: 1px solid palette(dark); }"));
    label_->setObjectName(QStringLiteral("1032"));
    label_->setAlignment(Qt::AlignCenter);
    label_->setGeometry(units.Rect(7, 4, 256, 18));
    bar_->setObjectName(QStringLiteral("1033"));
    bar_->setTextVisible(false);
    bar_->setGeometry(units.Rect(7, 25, 256, 12));
    // The range starts at 0..100 until the owner calls SetRange with its own count.
    bar_->setRange(0, 100);
    bar_->setValue(0);
    // Centres on the parent's top-level window, not on the parent widget itself; without a parent
    // the window manager places it.
    if (parent)
        move(parent->window()->frameGeometry().center() - rect().center());
}

void CProgressWnd::SetRange(int upper) {
    bar_->setRange(0, upper);
}

void CProgressWnd::SetPosition(int position) {
    bar_->setValue(position);
}

void CProgressWnd::SetLabel(const QString& text) {
    // A copy is made because replace changes the string in place and the argument is const.
    QString shown = text;
    label_->setText(shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

QString CProgressWnd::Label() const {
    return label_->text();
}

int CProgressWnd::Position() const {
    return bar_->value();
}

int CProgressWnd::Upper() const {
    return bar_->maximum();
}

// The command ends the window itself; Esc and closing do not stop it half-way.
void CProgressWnd::keyPressEvent(QKeyEvent* event) {
    event->ignore();
}

void CProgressWnd::closeEvent(QCloseEvent* event) {
    event->ignore();
}

} // namespace tagger
