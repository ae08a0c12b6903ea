#pragma once
#include "platform/Profile.h"
#include "tagger/CDirTreeCtrl.h"
#include "tagger/SelectionMerge.h"
#include "tagger/TaggerSettings.h"
#include "tagger/journal/SaveJournal.h"
#include "tagger/saving/SaveJob.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;

namespace viewer {
class CSonoprobeCtrl;
}

namespace tagger {

class CMyEditGrid;
class MainWindowTrackList;

// The tagger's main window: the folder tree, the command buttons, the status line with the
// listed folder, the file list with the tags of the folder's ".mp3" files, the seven tag fields
// and Save Tags. The list is the working copy of the tags: every edit changes cells and marks
// the row; Save Tags writes the marked rows back through the analysis control.
class CTrackwrightDlg : public QWidget {
    Q_OBJECT
  public:
    // The commands above the list, in their order on the window.
    enum class Command {
        FileNameToTag,
        FileRename,
        RenumberTracks,
        TagCorrections,
        CreatePlaylist,
        ShowPlaylist
    };
    static constexpr int CommandCount = 6;

    CTrackwrightDlg(viewer::CSonoprobeCtrl& control, TaggerSettings settings,
                    CDirTreeCtrl::VolumeSource volumes = {});
    ~CTrackwrightDlg() override;

    // The window's initialisation: code page, columns, genre names, tree, last folder (or the
    // folder given, when not empty) and the window's placement. Call before showing.
    void Initialize(const QString& startFolder = QString());
    // Shows the window as the stored placement says (maximised on a negative position).
    void ShowAsStored();

    // Lists the folder selected in the tree, asking first to save marked rows.
    void LoadFolder();
    // Shows in the seven fields what the selected rows hold.
    void ShowSelectionFields();
    // Puts the modified mark on the row.
    void MarkRow(int row);
    // Sets a cell as the user's edits and the commands do: a track set so is the row's own,
    // no longer its position standing in for a track the tag lacks.
    void SetRowCell(int row, int column, const QString& text);
    // The exact bytes of the path of the row's file, kept from the listing on.
    std::string FilePath(int row) const;
    // The row's file has this path; the name cell shows its name.
    void SetFilePath(int row, const std::string& path);
    bool HasMarkedRows() const;
    // Writes the marked rows among the selected ones (the Save Tags button).
    void SaveTags();
    // Writes every marked row, selected or not.
    void SaveAllMarked();
    // Puts back the newest saved batch that was not undone yet (Edit, Undo Last Save).
    void UndoLastSave();

    // The path of the listed folder, ending in "/"; empty for the tree's root.
    const QString& CurrentFolder() const { return currentFolder_; }
    bool TagsModified() const { return tagsModified_; }
    bool IsSaving() const { return saving_; }
    CMyEditGrid& Grid() const { return *grid_; }
    CDirTreeCtrl& Tree() const { return *tree_; }
    QPushButton* CommandButton(Command command) const;
    QPushButton* SaveButton() const { return saveButton_; }
    viewer::CSonoprobeCtrl& Control() const { return control_; }
    const TaggerSettings& Settings() const { return settings_; }
    const SaveJournal& Journal() const { return journal_; }
    QAction* UndoAction() const { return undoAction_; }
    QAction* KeepFileTimesAction() const { return keepFileTimes_; }
    TagFields Fields() const;

    void ShowCodePageDialog();
    void ShowAboutBox();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    struct FieldEditor {
        QLineEdit* edit;
        int column;
        bool singleRowOnly;
    };

    void BuildControls();
    void CreateMenu();
    void AddColumns();
    void ConnectFields();
    void ConnectCommands();
    // Runs a command over the selected rows, never during a save or an open in-place edit.
    void RunCommand(const std::function<void()>& command);
    void ReturnFocus(QWidget* focus);
    void LayOut(int cx, int cy);
    void StoreSize();
    void StorePosition();
    void SetFields(const TagFields& fields);
    void ApplyFieldToRows(int column, const QString& text, bool singleRowOnly);
    void OnGenrePicked(int index);
    void OnEditDone(int row, int column);
    void OnEditorEnter();
    void OnEditorEscape();
    void ListFolder();
    void SaveRows(const std::vector<int>& visitedRows);
    bool TrackIsPlaceholder(int row) const;
    SaveJob JobOf(int row) const;
    void ReportSaveProblems(const std::vector<QString>& failures,
                            const std::vector<QString>& warnings);
    void AskToSaveMarkedRows();
    std::vector<int> MarkedRows() const;

    viewer::CSonoprobeCtrl& control_;
    TaggerSettings settings_;
    // The same settings for the commands' dialogs.
    platform::Profile profile_;
    std::unique_ptr<MainWindowTrackList> trackList_;
    SaveJournal journal_;
    QMenuBar* menuBar_ = nullptr;
    QAction* undoAction_ = nullptr;
    QAction* keepFileTimes_ = nullptr;
    QWidget* client_ = nullptr;
    CDirTreeCtrl* tree_ = nullptr;
    CMyEditGrid* grid_ = nullptr;
    QLabel* statusLine_ = nullptr;
    std::array<QPushButton*, CommandCount> commandButtons_{};
    QPushButton* saveButton_ = nullptr;
    std::array<QLabel*, 7> labels_{};
    QLineEdit* title_ = nullptr;
    QLineEdit* artist_ = nullptr;
    QLineEdit* album_ = nullptr;
    QComboBox* genre_ = nullptr;
    QLineEdit* comment_ = nullptr;
    QLineEdit* track_ = nullptr;
    QLineEdit* year_ = nullptr;
    std::vector<FieldEditor> fieldEditors_;

    QString currentFolder_;
    bool tagsModified_ = false;
    bool suppressSizeSaving_ = true;
    bool startMaximized_ = false;
    bool saving_ = false;
    bool listing_ = false;
};

} // namespace tagger
