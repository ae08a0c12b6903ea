/*
 * Runs the tagger's main window: a folder tree, a grid with one row per MP3 file of the selected
 * folder, the command buttons, and the tag fields below. Selecting a folder lists its files and
 * reads each tag through control_. Field edits and in-place cell edits write into the grid and put
 * the modified mark on the row. Saving hands snapshots of the rows to a worker thread that writes
 * the marked ones while the UI thread pumps events, shows progress and clears the marks of written
 * rows. Each save that has marked rows opens a journal batch, which Undo Last Save can roll back.
 * While saving_ is set, commands, folder loads, field edits and closing are refused.
 */
#include "tagger/CTrackwrightDlg.h"

#include "platform/CodePage.h"
#include "platform/MessageBox.h"
#include "platform/PathEncoding.h"
#include "shared-ui/CAboutDlg.h"
#include "shared-ui/CSelectCodepageDlg.h"
#include "shared-ui/GetVersionText.h"
#include "shared-ui/WaitCursor.h"
#include "tagger/CMyEditGrid.h"
#include "tagger/CProgressWnd.h"
#include "tagger/FileListColumns.h"
#include "tagger/FolderListing.h"
#include "tagger/MainWindowTrackList.h"
#include "tagger/TaggerGenreNames.h"
#include "tagger/commands/PathText.h"
#include "tagger/commands/PlaylistCommands.h"
#include "tagger/commands/TagCommands.h"
#include "tagger/dialogs/ProgramCaption.h"
#include "tagger/journal/BatchUndo.h"
#include "tagger/journal/FileStamp.h"
#include "tagger/saving/RowWriter.h"
#include "viewer/CSonoprobeCtrl.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace tagger {
namespace {

using Columns = FileListColumns;

constexpr char16_t CaptionText[] = u"Orvane's Trackwright";
constexpr int MinimumWidth = 900;
constexpr int MinimumHeight = 450;
// These are lower bounds for the stored size read in Initialize; setMinimumSize still keeps the
// window at least MinimumWidth by MinimumHeight.
constexpr int StartWidth = 800;
constexpr int StartHeight = 600;
// Each written row waits this long first, so that the progress can be followed.
constexpr auto PauseBeforeWrite = std::chrono::milliseconds(100);

// Every setting of this window is kept under the tagger's settings section.
const std::u16string Section = TaggerSettings::SettingsSection;
constexpr char16_t KeepFileTimeKey[] = u"Keep File Time";

// Holds the object name and text of one command button. Entry k becomes commandButtons_[k], which
// CommandButton returns for the command whose value is k, so the entries follow the order of the
// Command values.
struct CommandSpec {
    const char* id;
    const char* text;
};
constexpr std::array<CommandSpec, CTrackwrightDlg::CommandCount> CommandSpecs{{
    {"1011", "&FileName->Tag"},
    {"1010", "File &Rename"},
    {"1021", "Re&number Tracks"},
    {"1012", "Tag &Corrections"},
    {"1009", "Create &Playlist"},
    {"1024", "Sho&w Playlist"},
}};

// Joins the lines with a newline before each one, so the result can be appended right after a
// heading. For example, {"a","b"} gives "\na\nb", and an empty list gives an empty text.
QString FileListText(const std::vector<QString>& lines) {
    QString text;
    for (const QString& line : lines)
        text += u'\n' + line;
    return text;
}

// Does the same for file system paths, each converted to its display form first.
QString PathListText(const std::vector<std::string>& paths) {
    std::vector<QString> lines;
    for (const std::string& path : paths)
        lines.push_back(PathText::Shown(path));
    return FileListText(lines);
}

} // namespace

// The journal folder is derived from the company and application name, so each application name
// keeps its own journal.
CTrackwrightDlg::CTrackwrightDlg(viewer::CSonoprobeCtrl& control, TaggerSettings settings,
                                 CDirTreeCtrl::VolumeSource volumes)
    : QWidget(nullptr, Qt::Window), control_(control), settings_(std::move(settings)),
      profile_(TaggerSettings::Company, settings_.ApplicationName()),
      trackList_(std::make_unique<MainWindowTrackList>(*this)),
      journal_(SaveJournal::FolderFor(platform::Utf16ToUtf8(TaggerSettings::Company),
                                      platform::Utf16ToUtf8(settings_.ApplicationName()))) {
    // A save that was killed left its journal entries unfinished and maybe a temporary file.
    journal_.ResolveUnfinished();
    setObjectName(QStringLiteral("102"));
    setWindowTitle(QString::fromUtf16(CaptionText));
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(9);
    setFont(font);
    // The menu is built first, so keepFileTimes_ and undoAction_ exist before anything can start a
    // save.
    CreateMenu();
    client_ = new QWidget(this);
    tree_ = new CDirTreeCtrl(client_, std::move(volumes));
    grid_ = new CMyEditGrid(client_);
    grid_->setObjectName(QStringLiteral("1002"));
    // BuildControls connects signals of tree_ and grid_, so both must exist before it runs.
    BuildControls();
    setMinimumSize(MinimumWidth, MinimumHeight);
}

