/*
 * Builds the resizable Show Text window around a plain-text edit on a grey background. The window
 * is sized from the stored size and centred over its parent. Each resize after construction stores
 * the new size. Text set through SetText does not set Changed, while edits by the user do. Closing
 * the window copies the edit's text into Text.
 */
#include "tagger/dialogs/CShowText.h"

#include "shared-ui/CentreOver.h"
#include "shared-ui/DialogUnits.h"

#include <QPlainTextEdit>
#include <QSignalBlocker>

namespace tagger {
namespace {

constexpr char16_t Section[] = u"Show Text";
constexpr int Margin = 6;

} // namespace

CShowText::CShowText(platform::Profile& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      settings_(settings) {
    setObjectName(QStringLiteral("106"));
    setFont(sharedui::DialogUnits::TemplateFont(QStringLiteral("Tahoma"), 9));
    setWindowTitle(QStringLiteral("Show Text"));
    if (parent)
        setWindowIcon(parent->windowIcon());
    edit_ = new QPlainTextEdit(this);
    edit_->setObjectName(QStringLiteral("1032"));
    // Long lines scroll instead of wrapping; Enter starts a new line.
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    QPalette palette = edit_->palette();
    palette.setColor(QPalette::Base, QColor(192, 192, 192));
    edit_->setPalette(palette);
    // Set by any later change and never cleared.
    connect(edit_, &QPlainTextEdit::textChanged, this, [this] { Changed = true; });
    resize(settings_.GetProfileInt(Section, u"Size X", DefaultWidth),
           settings_.GetProfileInt(Section, u"Size Y", DefaultHeight));
    sharedui::CentreOver(this, parent);
    // Set last, so the constructor's own sizing is not written back to the settings.
    sized_ = true;
}

void CShowText::SetText(const QString& text) {
    Text = text;
    // Blocking textChanged keeps the shown text from setting Changed.
    QSignalBlocker quiet(edit_);
    edit_->setPlainText(text);
}

void CShowText::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The edit fills the window less a 6-pixel margin: a 300 by 600 window gives a 288 by 588
    // edit.
    edit_->setGeometry(Margin, Margin, width() - 2 * Margin, height() - 2 * Margin);
    if (sized_) {
        settings_.WriteProfileInt(Section, u"Size X", width());
        settings_.WriteProfileInt(Section, u"Size Y", height());
    }
}

void CShowText::reject() {
    // The dialog has no OK button, so this is the path by which the edited text gets into Text.
    Text = edit_->toPlainText();
    QDialog::reject();
}

} // namespace tagger
