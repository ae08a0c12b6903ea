/*
 * Builds the filename-format dialog: a line edit for the format, a row of seven token buttons and
 * an OK button. The constructor lays out the controls, then fills the edit from the setting kept
 * under the mode's own key. A token button inserts its token unless the format already holds it,
 * and OK copies the edit into Format and stores it. ParseFileName and BuildFileName pass Format
 * and Fields to NameFormat, so they see the format as of the last button press or OK, not text
 * typed since.
 */
#include "tagger/dialogs/CFormatDlg.h"

#include "platform/MessageBox.h"
#include "shared-ui/DialogUnits.h"
#include "tagger/naming/NameFormat.h"

#include <QLineEdit>
#include <QPushButton>

namespace tagger {
namespace {

// One token button: the token it inserts, its caption, its object name and the message shown when
// the format already contains that token.
struct TokenButton {
    const char16_t* token;
    const char* label;
    const char* id;
    const char* alreadyPresent;
};

// Table order is the buttons' left-to-right order, each placed 51 dialog units right of the one
// before.
const TokenButton TokenButtons[] = {
    {NameFormat::TitleToken, "Title", "1013", "Title's tag already present in the format!"},
    {NameFormat::TrackToken, "Track #", "1026",
     "Track number's tag already present in the format!"},
    {NameFormat::ArtistToken, "Artist", "1003", "Artist's tag already present in the format!"},
    {NameFormat::AlbumToken, "Album", "1004", "Album's tag already present in the format!"},
    {NameFormat::YearToken, "Year", "1008", "Year's tag already present in the format!"},
    {NameFormat::GenreToken, "Genre", "1005", "Genre's tag already present in the format!"},
    {NameFormat::CommentToken, "Comment", "1006", "Comment's tag already present in the format!"},
};

} // namespace

CFormatDlg::CFormatDlg(Mode mode, platform::Profile& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      mode_(mode), settings_(settings) {
    setObjectName(QStringLiteral("103"));
    setFont(sharedui::DialogUnits::TemplateFont(QStringLiteral("MS Shell Dlg"), 8));
    setWindowTitle(QStringLiteral("Please enter the filename format"));
    BuildControls();
    // An unset key gives an empty format; Format and the edit agree from here until the user
    // types.
    Format =
        QString::fromStdU16String(settings_.GetProfileString(u"Settings", FormatKey(mode), u""));
    formatEdit_->setText(Format);
}

// Two keys, so FileName->Tag and File Rename each remember their own format.
std::u16string CFormatDlg::FormatKey(Mode mode) {
    return mode == Mode::FileNameToTag ? u"Format" : u"Rename Format";
}

void CFormatDlg::BuildControls() {
    sharedui::DialogUnits units(font());
    // Sizes are in dialog units taken from the font, so the constructor must set the font before
    // this runs.
    setFixedSize(units.X(370), units.Y(71));
    formatEdit_ = new QLineEdit(this);
    formatEdit_->setObjectName(QStringLiteral("1025"));
    formatEdit_->setGeometry(units.Rect(7, 7, 356, 14));
    int x = 7;
    for (const auto& button : TokenButtons) {
        auto* push = new QPushButton(QString::fromLatin1(button.label), this);
        push->setObjectName(QString::fromLatin1(button.id));
        // The token is kept as a property so that TokenButton can find the button by its text.
        push->setProperty("token", QString::fromStdU16String(button.token));
        push->setAutoDefault(false);
        push->setGeometry(units.Rect(x, 28, 50, 14));
        QString token = QString::fromStdU16String(button.token);
        QString message = QString::fromLatin1(button.alreadyPresent);
        // Token and message are copied into the lambda because the QStrings here are locals that
        // end with this loop pass.
        connect(push, &QPushButton::clicked, this,
                [this, token, message] { OnToken(token, message); });
        // Seven buttons start at 7, 58, ... 313; the last ends at 363, the right edge of the edit
        // (7 + 356).
        x += 51;
    }
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    ok->setGeometry(units.Rect(160, 50, 50, 14));
    connect(ok, &QPushButton::clicked, this, &CFormatDlg::accept);
}

// A linear search over the child buttons, compared by their token property.
QPushButton* CFormatDlg::TokenButton(const QString& token) const {
    for (QPushButton* button : findChildren<QPushButton*>())
        if (button->property("token").toString() == token)
            return button;
    return nullptr;
}

void CFormatDlg::OnToken(const QString& token, const QString& alreadyPresent) {
    // Refreshed from the edit first, so the check below sees what the user has typed.
    Format = formatEdit_->text();
    // A case-sensitive search: a token found anywhere in the format is refused with the message,
    // and the edit is left unchanged.
    if (Format.contains(token)) {
        platform::ShowMessage(alreadyPresent.toStdU16String(), u"Info",
                              platform::MB_ICONEXCLAMATION);
        return;
    }
    // Replaces the selection, or goes in at the caret; the edit's undo takes it back.
    formatEdit_->insert(token);
    // Focus goes back to the edit so that typing continues after the click.
    formatEdit_->setFocus();
}

void CFormatDlg::accept() {
    // Only OK writes the setting; closing the dialog any other way leaves the stored format as it
    // was.
    Format = formatEdit_->text();
    settings_.WriteProfileString(u"Settings", FormatKey(mode_), Format.toStdU16String());
    QDialog::accept();
}

// A NameFormat is built from Format on each call, and Fields is filled in place.
bool CFormatDlg::ParseFileName(const std::u16string& name) {
    return NameFormat(Format.toStdU16String()).ParseFileName(name, Fields);
}

std::u16string CFormatDlg::BuildFileName() const {
    return NameFormat(Format.toStdU16String()).BuildFileName(Fields);
}

} // namespace tagger