void CTrackwrightDlg::CreateMenu() {
    menuBar_ = new QMenuBar(this);
    // The menu bar is kept inside the window rather than in a global menu bar, so resizeEvent can
    // place it and size the client area below it.
    menuBar_->setNativeMenuBar(false);
    QMenu* edit = menuBar_->addMenu(QStringLiteral("&Edit"));
    // A text being edited takes Ctrl+Z for itself, so the shortcut reaches the action only
    // while no cell or field is being edited.
    undoAction_ =
        edit->addAction(QStringLiteral("&Undo Last Save"), this, &CTrackwrightDlg::UndoLastSave);
    undoAction_->setObjectName(QStringLiteral("UndoLastSave"));
    undoAction_->setShortcut(QKeySequence::Undo);
    QMenu* options = menuBar_->addMenu(QStringLiteral("&Options"));
    keepFileTimes_ = options->addAction(QStringLiteral("Keep File &Times"));
    keepFileTimes_->setObjectName(QStringLiteral("KeepFileTimes"));
    keepFileTimes_->setCheckable(true);
    // The check state is read from settings once, here. Afterwards each toggle writes it back, and
    // SaveRows reads the action's state at the start of every save.
    keepFileTimes_->setChecked(settings_.ReadInt(Section, KeepFileTimeKey, 0) != 0);
    connect(keepFileTimes_, &QAction::toggled, this,
            [this](bool on) { settings_.WriteInt(Section, KeepFileTimeKey, on ? 1 : 0); });
    QMenu* window = menuBar_->addMenu(QStringLiteral("Win&dow"));
    window
        ->addAction(QStringLiteral("&Codepage for Non-UNICODE Tags"), this,
                    &CTrackwrightDlg::ShowCodePageDialog)
        ->setObjectName(QStringLiteral("16"));
    window->addAction(QStringLiteral("&About..."), this, &CTrackwrightDlg::ShowAboutBox)
        ->setObjectName(QStringLiteral("17"));
}

void CTrackwrightDlg::BuildControls() {
    for (size_t k = 0; k < CommandSpecs.size(); ++k) {
        auto* button = new QPushButton(QString::fromLatin1(CommandSpecs[k].text), client_);
        button->setObjectName(QString::fromLatin1(CommandSpecs[k].id));
        button->setAutoDefault(false);
        commandButtons_[k] = button;
    }
    // ConnectCommands looks the buttons up through CommandButton, so every command button must be
    // created before it runs.
    ConnectCommands();
    statusLine_ = new QLabel(client_);
    statusLine_->setObjectName(QStringLiteral("1023"));
    statusLine_->setAlignment(Qt::AlignCenter);
    statusLine_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    saveButton_ = new QPushButton(QStringLiteral("&Save Tags"), client_);
    saveButton_->setObjectName(QStringLiteral("1022"));
    saveButton_->setAutoDefault(false);
    connect(saveButton_, &QPushButton::clicked, this, &CTrackwrightDlg::SaveTags);

    // The order matters: LayOut puts labels_ 0-2 on the left, 3-5 in the right column, and 6
    // between the track and year fields.
    const std::array<std::pair<const char*, const char*>, 7> labels{{{"1014", "Title :"},
                                                                     {"1015", "Artist :"},
                                                                     {"1016", "Album :"},
                                                                     {"1017", "Genre:"},
                                                                     {"1018", "Comment:"},
                                                                     {"1019", "Track #:"},
                                                                     {"1020", "Year :"}}};
    for (size_t i = 0; i < labels.size(); ++i) {
        labels_[i] = new QLabel(QString::fromLatin1(labels[i].second), client_);
        labels_[i]->setObjectName(QString::fromLatin1(labels[i].first));
    }
    auto makeEdit = [this](const char* id) {
        auto* edit = new QLineEdit(client_);
        edit->setObjectName(QString::fromLatin1(id));
        return edit;
    };
    title_ = makeEdit("1013");
    artist_ = makeEdit("1003");
    album_ = makeEdit("1004");
    comment_ = makeEdit("1006");
    track_ = makeEdit("1007");
    // Only digits, or nothing, can be typed into the track field.
    track_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), track_));
    year_ = makeEdit("1008");
    genre_ = new QComboBox(client_);
    genre_->setObjectName(QStringLiteral("1005"));
    genre_->setEditable(true);
    // A typed genre stays in the edit text only; the list of names never gains entries from
    // typing.
    genre_->setInsertPolicy(QComboBox::NoInsert);
    genre_->setMaxVisibleItems(20);
    // ConnectFields uses genre_->lineEdit(), which Qt provides only once the combo box is
    // editable.
    ConnectFields();

    // The tree's selection is the listed folder.
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, &CTrackwrightDlg::LoadFolder);
    connect(grid_, &CMyEditGrid::GridEditDone, this, &CTrackwrightDlg::OnEditDone);
    connect(grid_, &CMyEditGrid::EditorEnterPressed, this, &CTrackwrightDlg::OnEditorEnter);
    connect(grid_, &CMyEditGrid::EditorEscapePressed, this, &CTrackwrightDlg::OnEditorEscape);
    connect(grid_, &CMyEditGrid::GridItemChanged, this, &CTrackwrightDlg::ShowSelectionFields);
    connect(grid_, &CMyEditGrid::GridRowMoved, this, &CTrackwrightDlg::ShowSelectionFields);
    // While listing_ is set, selection changes do not refresh the fields, because ListFolder is
    // still filling the rows and clears the fields itself.
    connect(grid_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!listing_)
            ShowSelectionFields();
    });
    connect(grid_, &CMyEditGrid::ColumnWidthReleased, this,
            [this](int column, int width) { settings_.WriteColumnWidth(column, width); });
}

CTrackwrightDlg::~CTrackwrightDlg() = default;

