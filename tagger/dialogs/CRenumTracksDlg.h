#pragma once
#include "platform/Profile.h"

#include <QDialog>

#include <cstdint>
#include <optional>

class QLineEdit;

namespace tagger {

// "Renumber Tracks": the first track number and the least number of digits, remembered.
class CRenumTracksDlg : public QDialog {
    Q_OBJECT
  public:
    // More digits than a track number field can sensibly hold are refused.
    static constexpr uint32_t MaxDigits = 99;

    CRenumTracksDlg(platform::Profile& settings, QWidget* parent);

    QLineEdit* StartEdit() const { return startEdit_; }
    QLineEdit* DigitsEdit() const { return digitsEdit_; }
    void accept() override;

    // The track number text: number in decimal, zero-padded to at least digits characters.
    static std::u16string TrackText(uint64_t number, uint32_t digits);

    uint32_t Start = 1;
    uint32_t Digits = 2;

  private:
    void BuildControls();
    // The box's unsigned number up to the limit; a message and the focus on the box otherwise.
    std::optional<uint32_t> ReadNumber(QLineEdit* edit, uint32_t limit);

    platform::Profile& settings_;
    QLineEdit* startEdit_ = nullptr;
    QLineEdit* digitsEdit_ = nullptr;
};

} // namespace tagger
