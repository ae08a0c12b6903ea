#pragma once
#include "platform/Profile.h"

#include <QDialog>

class QCheckBox;
class QComboBox;

namespace tagger {

// Find and replace in chosen tag fields, optionally with capitalisation. The last ten find and
// replace texts are kept as history, with the chosen fields; capitalisation is off whenever
// the dialog opens.
class CTagCorrectionsDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int HistorySize = 10;

    CTagCorrectionsDlg(platform::Profile& settings, QWidget* parent);

    QComboBox* FindList() const { return findList_; }
    QComboBox* ReplaceList() const { return replaceList_; }
    void accept() override;

    QString Find;
    QString Replace;
    bool UseTitle = false;
    bool UseArtist = false;
    bool UseAlbum = false;
    bool UseComment = false;
    bool Captioned = false;

  private:
    void BuildControls();
    QCheckBox* AddCheckBox(const char* label, const char* id, int x, int y, int width);
    void LoadHistory(QComboBox* list, const char16_t* keyPrefix);
    void StoreHistory(QComboBox* list, const QString& text, const char16_t* keyPrefix);

    platform::Profile& settings_;
    QComboBox* findList_ = nullptr;
    QComboBox* replaceList_ = nullptr;
    QCheckBox* title_ = nullptr;
    QCheckBox* artist_ = nullptr;
    QCheckBox* album_ = nullptr;
    QCheckBox* comment_ = nullptr;
    QCheckBox* captioned_ = nullptr;
};

} // namespace tagger