// Each click builds a fresh TagCommands or PlaylistCommands over the track list and profile, so no
// command object outlives its run. RunCommand wraps every one of them.
void CTrackwrightDlg::ConnectCommands() {
    const std::array<std::pair<Command, std::function<void()>>, CommandCount> commands{{
        {Command::FileNameToTag, [this] { TagCommands(*trackList_, profile_).FileNameToTag(); }},
        {Command::FileRename, [this] { TagCommands(*trackList_, profile_).FileRename(); }},
        {Command::RenumberTracks, [this] { TagCommands(*trackList_, profile_).RenumberTracks(); }},
        {Command::TagCorrections, [this] { TagCommands(*trackList_, profile_).TagCorrections(); }},
        {Command::CreatePlaylist,
         [this] { PlaylistCommands(*trackList_, profile_).CreatePlaylist(); }},
        {Command::ShowPlaylist, [this] { PlaylistCommands(*trackList_, profile_).ShowPlaylist(); }},
    }};
    // run is copied into the lambda, because the commands array is destroyed when this method
    // returns.
    for (const auto& [command, run] : commands)
        connect(CommandButton(command), &QPushButton::clicked, this,
                [this, run] { RunCommand(run); });
}

void CTrackwrightDlg::RunCommand(const std::function<void()>& command) {
    // Commands do not run while a save's loop is pumping events.
    if (saving_)
        return;
    // A pending cell edit is written into the grid first, so the command works on the text the
    // user sees.
    if (grid_->IsEditing())
        grid_->CommitEdit();
    // The QPointer becomes null if the widget is destroyed during the command; ReturnFocus then
    // falls back to the grid.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    command();
    // The fields follow the rows the command changed.
    ShowSelectionFields();
    ReturnFocus(focus);
}

// After a command's dialogs or a save's progress window the window takes the keyboard back,
// to the control that had it, so that the shortcuts work on without a click.
void CTrackwrightDlg::ReturnFocus(QWidget* focus) {
    // The closing of the dialogs and of the progress window deactivates windows after the
    // command returned, and the activation is asynchronous too: each is let through.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    activateWindow();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The old focus is used only while it is still a visible, enabled widget of this window;
    // otherwise the grid takes the keyboard.
    if (focus && focus->window() == this && focus->isVisible() && focus->isEnabled())
        focus->setFocus(Qt::OtherFocusReason);
    else
        grid_->setFocus(Qt::OtherFocusReason);
}

void CTrackwrightDlg::ConnectFields() {
    // The third value, singleRowOnly, holds for title and track. ApplyFieldToRows ignores their
    // edits unless exactly one row is selected, which matches ShowSelectionFields enabling those
    // two fields only in that case.
    fieldEditors_ = {{title_, Columns::Title, true},
                     {track_, Columns::Track, true},
                     {artist_, Columns::Artist, false},
                     {album_, Columns::Album, false},
                     {comment_, Columns::Comment, false},
                     {year_, Columns::Year, false},
                     {genre_->lineEdit(), Columns::Genre, false}};
    // Only the user's changes reach the rows: text put into a field by the window is no edit.
    for (const FieldEditor& field : fieldEditors_)
        connect(field.edit, &QLineEdit::textEdited, this, [this, field](const QString& text) {
            // field is copied into the lambda, so the handler does not refer to the loop variable
            // after the loop ends.
            ApplyFieldToRows(field.column, text, field.singleRowOnly);
        });
    // activated fires when the user picks an entry from the list. A typed genre reaches the rows
    // through textEdited of the combo box's line edit instead.
    connect(genre_, &QComboBox::activated, this, &CTrackwrightDlg::OnGenrePicked);
}

// A column is at least as wide by default as the text a normal file shows in it, in the
// list's font; the mark column stands first, so that unsaved rows show without scrolling.
void CTrackwrightDlg::AddColumns() {
    const QFontMetrics metrics(grid_->font());
    for (int column = 0; column < Columns::Count; ++column) {
        const auto& def = Columns::Table[static_cast<size_t>(column)];
        // Adds 10 pixels of room to the sample text's width. A sample 60 pixels wide gives 70,
        // which wins over a default width of 50; a width stored in the settings overrides both.
        const int fitting =
            def.sample ? metrics.horizontalAdvance(QString::fromLatin1(def.sample)) + 10 : 0;
        grid_->AddColumn(QString::fromLatin1(def.heading), def.centred,
                         settings_.ReadColumnWidth(column, std::max(def.defaultWidth, fitting)),
                         def.editable);
    }
    // Only the visual order changes. Cells are still addressed by their Columns index, so
    // Columns::Mark keeps its logical number.
    grid_->horizontalHeader()->moveSection(Columns::Mark, 0);
}

void CTrackwrightDlg::Initialize(const QString& startFolder) {
    // The stored code page, 0 when none is stored, decides how the control decodes non-Unicode
    // tags and which genre names the list offers.
    const int codePage = settings_.ReadInt(Section, u"TagsCodepage", 0);
    control_.SetCodePage(static_cast<uint32_t>(codePage));
    grid_->setShowGrid(true);
    grid_->SetFontHeight(-13);
    // AddColumns measures the sample texts in the grid's font, so the font is set first.
    AddColumns();
    grid_->centreFirstColumn = true;
    grid_->rowInsertionAllowed = false;
    grid_->rowDeletionAllowed = false;
    genre_->addItems(TaggerGenreNames::Names(static_cast<uint32_t>(codePage)));
    // Sorting the model puts the names in order. Index -1 and an empty edit text leave the field
    // blank until a row is selected.
    genre_->model()->sort(0);
    genre_->setCurrentIndex(-1);
    genre_->setEditText(QString());
    tree_->InitTree();

    // A folder given at start takes precedence over the last folder that LoadFolder stored.
    currentFolder_ =
        startFolder.isEmpty()
            ? QString::fromStdU16String(settings_.ReadString(Section, u"Last Path", u""))
            : startFolder;
    statusLine_->setText(PathText::Shown(currentFolder_));
    // With no folder, nothing is selected and only the root is opened.
    if (currentFolder_.isEmpty())
        tree_->Root()->setExpanded(true);
    else
        tree_->SelectPath(currentFolder_);
    // No row is selected yet, so the fields start blank, and title and track stay disabled because
    // they take only a single selected row.
    SetFields(TagFields{});
    title_->setEnabled(false);
    track_->setEnabled(false);

    const QRect current = geometry();
    // Without stored values, the current geometry plus one is used. Width and height are then
    // raised to at least StartWidth and StartHeight; a stored width of 700 becomes 800.
    const int x = settings_.ReadInt(Section, u"Position X", current.left() + 1);
    const int y = settings_.ReadInt(Section, u"Position Y", current.top() + 1);
    const int width =
        std::max(settings_.ReadInt(Section, u"Size X", current.width() + 1), StartWidth);
    const int height =
        std::max(settings_.ReadInt(Section, u"Size Y", current.height() + 1), StartHeight);
    // StorePosition writes -1,-1 for a maximised window, so a negative coordinate means "start
    // maximised", and the stored position is then not applied.
    startMaximized_ = x < 0 || y < 0;
    resize(width, height);
    // The stored place is taken when it lies on a screen.
    if (!startMaximized_ && QGuiApplication::screenAt(QPoint(x, y)))
        move(x, y);
}

