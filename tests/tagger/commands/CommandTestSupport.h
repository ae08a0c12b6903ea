#pragma once
#include "platform/FileDialog.h"
#include "platform/Profile.h"
#include "tagger/commands/TrackList.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace commandtest {

// The one QApplication of the test program (offscreen platform), made on first use.
void EnsureApplication();

// Runs the action on the next modal dialog of type Dialog as soon as it shows; the action
// accepts, rejects or leaves it open. Fails the test when no such dialog shows.
template <typename Dialog> void AnswerNextDialog(std::function<void(Dialog&)> action) {
    struct Attempt {
        static void Run(const std::function<void(Dialog&)>& action, int triesLeft) {
            if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
                action(*dialog);
                return;
            }
            if (triesLeft > 0)
                QTimer::singleShot(10, [action, triesLeft] { Run(action, triesLeft - 1); });
            else
                ADD_FAILURE() << "no dialog of the expected type showed";
        }
    };
    QTimer::singleShot(0, [action] { Attempt::Run(action, 300); });
}

// One row of the file list: the eleven cells, whether it is selected, and the bytes of its
// file's path (when empty, the list's folder and the name cell).
struct Row {
    std::array<QString, 11> cells;
    bool selected = false;
    std::string path;
    bool marked() const { return cells[10] == QStringLiteral("*"); }
};

Row MakeRow(const QString& track, const QString& fileName, const QString& title,
            const QString& artist = {}, const QString& length = {}, bool selected = true);

// A file list without the main window: rows, their selection and marks, and a record of the
// progress window.
class FakeTrackList : public tagger::TrackList {
  public:
    FakeTrackList();

    QWidget* Window() override { return &window_; }
    int RowCount() const override { return static_cast<int>(rows.size()); }
    std::vector<int> SelectedRows() const override;
    QString Cell(int row, int column) const override;
    void SetCell(int row, int column, const QString& text) override;
    std::string FilePath(int row) const override;
    void SetFilePath(int row, const std::string& path) override;
    void MarkModified(int row) override;
    void SelectAllRows() override;
    QString CurrentFolder() const override { return folder; }
    tagger::AlbumInfo AlbumFields() override { return album; }
    std::unique_ptr<tagger::CommandProgress> StartProgress(int range) override;

    std::vector<Row> rows;
    QString folder;
    tagger::AlbumInfo album;
    bool tagsModified = false;
    int allSelections = 0;
    // Every range, label and position the progress window showed, and whether it is open.
    std::vector<int> progressRanges;
    QStringList progressLabels;
    std::vector<int> progressPositions;
    bool progressOpen = false;

  private:
    QWidget window_;
};

// Settings, message boxes and file dialogs of a test: a private configuration folder, every
// message box recorded and answered, every file dialog recorded and answered.
class CommandTest {
  public:
    explicit CommandTest(int messageAnswer = platform::IDOK);
    ~CommandTest();

    const std::vector<testsupport::MessageBoxCapture::Shown>& Messages() const {
        return messages_.shown();
    }

    testsupport::TempDir files;
    platform::Profile settings{u"Orvane", u"Trackwright"};
    std::optional<std::u16string> fileAnswer;
    std::vector<platform::FileDialogRequest> fileQuestions;

  private:
    testsupport::ScopedConfigHome config_;
    testsupport::MessageBoxCapture messages_;
    platform::FileDialogSink previousFileDialogs_;
};

std::string Read(const std::string& path);
QString Q(const std::string& text);

} // namespace commandtest
