/*
 * Runs the viewer's main window for one file. The constructor builds the menu and the info
 * template; Initialize, which needs the menu's actions, restores the settings, loads the file,
 * shows its fields, closes up empty tag rows and places the window. Anything that would show
 * another file or change the font starts a new process through startProgram_ and closes this one,
 * first handing over the client area's place in an environment variable that the new process's
 * PlaceWindow reads back. A filter on the whole application passes command keys from this window
 * and its text window, and browse keys from this window only.
 */
#include "viewer/gui/CSonoprobeDlg.h"

#include "platform/PathEncoding.h"
#include "platform/ProgramPath.h"
#include "shared-ui/CAboutDlg.h"
#include "shared-ui/GetVersionText.h"
#include "shared-ui/ProductArt.h"
#include "viewer/ViewerSettings.h"
#include "viewer/gui/AudioFileDialog.h"
#include "viewer/gui/CMyDropTarget.h"
#include "viewer/gui/CShowTextDlg.h"
#include "viewer/gui/CWaitDlg.h"
#include "viewer/gui/InfoDialogTemplate.h"
#include "viewer/gui/TagCommands.h"
#include "viewer/update/UpdateChecker.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace viewer {
namespace {

// Least window width in pixels; it is both the window's minimum and the floor for stored or
// handed-over widths.
constexpr int MinimumWidth = 359;
// Font size bounds: zooming stops at them and disables the matching command.
constexpr int SmallestFont = 6;
constexpr int LargestFont = 12;

int Setting(const std::u16string& key, int defaultValue) {
    return ViewerSettings::ReadIntSetting(key, defaultValue);
}

void StartDetached(const QStringList& arguments) {
    // An argument vector, no shell. If the start fails the window closes all the same.
    QProcess::startDetached(QString::fromStdString(platform::ProgramPath()), arguments);
}

} // namespace

CSonoprobeDlg::CSonoprobeDlg(const std::u16string& filePath, bool textWindowFirst)
    : CMyDialog(QStringLiteral("Tahoma"), nullptr,
                Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                    Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                    Qt::WindowCloseButtonHint),
      textWindowFirst_(textWindowFirst),
      // Initialisation toggles both once, which restores and rewrites the stored state.
      alwaysOnTop_(Setting(u"AlwaysOnTop", 0) == 0),
      saveWindowPos_(Setting(u"SaveWindowPos", 0) == 0), startProgram_(StartDetached),
      askForFile_(AudioFileDialog::Ask) {
    // Only stored here; Initialize loads the file, and Browse and zooming start from this path.
    fields_.FilePath = filePath;
    setObjectName(QStringLiteral("102"));
    CreateMenu();
    client_ = new QWidget(this);
    InfoDialogTemplate::Create(client_, Units());
    // The template's size is in dialog units; the menu bar's height is added because
    // ArrangeControls puts client_ below the bar.
    resize(Units().X(InfoDialogTemplate::Width),
           menuBar_->sizeHint().height() + Units().Y(InfoDialogTemplate::Height));
    new CMyDropTarget(this, [this](const QStringList& paths) { OnDrop(paths); });
    // The command keys work whichever control has the focus, like the menu's accelerators.
    qApp->installEventFilter(this);
}

CSonoprobeDlg::~CSonoprobeDlg() {
    // The check's thread reports to this window; it ends before the window does.
    updateChecker_.reset();
}

// Registers the action in commands_ under its id so CommandAction can find it; a repeated id would
// replace the earlier entry in the map.
QAction* CSonoprobeDlg::AddCommand(QMenu* menu, int id, const QString& text,
                                   void (CSonoprobeDlg::*handler)()) {
    QAction* action = menu->addAction(text, this, handler);
    action->setObjectName(QString::number(id));
    commands_[id] = action;
    return action;
}