// Shows the window as startMaximized_ says, a value that only Initialize sets.
void CTrackwrightDlg::ShowAsStored() {
    if (startMaximized_)
        showMaximized();
    else
        show();
}

// Valid only for values below CommandCount; BuildControls fills commandButtons_.
QPushButton* CTrackwrightDlg::CommandButton(Command command) const {
    return commandButtons_[static_cast<size_t>(command)];
}

// The genre is the combo box's current text, whether typed or picked.
TagFields CTrackwrightDlg::Fields() const {
    return TagFields{title_->text(),   artist_->text(), album_->text(), genre_->currentText(),
                     comment_->text(), track_->text(),  year_->text()};
}

// setText does not emit textEdited, so filling the fields never writes back into the rows.
void CTrackwrightDlg::SetFields(const TagFields& fields) {
    title_->setText(fields.title);
    artist_->setText(fields.artist);
    album_->setText(fields.album);
    genre_->setEditText(fields.genre);
    comment_->setText(fields.comment);
    track_->setText(fields.track);
    year_->setText(fields.year);
}

// Copies every column of each selected row, in list order, and lets SelectionMerge reduce them to
// one set of field texts. Title and track are enabled only when exactly one row is selected.
void CTrackwrightDlg::ShowSelectionFields() {
    std::vector<std::vector<QString>> rows;
    for (int row : grid_->SelectedRows()) {
        std::vector<QString> cells;
        for (int column = 0; column < Columns::Count; ++column)
            cells.push_back(grid_->CellText(row, column));
        rows.push_back(std::move(cells));
    }
    SetFields(SelectionMerge::Merge(rows));
    title_->setEnabled(rows.size() == 1);
    track_->setEnabled(rows.size() == 1);
}

// MarkedRows, JobOf and the save loop all read the mark in the Mark column. tagsModified_ also
// tells AskToSaveMarkedRows that this listing has changes.
void CTrackwrightDlg::MarkRow(int row) {
    grid_->SetCellText(row, Columns::Mark, QString::fromUtf16(Columns::ModifiedMark));
    tagsModified_ = true;
}

// Does nothing during a save, and nothing for a single-row field unless exactly one row is
// selected. Otherwise every selected row gets the text and the mark, even a row that already held
// that text.
void CTrackwrightDlg::ApplyFieldToRows(int column, const QString& text, bool singleRowOnly) {
    const std::vector<int> rows = grid_->SelectedRows();
    if (saving_ || (singleRowOnly && rows.size() != 1))
        return;
    for (int row : rows) {
        SetRowCell(row, column, text);
        MarkRow(row);
    }
}

// The picked name goes into the edit text as well, and is then applied to all selected rows, like
// a typed genre.
void CTrackwrightDlg::OnGenrePicked(int index) {
    const QString text = genre_->itemText(index);
    genre_->setEditText(text);
    ApplyFieldToRows(Columns::Genre, text, false);
}

// An in-place edit that changed the cell marks the row whichever way it ended, so that Save Tags
// writes it: a changed cell that no save would write is an edit lost without a word.
void CTrackwrightDlg::OnEditDone(int row, int column) {
    // An edit that leaves the text as it was marks nothing. EditOriginalText is the text from
    // before the edit began, even when a typed character replaced it.
    if (grid_->CellText(row, column) == grid_->EditOriginalText())
        return;
    SetRowCell(row, column, grid_->CellText(row, column));
    MarkRow(row);
}

// Enter confirms the cell as it stands, a track the user did not change included.
void CTrackwrightDlg::OnEditorEnter() {
    // Row and column are read before CommitEdit, which closes the editor.
    const int row = grid_->CurrentRow();
    const int column = grid_->CurrentColumn();
    // Nothing was being edited, so Enter has no cell to confirm.
    if (!grid_->CommitEdit())
        return;
    // There is no comparison with the original text here, so the row is marked even when
    // unchanged. SetRowCell also clears the track placeholder flag, so a shown position is saved
    // as a real track.
    SetRowCell(row, column, grid_->CellText(row, column));
    ShowSelectionFields();
    MarkRow(row);
}

// The cell keeps its old text, and the grid takes the keyboard back from the closed editor.
void CTrackwrightDlg::OnEditorEscape() {
    grid_->CancelEdit();
    grid_->setFocus();
}

bool CTrackwrightDlg::HasMarkedRows() const {
    return !MarkedRows().empty();
}

