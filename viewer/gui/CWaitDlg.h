#pragma once
#include "platform/MessageBox.h"

#include <QDialog>

namespace viewer {

// "Please wait...": a small caption-less topmost window shown while the user-interface thread
// is busy, centred over its owner (or the screen when the owner is hidden).
class CWaitDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CWaitDlg(QWidget* owner);
    ~CWaitDlg() override;
    // Shows the window and paints it at once, because the caller blocks the event loop next.
    // Until it closes, a message box of this thread first closes it: being topmost, it would
    // cover the box's buttons.
    void ShowNow();

  private:
    void CloseForMessageBox();

    platform::MessageBoxSink previousSink_;
    bool sinkInstalled_ = false;
};

} // namespace viewer
