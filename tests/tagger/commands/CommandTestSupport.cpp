/*
 * Test doubles for tagger commands: one QApplication created on demand, a FakeTrackList that keeps
 * rows in memory and records selection, marks and progress calls, and CommandTest, which swaps in
 * its own file dialog sink for its lifetime. FakeTrackList answers every TrackList call from its
 * public rows, folder and album fields. StartProgress hands back a RecordedProgress whose lifetime
 * sets and clears progressOpen.
 */
#include "tests/tagger/commands/CommandTestSupport.h"

#include "tagger/commands/PathText.h"

#include <fstream>

namespace commandtest {

void EnsureApplication() {
    if (QApplication::instance())
        return;
    // QApplication keeps referring to argc and argv, so they are static and outlive this call;
    // argv ends with a null entry.
    static int argc = 1;
    static char name[] = "test_tagger_commands";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

Row MakeRow(const QString& track, const QString& fileName, const QString& title,
            const QString& artist, const QString& length, bool selected) {
    Row row;
    // Only columns 0 to 3 and 7 are filled and the rest stay empty; column 1 is the name that
    // FilePath joins to the folder.
    row.cells[0] = track;
    row.cells[1] = fileName;
    row.cells[2] = title;
    row.cells[3] = artist;
    row.cells[7] = length;
    row.selected = selected;
    return row;
}

FakeTrackList::FakeTrackList() {
    EnsureApplication();
}

std::vector<int> FakeTrackList::SelectedRows() const {
    // Indices come out in ascending row order.
    std::vector<int> selected;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].selected)
            selected.push_back(static_cast<int>(i));
    return selected;
}

QString FakeTrackList::Cell(int row, int column) const {
    // at() throws std::out_of_range for a row or column outside the table instead of reading past
    // it.
    return rows.at(static_cast<size_t>(row)).cells.at(static_cast<size_t>(column));
}

void FakeTrackList::SetCell(int row, int column, const QString& text) {
    rows.at(static_cast<size_t>(row)).cells.at(static_cast<size_t>(column)) = text;
}

std::string FakeTrackList::FilePath(int row) const {
    const Row& line = rows.at(static_cast<size_t>(row));
    // The folder is joined with no separator added, so it must end with one; a path set by
    // SetFilePath takes precedence.
    return line.path.empty() ? tagger::PathText::ToPath(folder + line.cells[1]) : line.path;
}

void FakeTrackList::SetFilePath(int row, const std::string& path) {
    Row& line = rows.at(static_cast<size_t>(row));
    line.path = path;
    // When the path has no '/', rfind gives npos and npos + 1 wraps to 0, so the whole path is
    // shown.
    line.cells[1] = tagger::PathText::Shown(std::string_view(path).substr(path.rfind('/') + 1));
}

void FakeTrackList::MarkModified(int row) {
    // Column 10 holding "*" is what Row::marked() checks.
    SetCell(row, 10, QStringLiteral("*"));
    tagsModified = true;
}

void FakeTrackList::SelectAllRows() {
    // Counts calls, so a test can tell how many times every row was selected.
    ++allSelections;
    for (Row& row : rows)
        row.selected = true;
}

namespace {

class RecordedProgress : public tagger::CommandProgress {
  public:
    // progressOpen is true exactly while this object lives; it holds a reference, so it must not
    // outlive the list.
    explicit RecordedProgress(FakeTrackList& list) : list_(list) { list_.progressOpen = true; }
    ~RecordedProgress() override { list_.progressOpen = false; }
    void SetLabel(const QString& label) override { list_.progressLabels << label; }
    void SetPosition(int position) override { list_.progressPositions.push_back(position); }

  private:
    FakeTrackList& list_;
};

} // namespace

std::unique_ptr<tagger::CommandProgress> FakeTrackList::StartProgress(int range) {
    progressRanges.push_back(range);
    return std::make_unique<RecordedProgress>(*this);
}

CommandTest::CommandTest(int messageAnswer) : messages_(messageAnswer) {
    EnsureApplication();
    previousFileDialogs_ =
        platform::SetFileDialogSink([this](const platform::FileDialogRequest& request) {
            fileQuestions.push_back(request);
            return fileAnswer;
        });
}

CommandTest::~CommandTest() {
    platform::SetFileDialogSink(previousFileDialogs_);
}

std::string Read(const std::string& path) {
    testsupport::Bytes bytes = testsupport::ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace commandtest