// Scans every row, not just the selection; the cell must equal the mark text exactly.
std::vector<int> CTrackwrightDlg::MarkedRows() const {
    std::vector<int> rows;
    const QString mark = QString::fromUtf16(Columns::ModifiedMark);
    for (int row = 0; row < grid_->rowCount(); ++row)
        if (grid_->CellText(row, Columns::Mark) == mark)
            rows.push_back(row);
    return rows;
}

// Asks before marked rows would be dropped; Yes writes every marked row, selected or not.
void CTrackwrightDlg::AskToSaveMarkedRows() {
    // Both conditions must hold. Checking the marks as well skips the question when an earlier
    // save already wrote every row marked since the folder was loaded.
    if (!tagsModified_ || !HasMarkedRows())
        return;
    const int answer = platform::ShowMessage(u"Save tag changes?", u"Question",
                                             platform::MB_YESNO | platform::MB_ICONQUESTION);
    // Any answer other than Yes leaves the marked rows unsaved; the caller goes on either way.
    if (answer == platform::IDYES)
        SaveAllMarked();
}

void CTrackwrightDlg::LoadFolder() {
    // A tree selection change during a save is ignored, and the list keeps the folder being saved.
    if (saving_)
        return;
    sharedui::WaitCursor wait;
    // The question comes before the list is cleared, so Yes still writes the rows of the old
    // folder.
    AskToSaveMarkedRows();
    // Cleared whatever the answer, even when no tree item turns out to be current.
    tagsModified_ = false;
    QTreeWidgetItem* item = tree_->currentItem();
    if (!item)
        return;
    currentFolder_ = tree_->GetItemPath(item);
    statusLine_->setText(PathText::Shown(currentFolder_));
    settings_.WriteString(Section, u"Last Path", currentFolder_.toStdU16String());
    ListFolder();
}

void CTrackwrightDlg::ListFolder() {
    // listing_ keeps the selection handler from refreshing the fields on every change while the
    // rows are filled.
    listing_ = true;
    grid_->setRowCount(0);
    // No current cell is set, so no row index from the old listing survives into the new one.
    grid_->SetCurrentCell(-1, -1);
    SetFields(TagFields{});
    title_->setEnabled(false);
    track_->setEnabled(false);

    const std::string folder = PathText::ToPath(currentFolder_);
    const std::vector<std::string> names = FolderListing::Mp3Files(folder);
    grid_->setRowCount(static_cast<int>(names.size()));
    std::vector<QString> failures;
    int row = 0;
    for (const std::string& name : names) {
        const std::string path = folder + name;
        // Until the tag shows a track, the row's position stands in for it.
        grid_->SetCellText(row, Columns::Track,
                           QStringLiteral("%1").arg(row + 1, 2, 10, QLatin1Char('0')));
        // The placeholder text is the 1-based position padded to two digits (row 0 shows "01", row
        // 11 shows "12"). The data value true flags it as a placeholder, so JobOf sends no track
        // for this row.
        grid_->SetCellData(row, Columns::Track, true);
        SetFilePath(row, path);
        try {
            // A ControlCallError from loading the file or from any getter below skips the rest of
            // this row's cells.
            control_.SetFilePath(platform::PathToWide(path));
            const QString track = QString::fromStdU16String(control_.GetTrackNum());
            // An empty track in the tag keeps the placeholder and its flag.
            if (!track.isEmpty()) {
                grid_->SetCellText(row, Columns::Track, track);
                grid_->SetCellData(row, Columns::Track, false);
            }
            // Pairs of column and getter, so every tag value is read and stored the same way by
            // one loop.
            const std::pair<int, std::u16string (viewer::CSonoprobeCtrl::*)()> results[] = {
                {Columns::Title, &viewer::CSonoprobeCtrl::GetFileTitle},
                {Columns::Artist, &viewer::CSonoprobeCtrl::GetArtist},
                {Columns::Album, &viewer::CSonoprobeCtrl::GetAlbum},
                {Columns::Genre, &viewer::CSonoprobeCtrl::GetGenre},
                {Columns::Year, &viewer::CSonoprobeCtrl::GetYear},
                {Columns::Length, &viewer::CSonoprobeCtrl::GetLength},
                {Columns::Bitrate, &viewer::CSonoprobeCtrl::GetBitrate},
                {Columns::Comment, &viewer::CSonoprobeCtrl::GetComment},
            };
            for (const auto& [column, get] : results)
                grid_->SetCellText(row, column, QString::fromStdU16String((control_.*get)()));
        } catch (const viewer::ControlCallError& error) {
            // The file keeps its row with its number and name; the listing goes on.
            failures.push_back(PathText::Shown(name) + QStringLiteral(": ") +
                               QString::fromLocal8Bit(error.what()));
        }
        ++row;
    }
    // Cleared before the message box, so later selection changes refresh the fields again.
    listing_ = false;
    if (!failures.empty())
        platform::ShowMessage(
            (QStringLiteral("These files could not be read:") + FileListText(failures))
                .toStdU16String(),
            ProgramCaption, platform::MB_OK | platform::MB_ICONERROR);
}

// Any text written to the Track column, even the placeholder's own, becomes a real track for
// saving.
void CTrackwrightDlg::SetRowCell(int row, int column, const QString& text) {
    grid_->SetCellText(row, column, text);
    if (column == Columns::Track)
        grid_->SetCellData(row, Columns::Track, false);
}

bool CTrackwrightDlg::TrackIsPlaceholder(int row) const {
    return grid_->CellData(row, Columns::Track).toBool();
}