void CSonoprobeDlg::CreateMenu() {
    menuBar_ = new QMenuBar(this);
    // Kept inside the window, where ArrangeControls sets the bar's geometry.
    menuBar_->setNativeMenuBar(false);
    QMenu* file = menuBar_->addMenu(QStringLiteral("&File"));
    // No shortcut is set on the action: the text after the tab only labels the key, which
    // HandleCommandKey handles.
    AddCommand(file, OpenAudioFile, QStringLiteral("&Open Audio File\tCtrl+O"),
               &CSonoprobeDlg::OnOpenAudioFile);
    file->addSeparator();
    AddCommand(file, AlwaysOnTop, QStringLiteral("Always on top"), &CSonoprobeDlg::OnAlwaysOnTop)
        ->setCheckable(true);
    AddCommand(file, SaveWindowPos, QStringLiteral("Save window position"),
               &CSonoprobeDlg::OnSaveWindowPos)
        ->setCheckable(true);
    AddCommand(file, ZoomIn, QStringLiteral("Zoom In\tNum +"), &CSonoprobeDlg::OnZoomIn);
    AddCommand(file, ZoomOut, QStringLiteral("Zoom Out\tNum -"), &CSonoprobeDlg::OnZoomOut);
    file->addSeparator();
    AddCommand(file, Exit, QStringLiteral("E&xit"), &CSonoprobeDlg::reject);
    QMenu* options = menuBar_->addMenu(QStringLiteral("&Options"));
    AddCommand(options, EditTags, QStringLiteral("&Edit Tags"), &CSonoprobeDlg::OnEditTags);
    AddCommand(options, CodepageForTags, QStringLiteral("Codepage for Non-UNICODE Tags"),
               &CSonoprobeDlg::OnCodepageForTags);
    options->addSeparator();
    AddCommand(options, ShowInfoAsText, QStringLiteral("&Show Info As Text\tCtrl+I"),
               &CSonoprobeDlg::OnShowInfoAsText);
    // "&Help" stands at the right end of the menu bar.
    auto* helpBar = new QMenuBar(menuBar_);
    helpBar->setNativeMenuBar(false);
    QMenu* help = helpBar->addMenu(QStringLiteral("&Help"));
    AddCommand(help, AutoCheckUpdate, QStringLiteral("&Auto check for updates at start"),
               &CSonoprobeDlg::OnAutoCheckUpdate)
        ->setCheckable(true);
    AddCommand(help, CheckUpdateNow, QStringLiteral("Check the &programm update now"),
               &CSonoprobeDlg::OnCheckUpdateNow);
    help->addSeparator();
    AddCommand(help, About, QStringLiteral("A&bout"), &CSonoprobeDlg::OnAbout);
    menuBar_->setCornerWidget(helpBar, Qt::TopRightCorner);
}

// Null for an unknown id; the callers in this file pass only ids that CreateMenu registered, so
// they use the result directly.
QAction* CSonoprobeDlg::CommandAction(int id) const {
    auto found = commands_.find(id);
    return found == commands_.end() ? nullptr : found->second;
}

CShowTextDlg* CSonoprobeDlg::TextWindow() const {
    return textWindow_;
}

QWidget* CSonoprobeDlg::Control(int id) const {
    return client_->findChild<QWidget*>(InfoDialogTemplate::Name(id));
}

bool CSonoprobeDlg::Initialize() {
    setWindowIcon(sharedui::ProductArt::ApplicationIcon());
    // A stored size at a bound disables one command, e.g. 12 disables Zoom In; a size outside
    // 6..12 leaves both enabled.
    fontSize_ = Setting(u"FontSize", 9);
    CommandAction(ZoomOut)->setEnabled(fontSize_ != SmallestFont);
    CommandAction(ZoomIn)->setEnabled(fontSize_ != LargestFont);
    // The constructor stored the inverse of each setting, so these toggles restore it, rewrite it
    // and set the check marks: a stored AlwaysOnTop of 1 gives false, then true.
    OnAlwaysOnTop();
    OnSaveWindowPos();
    versionText_ = sharedui::GetVersionText();
    setWindowTitle(QStringLiteral("Sonoprobe ver ") + versionText_);
    // The checker is created before the mode test, so it also exists in hidden mode.
    updateChecker_ = std::make_unique<UpdateChecker>(*this, versionText_.toStdU16String());
    if (!guiMode_)
        return false;
    // The result is kept for FileLoadResult, including failures.
    loadResult_ = LoadAudioFile(control_, fields_, this);
    if (loadResult_ != LoadResult::Loaded)
        return false;
    // Must come before PlaceWindow, which needs the fixedHeight_ set here.
    CloseUpEmptyTagRows();
    PlaceWindow();
    updateChecker_->StartAutomaticCheckIfEnabled();
    CommandAction(AutoCheckUpdate)->setChecked(UpdateChecker::AutoCheckEnabled());
    // Queued, so the text window opens once Run's exec has started the event loop.
    if (textWindowFirst_)
        QTimer::singleShot(0, this, &CSonoprobeDlg::OnShowInfoAsText);
    return true;
}

