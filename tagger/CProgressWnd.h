#pragma once
#include <QDialog>

class QLabel;
class QProgressBar;

namespace tagger {

// The small progress window of the tagger's long commands: a centred text above a progress bar,
// without caption, centred on its parent. While it shows, the rest of the program takes no
// input, so that nothing changes the list under a running command; the windows still repaint.
class CProgressWnd : public QDialog {
    Q_OBJECT
  public:
    explicit CProgressWnd(QWidget* parent);

    void SetRange(int upper);
    void SetPosition(int position);
    // "\r\n" in the text breaks the line.
    void SetLabel(const QString& text);
    QString Label() const;
    int Position() const;
    int Upper() const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    QLabel* label_;
    QProgressBar* bar_;
};

} // namespace tagger