// The full path is kept as raw bytes in the data of the file name cell, while the cell's text
// shows only the display name.
std::string CTrackwrightDlg::FilePath(int row) const {
    return grid_->CellData(row, Columns::FileName).toByteArray().toStdString();
}

void CTrackwrightDlg::SetFilePath(int row, const std::string& path) {
    grid_->SetCellData(row, Columns::FileName, QByteArray::fromStdString(path));
    // For "/a/b.mp3", rfind gives 2 and the cell shows "b.mp3". Without a slash, rfind gives npos,
    // npos + 1 wraps to 0, and the whole path is shown.
    grid_->SetCellText(row, Columns::FileName,
                       PathText::Shown(std::string_view(path).substr(path.rfind('/') + 1)));
}

// Copies the row's mark, path and cell texts into plain strings, so the worker thread reads only
// the job and never the grid.
SaveJob CTrackwrightDlg::JobOf(int row) const {
    auto cell = [this, row](int column) { return grid_->CellText(row, column).toStdU16String(); };
    SaveJob job;
    job.row = row;
    job.marked = grid_->CellText(row, Columns::Mark) == QString::fromUtf16(Columns::ModifiedMark);
    job.shownName = cell(Columns::FileName);
    job.path = FilePath(row);
    job.title = cell(Columns::Title);
    job.artist = cell(Columns::Artist);
    job.album = cell(Columns::Album);
    job.year = cell(Columns::Year);
    job.genre = cell(Columns::Genre);
    job.comment = cell(Columns::Comment);
    // A position standing in for a track the tag lacks is no track: the writer gets what the
    // tag showed, so the old tag's track frame stays as it is and none is invented.
    if (!TrackIsPlaceholder(row))
        job.track = cell(Columns::Track);
    return job;
}

// Saves the selected rows, but SaveRows writes only the ones that carry a mark.
void CTrackwrightDlg::SaveTags() {
    SaveRows(grid_->SelectedRows());
}

void CTrackwrightDlg::SaveAllMarked() {
    SaveRows(MarkedRows());
}

