#pragma once
#include "platform/Profile.h"

#include <QDialog>

class QPlainTextEdit;

namespace tagger {

// "Show Text": a playlist's text to read and edit, in a resizable window that keeps its size.
// Escape or the close box end it; Changed tells whether the user edited the text.
class CShowText : public QDialog {
    Q_OBJECT
  public:
    static constexpr int DefaultWidth = 300;
    static constexpr int DefaultHeight = 600;

    CShowText(platform::Profile& settings, QWidget* parent);

    // Shows the text; not counted as a change.
    void SetText(const QString& text);
    QPlainTextEdit* Edit() const { return edit_; }
    void reject() override;

    QString Text;
    bool Changed = false;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    platform::Profile& settings_;
    QPlainTextEdit* edit_ = nullptr;
    // The size is stored only once the window has been sized from the settings.
    bool sized_ = false;
};

} // namespace tagger
