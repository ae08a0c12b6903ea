#pragma once
#include "platform/Profile.h"
#include "tagger/naming/NameFields.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace tagger {

// "Please enter the filename format": the format of FileName->Tag or of File Rename, typed or
// put together with the seven token buttons. Each command remembers its own format. The dialog
// also holds the seven fields that the format reads from a name or builds a name from.
class CFormatDlg : public QDialog {
    Q_OBJECT
  public:
    enum class Mode { FileNameToTag = 0, Rename = 1 };

    CFormatDlg(Mode mode, platform::Profile& settings, QWidget* parent);

    // Fills Fields from a name without extension; true when a field was assigned.
    bool ParseFileName(const std::u16string& name);
    // Format with its tokens replaced by Fields.
    std::u16string BuildFileName() const;

    QLineEdit* FormatEdit() const { return formatEdit_; }
    // The button that puts the token into the format ("<#N>", ...); nullptr for another text.
    QPushButton* TokenButton(const QString& token) const;
    void accept() override;

    // The setting that keeps the mode's format.
    static std::u16string FormatKey(Mode mode);

    QString Format;
    NameFields Fields;

  private:
    void BuildControls();
    void OnToken(const QString& token, const QString& alreadyPresent);

    Mode mode_;
    platform::Profile& settings_;
    QLineEdit* formatEdit_ = nullptr;
};

} // namespace tagger