// visitedRows are visited in the given order; unmarked rows only advance the progress.
void CTrackwrightDlg::SaveRows(const std::vector<int>& visitedRows) {
    if (saving_)
        return;
    if (grid_->IsEditing())
        grid_->CommitEdit();
    const QPointer<QWidget> focus = QApplication::focusWidget();
    sharedui::WaitCursor wait;
    // Set before any message box, so clicks, closes and folder loads that arrive while events are
    // pumped are refused from here on.
    saving_ = true;
    std::vector<SaveJob> jobs;
    for (int row : visitedRows)
        jobs.push_back(JobOf(row));

    // Each save with something to write is a batch of the journal, for Undo Last Save.
    std::optional<JournalBatch> batch;
    // A journal batch is opened only if some job is marked, since unmarked jobs are never written.
    if (std::any_of(jobs.begin(), jobs.end(), [](const SaveJob& job) { return job.marked; })) {
        std::string why;
        batch = journal_.BeginBatch(why);
        // When the journal cannot start a batch, why holds the reason. Any answer other than Yes
        // cancels the save before a file is touched, and clears saving_ again.
        if (!batch &&
            platform::ShowMessage(
                (QStringLiteral("The save cannot be recorded for Undo Last Save (%1).\nSave "
                                "anyway, without a way back?")
                     .arg(QString::fromStdString(why)))
                    .toStdU16String(),
                u"Question", platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES) {
            saving_ = false;
            return;
        }
    }
    // Read once on the UI thread, so the worker sees one fixed value for the whole save.
    const bool keepFileTimes = keepFileTimes_->isChecked();

    auto progress = std::make_unique<CProgressWnd>(this);
    // The range is one step more than the job count, because the position is the done count plus
    // one. With 3 jobs the range is 0..4, and visiting the first row shows 1.
    progress->SetRange(static_cast<int>(jobs.size()) + 1);
    progress->SetPosition(0);
    progress->show();

    // The worker writes the rows one after the other; it publishes the index of the job it
    // visits and how many it finished, and each outcome before counting it done.
    const RowWriter::TagWrite writeTag = [this](const SaveJob& job) {
        return control_.WriteID3v2Tags(platform::PathToWide(job.path), job.title, job.artist,
                                       job.album, job.year, job.genre, job.comment, job.track,
                                       true);
    };
    // One slot per job. The worker writes a slot before it raises saveCount past that index, and
    // the UI thread reads slots only below that count.
    std::vector<SaveOutcome> outcomes(jobs.size());
    // saveRow is the index of the job being visited, -1 before the first. saveCount is how many
    // jobs are done, and finished ends the UI loop.
    std::atomic<int> saveRow{-1};
    std::atomic<int> saveCount{0};
    std::atomic<bool> finished{false};
    // The thread captures everything by reference; worker.join below keeps these locals alive
    // until it ends.
    std::thread worker([&] {
        for (size_t i = 0; i < jobs.size(); ++i) {
            const SaveJob& job = jobs[i];
            saveRow.store(static_cast<int>(i));
            if (job.marked) {
                // Only marked jobs pause and are written.
                std::this_thread::sleep_for(PauseBeforeWrite);
                outcomes[i] =
                    RowWriter::Write(job, batch ? &*batch : nullptr, keepFileTimes, writeTag);
            }
            // The default sequentially consistent store publishes outcomes[i] before the UI thread
            // can read the new count.
            saveCount.store(static_cast<int>(i) + 1);
        }
        finished.store(true);
    });

    int seenRow = -1;
    int applied = 0;
    std::vector<QString> failures;
    std::vector<QString> warnings;
    auto applyOutcomes = [&] {
        // done is read once per call, so outcomes are applied only up to a count that is already
        // complete. applied carries over from one call to the next.
        for (const int done = saveCount.load(); applied < done; ++applied) {
            const SaveJob& job = jobs[static_cast<size_t>(applied)];
            const SaveOutcome& outcome = outcomes[static_cast<size_t>(applied)];
            if (!job.marked)
                continue;
            // Only a written row loses its mark. A failed row keeps it, so a later save tries it
            // again.
            if (outcome.written)
                grid_->SetCellText(job.row, Columns::Mark, QString());
            // A written file with a problem counts as a warning; a file that was not written
            // counts as a failure.
            if (!outcome.problem.empty())
                (outcome.written ? warnings : failures)
                    .push_back(QString::fromStdU16String(job.shownName + u": " + outcome.problem));
        }
    };
    // The UI thread pumps events while the worker runs; the modal progress window keeps user input
    // away from the other windows.
    while (!finished.load()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const int visiting = saveRow.load();
        // Label and bar change only when the visited job changes; the check for >= 0 skips the
        // time before the worker's first store.
        if (visiting != seenRow && visiting >= 0) {
            seenRow = visiting;
            progress->SetLabel(
                QStringLiteral("Saving tags...\r\n") +
                QString::fromStdU16String(jobs[static_cast<size_t>(visiting)].shownName));
            progress->SetPosition(saveCount.load() + 1);
            // Repaints the list, so marks cleared by applyOutcomes show up.
            grid_->viewport()->update();
        }
        applyOutcomes();
        // Sleeps for one millisecond each pass, so the loop does not spin a core while it waits.
        QThread::msleep(1);
    }
    worker.join();
    // After join every job is counted, so this call applies the outcomes the loop had not reached
    // yet.
    applyOutcomes();
    if (batch) {
        // The batch is closed only after every write, and the journal is pruned, but only when a
        // batch was opened.
        batch->Close();
        journal_.Prune();
    }
    // tagsModified_ stays set while any failed row still carries its mark.
    if (!HasMarkedRows())
        tagsModified_ = false;
    // The progress window is destroyed before focus is returned and before the problem message
    // appears.
    progress.reset();
    saving_ = false;
    ReturnFocus(focus);
    ReportSaveProblems(failures, warnings);
}

// One message at the end of a save: the rows that keep their mark, then the files that were
// written but need the user's attention.
void CTrackwrightDlg::ReportSaveProblems(const std::vector<QString>& failures,
                                         const std::vector<QString>& warnings) {
    // Each part is a heading followed by its files, one per line; the parts are separated by a
    // blank line.
    QStringList parts;
    if (!failures.empty())
        parts << QStringLiteral("These files could not be written:") + FileListText(failures);
    if (!warnings.empty())
        parts << QStringLiteral("These files were written, with a problem:") +
                     FileListText(warnings);
    if (!parts.isEmpty())
        platform::ShowMessage(parts.join(QStringLiteral("\n\n")).toStdU16String(), ProgramCaption,
                              platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

void CTrackwrightDlg::UndoLastSave() {
    if (saving_ || grid_->IsEditing())
        return;
    // NewestToUndo returns no batch when there is nothing to undo, and the user is told so.
    const std::optional<JournalBatch> batch = journal_.NewestToUndo();
    if (!batch) {
        platform::ShowMessage(u"There is no save to undo.", ProgramCaption,
                              platform::MB_OK | platform::MB_ICONINFORMATION);
        return;
    }
    const size_t files = batch->WrittenFiles();
    // A batch with one written file reads "1 file", and with 3 files "3 files". SavedAt is taken
    // as seconds since the epoch and shown in local time.
    QString question =
        QStringLiteral("Undo the save of %1 and put back the old tags of %2?")
            .arg(QDateTime::fromSecsSinceEpoch(batch->SavedAt())
                     .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                 files == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(files));
    // Relisting after the undo replaces every row, so any unsaved marks are lost; the question
    // says so.
    if (HasMarkedRows())
        question += QStringLiteral("\nThe changes in the list that are not saved are lost.");
    if (platform::ShowMessage(question.toStdU16String(), u"Question",
                              platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
        return;
    sharedui::WaitCursor wait;
    // Runs on the UI thread under the wait cursor. The report sorts the files it could not restore
    // into changed, missing, failed and damaged.
    const BatchUndo::Report report = BatchUndo::Run(*batch);
    // The list shows the files as they are now.
    tagsModified_ = false;
    if (!currentFolder_.isEmpty())
        ListFolder();
    QStringList problems;
    if (!report.changed.empty())
        problems << QStringLiteral("These files changed after the save, or their save did not "
                                   "finish, and were left as they are:") +
                        PathListText(report.changed);
    // Renames are not journalled yet: a file renamed since the save is not found by its path.
    if (!report.missing.empty())
        problems << QStringLiteral("These files were renamed, moved or deleted after the save "
                                   "and were not found; their tags were left as they are:") +
                        PathListText(report.missing);
    if (!report.failed.empty())
        problems << QStringLiteral("These files could not be written now; Undo Last Save "
                                   "tries them again:") +
                        PathListText(report.failed);
    if (!report.damaged.empty())
        problems << QStringLiteral("These journal records are damaged and were skipped:") +
                        PathListText(report.damaged);
    if (!problems.isEmpty())
        platform::ShowMessage(problems.join(QStringLiteral("\n\n")).toStdU16String(),
                              ProgramCaption, platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

void CTrackwrightDlg::ShowCodePageDialog() {
    if (saving_)
        return;
    sharedui::CSelectCodepageDlg dialog(sharedui::CSelectCodepageDlg::Program::Tagger, 9, this);
    // The dialog opens on the stored code page, 0 when none is stored.
    dialog.SelectedCodePage = static_cast<uint32_t>(settings_.ReadInt(Section, u"TagsCodepage", 0));
    if (dialog.exec() != QDialog::Accepted)
        return;
    settings_.WriteInt(Section, u"TagsCodepage", static_cast<int>(dialog.SelectedCodePage));
    control_.SetCodePage(dialog.SelectedCodePage);
    // LoadFolder relists the folder with the new code page. It first offers to save the marked
    // rows, whose texts were read with the old one.
    LoadFolder();
}

void CTrackwrightDlg::ShowAboutBox() {
    sharedui::CAboutDlg about(sharedui::CAboutDlg::Program::Tagger, sharedui::GetVersionText(),
                              this);
    about.exec();
}

void CTrackwrightDlg::LayOut(int cx, int cy) {
    // The tree gives up width before a command button would cut its label.
    int widestButton = 0;
    for (const QPushButton* button : commandButtons_)
        widestButton = std::max(widestButton, button->sizeHint().width());
    // The tree takes a third of the width less margins, at most 300, and leaves each command
    // button its widest label; it is never negative. With cx 1200 and a widest button of 100:
    // min(388, 300, 550) gives 300.
    const int w =
        std::max(0, std::min({(cx - 20) / 3 - 5, 300, cx - 50 - CommandCount * widestButton}));
    tree_->setGeometry(10, 10, w, cy - 100);
    grid_->setGeometry(w + 15, 75, cx - w - 25, cy - 165);
    // Six equal buttons span the area right of the tree, with 5-pixel gaps; cx 1200 and w 300 give
    // c = 141.
    const int c = (cx - w - 50) / 6;
    for (int k = 0; k < CommandCount; ++k)
        commandButtons_[static_cast<size_t>(k)]->setGeometry(w + 15 + k * (c + 5), 10, c, 35);
    statusLine_->setGeometry(w + 15, 50, cx - w - 25, 20);
    saveButton_->setGeometry(cx - 110, cy - 80, 100, 70);
    // h splits the bottom band: the left fields take about two thirds, and the right column starts
    // at h + 20. For example, cx 1200 gives h = 781.
    const int h = (2 * cx - 40) / 3 - 5;
    const int rows[] = {cy - 80, cy - 55, cy - 30};
    QWidget* leftFields[] = {title_, artist_, album_};
    for (int i = 0; i < 3; ++i) {
        labels_[static_cast<size_t>(i)]->setGeometry(10, rows[i], 58, 20);
        leftFields[i]->setGeometry(70, rows[i], h - 60, 20);
    }
    QWidget* rightFields[] = {genre_, comment_};
    for (int i = 0; i < 3; ++i)
        labels_[static_cast<size_t>(3 + i)]->setGeometry(h + 20, rows[i], 58, 20);
    for (int i = 0; i < 2; ++i)
        rightFields[i]->setGeometry(h + 80, rows[i], cx - h - 200, 20);
    // Track and year share the width left of the save button, minus the year label. With cx 1200
    // and h 781, t = 89.
    const int t = (cx - h - 240) / 2;
    track_->setGeometry(h + 80, cy - 30, t, 20);
    labels_[6]->setGeometry(t + h + 80, cy - 30, 38, 20);
    year_->setGeometry(t + h + 120, cy - 30, t, 20);
}

void CTrackwrightDlg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The window has no layout, so the menu bar is placed by hand and the client area takes the
    // rest of the height.
    const int menuHeight = menuBar_->sizeHint().height();
    menuBar_->setGeometry(0, 0, width(), menuHeight);
    client_->setGeometry(0, menuHeight, width(), height() - menuHeight);
    LayOut(client_->width(), client_->height());
    StoreSize();
    // Cleared only after StoreSize has run: a resize while the flag is set stores nothing, and
    // later resizes do.
    suppressSizeSaving_ = false;
}

// The size without the frame the window manager adds, so that the next start restores it.
void CTrackwrightDlg::StoreSize() {
    // Maximised and minimised sizes are not kept, so the stored size is always the last normal
    // one.
    if (suppressSizeSaving_ || isMaximized() || isMinimized())
        return;
    settings_.WriteInt(Section, u"Size X", width());
    settings_.WriteInt(Section, u"Size Y", height());
}

// A maximised window stores a negative position, so that the next start is maximised too.
void CTrackwrightDlg::StorePosition() {
    if (suppressSizeSaving_)
        return;
    // frameGeometry includes the window frame; move() in Initialize places a top-level window by
    // its frame too, so the stored corner comes back to the same place.
    const QPoint position = isMaximized() ? QPoint(-1, -1) : frameGeometry().topLeft();
    settings_.WriteInt(Section, u"Position X", position.x());
    settings_.WriteInt(Section, u"Position Y", position.y());
}

void CTrackwrightDlg::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    StorePosition();
}

void CTrackwrightDlg::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Maximising or restoring rewrites the position, switching between -1,-1 and the real corner.
    if (event->type() == QEvent::WindowStateChange)
        StorePosition();
}

void CTrackwrightDlg::keyPressEvent(QKeyEvent* event) {
    // Esc closes the window through closeEvent, with its save question.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    // Enter outside an edit does nothing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QWidget::keyPressEvent(event);
}

void CTrackwrightDlg::closeEvent(QCloseEvent* event) {
    // No close is accepted while the save loop is still running.
    if (saving_) {
        event->ignore();
        return;
    }
    if (grid_->IsEditing())
        grid_->CommitEdit();
    // The question may save the marked rows first; the window closes whatever the answer.
    AskToSaveMarkedRows();
    event->accept();
}

} // namespace tagger