void CSonoprobeDlg::Run() {
    if (!Initialize())
        return;
    // Raises the windows once exec has shown this one; the text window is raised last, so it ends
    // up in front.
    QTimer::singleShot(0, this, [this] {
        raise();
        activateWindow();
        // The text window, opened at start, stays in front of it.
        if (textWindow_) {
            textWindow_->raise();
            textWindow_->activateWindow();
        }
    });
    exec();
}

// Every empty tag row is hidden and what follows it moves up by one row.
void CSonoprobeDlg::CloseUpEmptyTagRows() {
    // The table lists a label id followed by an edit id for each row; the distance between the two
    // controls gives the row pitch.
    const auto& table = InfoDialogTemplate::TagRowTable();
    const int rowHeight = Control(1001)->y() - Control(1000)->y();
    int total = 0;
    // Only the first seven pairs are tested; any later entries only move. The shifts add up: when
    // rows 1 and 3 are empty, the controls below row 3 move up by two pitches.
    for (size_t row = 0; row < 7; ++row) {
        auto* edit = qobject_cast<QLineEdit*>(Control(table[2 * row + 1]));
        if (!edit->text().isEmpty())
            continue;
        Control(table[2 * row])->hide();
        edit->hide();
        total += rowHeight;
        for (size_t below = 2 * row + 2; below < table.size(); ++below) {
            QWidget* control = Control(table[below]);
            control->move(control->x(), control->y() - rowHeight);
        }
    }
    QWidget* group = Control(InfoDialogTemplate::FileInfoGroup);
    group->resize(group->width(), group->height() - total);
    // E.g. two empty rows with a pitch of 15 make the window 30 pixels lower; PlaceWindow then
    // fixes its height at this value.
    fixedHeight_ = height() - total;
}

// The window that started this process handed over its place: a relaunch (browse, zoom, code
// page, tags) shows the new window exactly where the old one was. Read once; the variable is
// not passed on to other programs.
std::optional<QRect> CSonoprobeDlg::TakeHandedOverPlace() {
    const QByteArray text = qgetenv(RelaunchPlaceVariable);
    // Removed before parsing, so even a malformed value never reaches a later child process.
    qunsetenv(RelaunchPlaceVariable);
    const QList<QByteArray> parts = text.split(',');
    if (parts.size() != 3)
        return std::nullopt;
    bool ok[3] = {};
    // E.g. "10,20,400" gives corner (10,20) and width 400; the height of 1 is never used, as
    // PlaceWindow takes only the corner and width. "10,20" or "a,20,400" gives nothing.
    QRect place(parts[0].toInt(&ok[0]), parts[1].toInt(&ok[1]), parts[2].toInt(&ok[2]), 1);
    if (!ok[0] || !ok[1] || !ok[2])
        return std::nullopt;
    return place;
}

// The place of the window's client area: the window manager puts the new window's frame around
// it exactly as around the old one, which a frame position given before the first show would
// not guarantee.
void CSonoprobeDlg::HandOverPlace() const {
    const QRect client = geometry();
    // Set in this process's environment, which the detached child inherits.
    qputenv(RelaunchPlaceVariable,
            QStringLiteral("%1,%2,%3").arg(client.x()).arg(client.y()).arg(width()).toLatin1());
}

// A stored position can lie off every screen (a monitor that is gone, a smaller resolution):
// such a window is moved onto the nearest part of the primary screen.
QPoint CSonoprobeDlg::OnScreen(QPoint position, int windowWidth) const {
    // Uses fixedHeight_, so it is only meaningful after CloseUpEmptyTagRows.
    const QRect window(position, QSize(windowWidth, fixedHeight_));
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(window))
            return position;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return position;
    const QRect area = primary->availableGeometry();
    // E.g. available area 0..1919, width 400, x 3000: x becomes 1520. A window wider than the
    // screen gets the upper bound equal to the left edge, so it sits at that edge.
    return QPoint(std::clamp(position.x(), area.left(),
                             std::max(area.left(), area.right() + 1 - windowWidth)),
                  std::clamp(position.y(), area.top(),
                             std::max(area.top(), area.bottom() + 1 - fixedHeight_)));
}

