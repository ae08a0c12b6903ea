#pragma once
#include "tagger/commands/TrackList.h"

namespace tagger {

class CTrackwrightDlg;

// The main window's file list as the commands see it: its rows, the fields, the marks and the
// progress window.
class MainWindowTrackList : public TrackList {
  public:
    explicit MainWindowTrackList(CTrackwrightDlg& window) : window_(window) {}

    QWidget* Window() override;
    int RowCount() const override;
    std::vector<int> SelectedRows() const override;
    QString Cell(int row, int column) const override;
    void SetCell(int row, int column, const QString& text) override;
    std::string FilePath(int row) const override;
    void SetFilePath(int row, const std::string& path) override;
    void MarkModified(int row) override;
    void SelectAllRows() override;
    QString CurrentFolder() const override;
    AlbumInfo AlbumFields() override;
    std::unique_ptr<CommandProgress> StartProgress(int range) override;

  private:
    CTrackwrightDlg& window_;
};

} // namespace tagger
