#pragma once
#include "tagger/playlists/PlaylistEntry.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace tagger {

// The progress window of a command: open while the object lives.
class CommandProgress {
  public:
    virtual ~CommandProgress() = default;
    virtual void SetLabel(const QString& label) = 0;
    virtual void SetPosition(int position) = 0;
};

// What the commands over the selected rows need of the main window and its file list.
class TrackList {
  public:
    virtual ~TrackList() = default;

    // The main window, parent of the commands' dialogs.
    virtual QWidget* Window() = 0;
    virtual int RowCount() const = 0;
    // The selected rows in list order.
    virtual std::vector<int> SelectedRows() const = 0;
    // Cells by the column indexes of FileListColumns. A track set here is the row's own, no
    // longer a stand-in for a track the tag lacks.
    virtual QString Cell(int row, int column) const = 0;
    virtual void SetCell(int row, int column, const QString& text) = 0;
    // The exact bytes of the path of the row's file, kept from the listing on.
    virtual std::string FilePath(int row) const = 0;
    // The row's file now has this path (after a rename); its name cell shows the new name.
    virtual void SetFilePath(int row, const std::string& path) = 0;
    // Puts the modified mark on the row, redraws it at once and notes that tags changed.
    virtual void MarkModified(int row) = 0;
    // Selects every row and shows the fields of all of them.
    virtual void SelectAllRows() = 0;
    // The listed folder, ending with "/"; empty when none is listed.
    virtual QString CurrentFolder() const = 0;
    // Artist, album, year and genre as the main window's fields show them now; the command
    // tells whether the artist field says the rows have various artists.
    virtual AlbumInfo AlbumFields() = 0;
    // Opens the progress window with the range 0 to range.
    virtual std::unique_ptr<CommandProgress> StartProgress(int range) = 0;
};

} // namespace tagger