void CSonoprobeDlg::PlaceWindow() {
    // Both at -1 means no stored position; a single -1 still counts as a position.
    const int x = Setting(u"XPosition", -1);
    const int y = Setting(u"YPosition", -1);
    const int sizeX = Setting(u"SizeX", width() + 1);
    setMinimumWidth(MinimumWidth);
    // The fixed height leaves only horizontal resizing to the user.
    setFixedHeight(fixedHeight_);
    // A handed-over place wins over the stored position. A stored width applies only together with
    // a stored position; otherwise the window keeps its width.
    if (std::optional<QRect> place = TakeHandedOverPlace()) {
        const int placeWidth = std::max(place->width(), MinimumWidth);
        setGeometry(QRect(OnScreen(place->topLeft(), placeWidth), QSize(placeWidth, fixedHeight_)));
    } else if (saveWindowPos_ && !(x == -1 && y == -1)) {
        const int storedWidth = std::max(sizeX, MinimumWidth);
        move(OnScreen(QPoint(x, y), storedWidth));
        resize(storedWidth, fixedHeight_);
    } else {
        resize(width(), fixedHeight_);
    }
}

// Fields and group boxes follow the window's right edge; labels stay as they are.
void CSonoprobeDlg::ArrangeControls() {
    // Layout is manual: the bar on top, client_ below it, line edits stretched to 15 pixels from
    // the right edge and group boxes to 5. E.g. client width 500 and an edit at x 100 give the
    // edit a width of 385.
    const int menuHeight = menuBar_->sizeHint().height();
    menuBar_->setGeometry(0, 0, width(), menuHeight);
    client_->setGeometry(0, menuHeight, width(), height() - menuHeight);
    // Only direct children of client_ are resized.
    for (QWidget* child : client_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        int margin = qobject_cast<QLineEdit*>(child)   ? 15
                     : qobject_cast<QGroupBox*>(child) ? 5
                                                       : -1;
        if (margin >= 0)
            child->resize(client_->width() - margin - child->x(), child->height());
    }
}

void CSonoprobeDlg::resizeEvent(QResizeEvent* event) {
    CMyDialog::resizeEvent(event);
    ArrangeControls();
    // Sizes set before the first show, from the constructor and PlaceWindow, are not written. The
    // width is stored even when saving the position is off.
    if (isVisible())
        ViewerSettings::WriteIntSetting(u"SizeX", width());
}

void CSonoprobeDlg::moveEvent(QMoveEvent* event) {
    CMyDialog::moveEvent(event);
    if (isVisible() && saveWindowPos_) {
        ViewerSettings::WriteIntSetting(u"XPosition", x());
        ViewerSettings::WriteIntSetting(u"YPosition", y());
    }
}

std::optional<std::u16string> CSonoprobeDlg::AskForFile() {
    // Hidden (text-only) mode gives the file dialog no owner.
    return askForFile_(isVisible() ? this : nullptr);
}

void CSonoprobeDlg::ShowWait() {
    // Replaces any earlier wait window.
    waitWindow_ = std::make_unique<CWaitDlg>(this);
    waitWindow_->ShowNow();
}

void CSonoprobeDlg::ShowWait(bool waitWindow) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    waitCursor_ = true;
    if (waitWindow)
        ShowWait();
}

void CSonoprobeDlg::HideWait() {
    waitWindow_.reset();
    // waitCursor_ makes a second HideWait, or one with no wait shown, leave the cursor alone.
    if (waitCursor_)
        QApplication::restoreOverrideCursor();
    waitCursor_ = false;
}

