/*
 * Builds the find-and-replace dialog: two editable combo boxes with history, four field check
 * boxes and a capitalisation box. The constructor loads each history from ten numbered keys and
 * restores the four field boxes. It then clears both edit texts so the dialog opens empty. The
 * capitalisation box is never stored, so it always starts unchecked. OK copies every control into
 * the public fields, then writes both histories and the four field choices.
 */
#include "tagger/dialogs/CTagCorrectionsDlg.h"

#include "shared-ui/DialogUnits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace tagger {
namespace {

constexpr char16_t Section[] = u"Find and Replace";
constexpr char16_t FindPrefix[] = u"Find ";
constexpr char16_t ReplacePrefix[] = u"Replace ";

// For example, prefix "Find " and 3 give "Find 03"; 10 gives "Find 10".
std::u16string HistoryKey(const char16_t* prefix, int number) {
    return prefix + QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0')).toStdU16String();
}

// A case-insensitive prefix test against every item; empty text begins any item, so it is never
// inserted while the list has items.
bool StartsAnItem(const QComboBox* list, const QString& text) {
    for (int i = 0; i < list->count(); ++i)
        if (list->itemText(i).startsWith(text, Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

CTagCorrectionsDlg::CTagCorrectionsDlg(platform::Profile& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      settings_(settings) {
    setObjectName(QStringLiteral("105"));
    setFont(sharedui::DialogUnits::TemplateFont(QStringLiteral("MS Shell Dlg"), 8));
    setWindowTitle(QString());
    BuildControls();
    LoadHistory(findList_, FindPrefix);
    LoadHistory(replaceList_, ReplacePrefix);
    title_->setChecked(settings_.GetProfileInt(Section, u"Use Title", 0) != 0);
    artist_->setChecked(settings_.GetProfileInt(Section, u"Use Artist", 0) != 0);
    album_->setChecked(settings_.GetProfileInt(Section, u"Use Album", 0) != 0);
    comment_->setChecked(settings_.GetProfileInt(Section, u"Use Comment", 0) != 0);
    // Cleared after loading so that neither box opens showing a history item.
    findList_->setEditText(QString());
    replaceList_->setEditText(QString());
}

QCheckBox* CTagCorrectionsDlg::AddCheckBox(const char* label, const char* id, int x, int y,
                                           int width) {
    // Units are recomputed from the dialog font on each call.
    sharedui::DialogUnits units(font());
    auto* box = new QCheckBox(QString::fromLatin1(label), this);
    box->setObjectName(QString::fromLatin1(id));
    box->setGeometry(units.Rect(x, y, width, 10));
    return box;
}

void CTagCorrectionsDlg::BuildControls() {
    sharedui::DialogUnits units(font());
    setFixedSize(units.X(236), units.Y(112));
    auto addList = [&](const char* label, const char* id, int y) {
        auto* text = new QLabel(QString::fromLatin1(label), this);
        text->setGeometry(units.Rect(7, y + 2, 44, 8));
        auto* list = new QComboBox(this);
        list->setObjectName(QString::fromLatin1(id));
        list->setEditable(true);
        // The dialog keeps the history itself, on OK.
        list->setInsertPolicy(QComboBox::NoInsert);
        // The text searched for and written is what the user typed or pasted: the history
        // completes it only in a list to pick from, never inside the box.
        list->completer()->setCompletionMode(QCompleter::PopupCompletion);
        // The height comes from the combo box's own size hint, not from dialog units.
        list->setGeometry(units.X(54), units.Y(y), units.X(175), list->sizeHint().height());
        text->setBuddy(list);
        return list;
    };
    findList_ = addList("Find it :", "1029", 7);
    replaceList_ = addList("Replace to :", "1030", 25);
    auto* fields = new QLabel(QStringLiteral("Use fileds :"), this);
    fields->setGeometry(units.Rect(7, 45, 60, 8));
    title_ = AddCheckBox("Title", "1013", 7, 56, 50);
    artist_ = AddCheckBox("Artist", "1003", 64, 56, 50);
    album_ = AddCheckBox("Album", "1004", 121, 56, 50);
    comment_ = AddCheckBox("Comment", "1006", 178, 56, 52);
    captioned_ = AddCheckBox("Each First Character is Captioned", "1031", 7, 72, 222);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    ok->setGeometry(units.Rect(93, 91, 50, 14));
    connect(ok, &QPushButton::clicked, this, &CTagCorrectionsDlg::accept);
}

// Non-empty history texts, sorted as a sorted combo box lists them.
void CTagCorrectionsDlg::LoadHistory(QComboBox* list, const char16_t* keyPrefix) {
    // Empty keys are skipped, so gaps in the numbering close up.
    QStringList texts;
    for (int number = 1; number <= HistorySize; ++number) {
        QString text = QString::fromStdU16String(
            settings_.GetProfileString(Section, HistoryKey(keyPrefix, number), u""));
        if (!text.isEmpty())
            texts << text;
    }
    // Case-insensitive and stable, so texts that differ only in case keep their stored order.
    std::stable_sort(texts.begin(), texts.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    list->addItems(texts);
}

// A text that no item begins with goes first; the first ten items are stored.
void CTagCorrectionsDlg::StoreHistory(QComboBox* list, const QString& text,
                                      const char16_t* keyPrefix) {
    // With items "Rock" and "Pop", typing "ro" begins "Rock" and is not inserted, while "Jazz"
    // goes in at index 0.
    if (!StartsAnItem(list, text))
        list->insertItem(0, text);
    // With fewer than ten items the remaining keys are written empty, which LoadHistory skips; an
    // eleventh item after an insert is dropped.
    for (int i = 0; i < HistorySize; ++i) {
        QString item = i < list->count() ? list->itemText(i) : QString();
        settings_.WriteProfileString(Section, HistoryKey(keyPrefix, i + 1), item.toStdU16String());
    }
}

void CTagCorrectionsDlg::accept() {
    // currentText is the edit text, whether typed or picked from the list.
    Find = findList_->currentText();
    Replace = replaceList_->currentText();
    UseTitle = title_->isChecked();
    UseArtist = artist_->isChecked();
    UseAlbum = album_->isChecked();
    UseComment = comment_->isChecked();
    Captioned = captioned_->isChecked();
    // Runs after the fields are copied, because StoreHistory inserts into the lists.
    StoreHistory(findList_, Find, FindPrefix);
    StoreHistory(replaceList_, Replace, ReplacePrefix);
    // Captioned is not written, so it starts unchecked next time.
    settings_.WriteProfileInt(Section, u"Use Title", UseTitle ? 1 : 0);
    settings_.WriteProfileInt(Section, u"Use Artist", UseArtist ? 1 : 0);
    settings_.WriteProfileInt(Section, u"Use Album", UseAlbum ? 1 : 0);
    settings_.WriteProfileInt(Section, u"Use Comment", UseComment ? 1 : 0);
    QDialog::accept();
}

} // namespace tagger
