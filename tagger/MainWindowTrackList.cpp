/*
 * Adapts the main window to the TrackList interface that the commands use, forwarding each call to
 * the window or its edit grid, so rows, cells, file paths and marks are the ones the window holds.
 * Album fields come from the window's tag fields as UTF-16 strings. StartProgress hands out a
 * progress window that stays on screen as long as the caller keeps the returned pointer.
 */
#include "tagger/MainWindowTrackList.h"

#include "tagger/CMyEditGrid.h"
#include "tagger/CProgressWnd.h"
#include "tagger/CTrackwrightDlg.h"

#include <QCoreApplication>

namespace tagger {
namespace {

// The progress window while a command runs on the window's thread: each change is painted at
// once, and no input reaches the program until the command ends.
class ProgressWindow : public CommandProgress {
  public:
    // The window is shown and painted before the constructor returns, so a command that starts
    // working at once already shows position 0 of its range.
    ProgressWindow(QWidget* parent, int range) : window_(parent) {
        window_.SetRange(range);
        window_.SetPosition(0);
        window_.show();
        Paint();
    }
    void SetLabel(const QString& label) override {
        window_.SetLabel(label);
        Paint();
    }
    void SetPosition(int position) override {
        window_.SetPosition(position);
        Paint();
    }

  private:
    // Called after every change so the new label or position appears without waiting for the event
    // loop; user input stays queued.
    static void Paint() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

    CProgressWnd window_;
};

} // namespace

QWidget* MainWindowTrackList::Window() {
    return &window_;
}

int MainWindowTrackList::RowCount() const {
    return window_.Grid().rowCount();
}

std::vector<int> MainWindowTrackList::SelectedRows() const {
    return window_.Grid().SelectedRows();
}

QString MainWindowTrackList::Cell(int row, int column) const {
    return window_.Grid().CellText(row, column);
}

void MainWindowTrackList::SetCell(int row, int column, const QString& text) {
    window_.SetRowCell(row, column, text);
}

std::string MainWindowTrackList::FilePath(int row) const {
    return window_.FilePath(row);
}

void MainWindowTrackList::SetFilePath(int row, const std::string& path) {
    window_.SetFilePath(row, path);
}

void MainWindowTrackList::MarkModified(int row) {
    window_.MarkRow(row);
}

void MainWindowTrackList::SelectAllRows() {
    // The grid selection changes first, so ShowSelectionFields works on the full selection.
    window_.Grid().selectAll();
    window_.ShowSelectionFields();
}

QString MainWindowTrackList::CurrentFolder() const {
    return window_.CurrentFolder();
}

AlbumInfo MainWindowTrackList::AlbumFields() {
    const TagFields fields = window_.Fields();
    return {fields.artist.toStdU16String(), fields.album.toStdU16String(),
            fields.year.toStdU16String(), fields.genre.toStdU16String()};
}

std::unique_ptr<CommandProgress> MainWindowTrackList::StartProgress(int range) {
    return std::make_unique<ProgressWindow>(&window_, range);
}

} // namespace tagger