void CSonoprobeDlg::PostToWindow(std::function<void()> call) {
    // Queued, so the call runs later in the window's thread; the update checker's thread reports
    // this way.
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void CSonoprobeDlg::CloseViewer() {
    reject();
}

void CSonoprobeDlg::ShowFields(const AudioFileFields& fields, bool editTagsEnabled) {
    // Each row pairs an edit id with a member of AudioFileFields, whose text fills that edit.
    for (const InfoDialogTemplate::Row& row : InfoDialogTemplate::Rows())
        qobject_cast<QLineEdit*>(Control(row.editId))
            ->setText(QString::fromStdU16String(fields.*row.field));
    CommandAction(EditTags)->setEnabled(editTagsEnabled);
}

void CSonoprobeDlg::RelaunchWithFile(const std::u16string& path) {
    QString file = QString::fromStdU16String(path);
    // The new process reads a relative path that starts with "-" as a flag; a full path never.
    if (QFileInfo(file).isRelative())
        file = QDir::current().absoluteFilePath(file);
    // The place must be in the environment before the start, so the child inherits it; reject then
    // closes this window.
    HandOverPlace();
    startProgram_({file});
    reject();
}

void CSonoprobeDlg::done(int result) {
    // Deleting a null pointer does nothing; the QPointer turns null once the text window is gone.
    delete textWindow_.data();
    CMyDialog::done(result);
}

void CSonoprobeDlg::keyPressEvent(QKeyEvent* event) {
    // The application-wide filter has already had the key, so only keys it passes on reach here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    CMyDialog::keyPressEvent(event);
}

bool CSonoprobeDlg::IsOwnWindow(QObject* object, bool includeTextWindow) const {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return false;
    QWidget* window = widget->window();
    // includeTextWindow decides whether keys aimed at the text window count.
    return window == this || (includeTextWindow && textWindow_ && window == textWindow_);
}

bool CSonoprobeDlg::eventFilter(QObject* watched, QEvent* event) {
    // Non-key events, and any key while this window is hidden, pass through untouched.
    if (event->type() != QEvent::KeyPress || !isVisible())
        return CMyDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (IsOwnWindow(watched, true) && HandleCommandKey(key))
        return true;
    // Browse keys act only in this window, not in the text window.
    return IsOwnWindow(watched, false) && HandleBrowseKey(key);
}

// True means the filter consumes the key. E.g. Ctrl+"=" zooms in like Ctrl+plus; F1 counts only
// with no modifier held.
bool CSonoprobeDlg::HandleCommandKey(QKeyEvent* event) {
    const bool control = event->modifiers() & Qt::ControlModifier;
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    const int key = event->key();
    // Laptops have no keypad: Ctrl with plus (or with "=", plus's unshifted key) and minus zoom
    // as well. Ctrl+Q and F1 are what Linux programs answer to.
    if (control && key == Qt::Key_O)
        OnOpenAudioFile();
    else if (control && key == Qt::Key_I)
        OnShowInfoAsText();
    else if ((keypad || control) && key == Qt::Key_Plus)
        OnZoomIn();
    else if (control && key == Qt::Key_Equal)
        OnZoomIn();
    else if ((keypad || control) && key == Qt::Key_Minus)
        OnZoomOut();
    else if (control && key == Qt::Key_Q)
        reject();
    else if (key == Qt::Key_F1 && event->modifiers() == Qt::NoModifier)
        OnAbout();
    else
        return false;
    return true;
}

bool CSonoprobeDlg::HandleBrowseKey(QKeyEvent* event) {
    // Modifiers are ignored: Ctrl+Home browses like Home.
    switch (event->key()) {
    case Qt::Key_PageUp:
        Browse(FolderBrowser::Key::PageUp);
        return true;
    case Qt::Key_PageDown:
        Browse(FolderBrowser::Key::PageDown);
        return true;
    case Qt::Key_Home:
        Browse(FolderBrowser::Key::Home);
        return true;
    case Qt::Key_End:
        Browse(FolderBrowser::Key::End);
        return true;
    default:
        return false;
    }
}

void CSonoprobeDlg::Browse(FolderBrowser::Key key) {
    // When there is no target, nothing happens; the path is converted to and from the platform's
    // path encoding around the lookup.
    std::optional<std::string> target =
        FolderBrowser::Target(platform::WideToPath(fields_.FilePath), key);
    if (target)
        RelaunchWithFile(platform::PathToWide(*target));
}

void CSonoprobeDlg::OnDrop(const QStringList& paths) {
    // The first dropped path that differs from the shown file, ignoring letter case, is opened.
    // E.g. shown "A.mp3" and a drop of "a.MP3" and "b.mp3" opens b.mp3; dropping only the shown
    // file does nothing.
    const QString shown = QString::fromStdU16String(fields_.FilePath);
    for (const QString& path : paths) {
        if (path.compare(shown, Qt::CaseInsensitive) != 0) {
            RelaunchWithFile(path.toStdU16String());
            return;
        }
    }
}

void CSonoprobeDlg::OnOpenAudioFile() {
    HandOverPlace();
    // The new process gets no file argument.
    startProgram_({});
    reject();
}

void CSonoprobeDlg::ApplyTopmost() {
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, alwaysOnTop_);
    // Changing the flags of a shown widget would hide it (and end its modal loop); its native
    // window takes the change in place, without moving or sizing.
    if (QWindow* window = windowHandle()) {
        overrideWindowFlags(flags);
        window->setFlags(flags);
    } else {
        setWindowFlags(flags);
    }
}

