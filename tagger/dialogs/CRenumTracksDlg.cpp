/*
 * Builds the Renumber Tracks dialog with two digit-only boxes, one for the first number and one
 * for the least digit count. The constructor fills both from the settings, falling back to 1 and 2
 * when a stored value is negative or over its limit. OK checks the boxes in turn and stops at the
 * first bad one. Only when both pass does it set Start and Digits and store them. TrackText
 * formats a number to the chosen width.
 */
#include "tagger/dialogs/CRenumTracksDlg.h"

#include "platform/MessageBox.h"
#include "shared-ui/DialogUnits.h"
#include "tagger/dialogs/ProgramCaption.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <limits>

namespace tagger {
namespace {

constexpr char16_t StartKey[] = u"Start Renum";
constexpr char16_t DigitsKey[] = u"Num of Digits";
// Settings are 32-bit signed numbers.
constexpr uint32_t MaxStart = std::numeric_limits<int32_t>::max();

// A stored Start of -5 gives 1; a stored digit count of 150, over MaxDigits, gives 2.
uint32_t StoredNumber(const platform::Profile& settings, const char16_t* key, int defaultValue,
                      uint32_t limit) {
    int value = settings.GetProfileInt(u"Settings", key, defaultValue);
    // The sign is tested before the cast, so a negative int never turns into a huge unsigned
    // value.
    return value >= 0 && static_cast<uint32_t>(value) <= limit
               ? static_cast<uint32_t>(value)
               : static_cast<uint32_t>(defaultValue);
}

} // namespace

CRenumTracksDlg::CRenumTracksDlg(platform::Profile& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      settings_(settings) {
    setObjectName(QStringLiteral("104"));
    setFont(sharedui::DialogUnits::TemplateFont(QStringLiteral("MS Shell Dlg"), 8));
    setWindowTitle(QStringLiteral("Renumber Tracks"));
    BuildControls();
    // The same limits that ReadNumber enforces on OK, so the values shown are ones that OK
    // accepts.
    Start = StoredNumber(settings_, StartKey, 1, MaxStart);
    Digits = StoredNumber(settings_, DigitsKey, 2, MaxDigits);
    startEdit_->setText(QString::number(Start));
    digitsEdit_->setText(QString::number(Digits));
}

void CRenumTracksDlg::BuildControls() {
    sharedui::DialogUnits units(font());
    setFixedSize(units.X(136), units.Y(62));
    // Digit-only boxes: typing takes digits alone; pasted text is checked on OK.
    auto* digitsOnly =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    // Captures units and digitsOnly by reference; it is only called within this method.
    auto addRow = [&](const char* label, const char* id, int y) {
        auto* text = new QLabel(QString::fromLatin1(label), this);
        text->setGeometry(units.Rect(7, y + 2, 70, 8));
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(id));
        // One validator serves both boxes and is owned by the dialog.
        edit->setValidator(digitsOnly);
        edit->setGeometry(units.Rect(80, y, 48, 14));
        text->setBuddy(edit);
        return edit;
    };
    startEdit_ = addRow("Start numbering:", "1027", 7);
    digitsEdit_ = addRow("Number of digits:", "1028", 24);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    ok->setGeometry(units.Rect(43, 42, 50, 14));
    connect(ok, &QPushButton::clicked, this, &CRenumTracksDlg::accept);
}

std::optional<uint32_t> CRenumTracksDlg::ReadNumber(QLineEdit* edit, uint32_t limit) {
    bool isNumber = false;
    // Trimming lets pasted text with surrounding spaces pass.
    QString text = edit->text().trimmed();
    qulonglong value = text.toULongLong(&isNumber);
    // Empty text or text that is not digits fails the conversion; a leading plus is refused as
    // well.
    if (!isNumber || text.startsWith(u'+')) {
        platform::ShowMessage(u"Enter a positive integer.", ProgramCaption,
                              platform::MB_ICONEXCLAMATION);
    } else if (value > limit) {
        platform::ShowMessage(u"Please enter an integer between 0 and " +
                                  QString::number(limit).toStdU16String() + u".",
                              ProgramCaption, platform::MB_ICONEXCLAMATION);
    } else {
        return static_cast<uint32_t>(value);
    }
    // The offending text is selected so that retyping replaces it.
    edit->setFocus();
    edit->selectAll();
    return std::nullopt;
}

void CRenumTracksDlg::accept() {
    std::optional<uint32_t> start = ReadNumber(startEdit_, MaxStart);
    // Returning without QDialog::accept keeps the dialog open; the digits box is read only once
    // the start box has passed.
    if (!start)
        return;
    std::optional<uint32_t> digits = ReadNumber(digitsEdit_, MaxDigits);
    if (!digits)
        return;
    Start = *start;
    Digits = *digits;
    // The casts are exact because both limits fit in a signed 32-bit int.
    settings_.WriteProfileInt(u"Settings", StartKey, static_cast<int>(Start));
    settings_.WriteProfileInt(u"Settings", DigitsKey, static_cast<int>(Digits));
    QDialog::accept();
}

// For example, 7 with 2 digits gives "07", 123 with 2 gives "123", and 0 digits means no padding.
std::u16string CRenumTracksDlg::TrackText(uint64_t number, uint32_t digits) {
    std::string text = std::to_string(number);
    if (text.size() < digits)
        text.insert(0, digits - text.size(), '0');
    // Widening each ASCII digit gives the same text in UTF-16.
    return std::u16string(text.begin(), text.end());
}

} // namespace tagger
