/*
 * Checks RowWriter::Write, which runs a tag writer callback for one SaveJob, can record the write
 * in a journal batch and keep the file's modification time, and reports every failure in a
 * SaveOutcome instead of letting it escape. Each case gets its own config home, temporary file and
 * journal batch, so nothing carries over between cases. The callback receives the batch folder so
 * that a case can break the journal in the middle of a save. After each run, the written flag and
 * the problem text are compared, and the batch is checked where the journal is in use.
 */
#include "tagger/saving/RowWriter.h"
#include "tagger/journal/SaveJournal.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>

namespace {

using tagger::JournalBatch;
using tagger::RowWriter;
using tagger::SaveJob;
using tagger::SaveOutcome;

// Appending changes the file's size and content. The cases use it both as the tag write itself and
// as another program's edit.
void Append(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before
    // Write looks at the file.
    std::ofstream(path, std::ios::app | std::ios::binary) << bytes;
}

// Whatever goes wrong with one row becomes that row's outcome, with a reason the user can
// read; a write that happened is reported as written, with what went wrong after it.
TEST(RowWriterTest, EveryFailureOfARowIsItsOutcomeAndNeverEndsTheBatch) {
    // Each case chooses whether a journal batch is passed, whether the old modification time must
    // be kept, what the writer does, and the outcome expected.
    struct Case {
        const char* name;
        bool journal;
        bool keepFileTime;
        // The tag writer's part; `folder` is the batch's folder in the journal.
        std::function<bool(const SaveJob& job, const std::string& folder)> write;
        bool written;
        std::u16string problem;
    } cases[] = {
        {"memory runs out while writing", true, false,
         [](const SaveJob&, const std::string&) -> bool { throw std::bad_alloc(); }, false,
         u"there was not enough memory"},
        {"a digest fails", true, false,
         [](const SaveJob&, const std::string&) -> bool {
             // The message of a std::exception becomes the problem text unchanged.
             throw std::runtime_error("SHA-256 failed");
         },
         false, u"SHA-256 failed"},
        {"something that is no exception", false, false,
         [](const SaveJob&, const std::string&) -> bool { throw 7; }, false,
         u"an unexpected error occurred"},
        {"the writer refuses", true, false,
         [](const SaveJob&, const std::string&) { return false; }, false,
         u"the tag could not be written"},
        {"another program changes the file meanwhile", true, false,
         [](const SaveJob& job, const std::string&) {
             // Although the writer returns false, the expected problem names the outside change
             // rather than the refusal.
             Append(job.path, "more");
             return false;
         },
         false, u"the file was changed by another program during the write"},
        {"the journal cannot keep the result", true, false,
         [](const SaveJob& job, const std::string& folder) {
             Append(job.path, "new tag");
             // Removing the batch folder after the file has changed makes recording fail while the
             // file still counts as written.
             std::filesystem::remove_all(folder);
             return true;
         },
         true,
         u"it was written, but the journal could not record the result, so Undo Last Save "
         u"cannot put it back"},
        {"the old time cannot be given back", false, true,
         [](const SaveJob& job, const std::string&) {
             // With the file gone, the old time cannot be set again; the system's error text
             // appears in parentheses in the problem.
             std::filesystem::remove(job.path);
             return true;
         },
         true,
         u"it was written, but its old modification time could not be kept (No such file "
         u"or directory)"},
        {"all goes well", true, true,
         [](const SaveJob& job, const std::string&) {
             Append(job.path, "new tag");
             return true;
         },
         true, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh state path, so the journal starts empty.
        testsupport::ScopedConfigHome config;
        testsupport::TempDir files;
        SaveJob job;
        job.path = files.Write("a.mp3", std::string("audio"));
        const tagger::SaveJournal journal(config.statePath() + "/journal");
        std::string why;
        std::optional<JournalBatch> batch = journal.BeginBatch(why);
        ASSERT_TRUE(batch) << why;
        const std::string folder = batch->Folder();
        const SaveOutcome outcome =
            RowWriter::Write(job, c.journal ? &*batch : nullptr, c.keepFileTime,
                             [&](const SaveJob& written) { return c.write(written, folder); });
        EXPECT_EQ(c.written, outcome.written);
        EXPECT_EQ(c.problem, outcome.problem);
        // A file that was not written leaves no record that Undo Last Save would report.
        if (c.journal && !c.written) {
            // Only checked when a batch was passed: a write that did not happen must not appear as
            // an item.
            EXPECT_TRUE(batch->Items().empty());
        }
        if (c.journal && c.problem.empty()) {
            // A clean run with a journal records exactly the one file written.
            EXPECT_EQ(1u, batch->WrittenFiles());
        }
    }
}

} // namespace