void CSonoprobeDlg::OnAlwaysOnTop() {
    alwaysOnTop_ = !alwaysOnTop_;
    ViewerSettings::WriteIntSetting(u"AlwaysOnTop", alwaysOnTop_ ? 1 : 0);
    CommandAction(AlwaysOnTop)->setChecked(alwaysOnTop_);
    ApplyTopmost();
}

void CSonoprobeDlg::OnSaveWindowPos() {
    saveWindowPos_ = !saveWindowPos_;
    ViewerSettings::WriteIntSetting(u"SaveWindowPos", saveWindowPos_ ? 1 : 0);
    CommandAction(SaveWindowPos)->setChecked(saveWindowPos_);
}

void CSonoprobeDlg::OnZoomIn() {
    // At 12 or above nothing happens. From 11: the size becomes 12, Zoom In is disabled, the value
    // is stored, and a relaunch shows the file in the new size while this window closes.
    if (fontSize_ > LargestFont - 1)
        return;
    ++fontSize_;
    if (fontSize_ == LargestFont)
        CommandAction(ZoomIn)->setEnabled(false);
    ViewerSettings::WriteIntSetting(u"FontSize", fontSize_);
    RelaunchWithFile(fields_.FilePath);
}

void CSonoprobeDlg::OnZoomOut() {
    // At 6 or below nothing happens; 7 becomes 6 and Zoom Out is disabled.
    if (fontSize_ <= SmallestFont)
        return;
    --fontSize_;
    if (fontSize_ == SmallestFont)
        CommandAction(ZoomOut)->setEnabled(false);
    ViewerSettings::WriteIntSetting(u"FontSize", fontSize_);
    RelaunchWithFile(fields_.FilePath);
}

void CSonoprobeDlg::OnEditTags() {
    TagCommands::EditTags(*this);
}

void CSonoprobeDlg::OnCodepageForTags() {
    TagCommands::SelectCodepage(*this);
}

void CSonoprobeDlg::OnShowInfoAsText() {
    // Only one text window at a time; asking again brings the existing one to the front.
    if (textWindow_) {
        textWindow_->raise();
        textWindow_->activateWindow();
        return;
    }
    // The QPointer turns null when this window is destroyed, so a later request creates a new one.
    textWindow_ = new CShowTextDlg(fields_, this, CShowTextDlg::Kind::Modeless);
    textWindow_->show();
    // Keys such as Escape are meant for the window that just opened.
    textWindow_->raise();
    textWindow_->activateWindow();
}

void CSonoprobeDlg::OnAutoCheckUpdate() {
    // The check mark follows the state that ToggleAutoCheck returns.
    CommandAction(AutoCheckUpdate)->setChecked(UpdateChecker::ToggleAutoCheck());
}

void CSonoprobeDlg::OnCheckUpdateNow() {
    // Null until Initialize has created the checker.
    if (updateChecker_)
        updateChecker_->CheckNow();
}

void CSonoprobeDlg::OnAbout() {
    sharedui::CAboutDlg about(sharedui::CAboutDlg::Program::Viewer, versionText_, this);
    about.exec();
}

} // namespace viewer
