/*
 * Writes one row's tag inside a journal batch. Write runs WriteSteps under a catch-all and turns
 * any exception into the row's problem; WriteSteps records the file, takes its stamp and calls the
 * tag writer, and AfterWrite gives back the old modification time and completes the journal entry.
 * Progress carries the outcome, the entry and the earlier stamp across these steps, so Write can
 * discard an entry whose write never happened.
 */
#include "tagger/saving/RowWriter.h"

#include "platform/CodePage.h"
#include "tagger/journal/FileStamp.h"

#include <cstring>
#include <new>
#include <optional>

namespace tagger {
namespace {

std::u16string Text(const std::string& utf8) {
    return platform::Utf8ToUtf16(utf8);
}

std::u16string ErrorText(int error) {
    return Text(std::strerror(error));
}

// Several problems of one row join with "; " into one text.
void AddProblem(SaveOutcome& outcome, const std::u16string& problem) {
    if (!outcome.problem.empty())
        outcome.problem += u"; ";
    outcome.problem += problem;
}

} // namespace

struct RowWriter::Progress {
    SaveOutcome outcome;
    // The batch's entry for this file; set only once Record succeeded.
    std::optional<int> entry;
    // The stamp just before the write; empty when it could not be taken.
    std::optional<FileStamp> before;
};

SaveOutcome RowWriter::Write(const SaveJob& job, JournalBatch* batch, bool keepFileTime,
                             const TagWrite& write) {
    Progress progress;
    try {
        WriteSteps(job, batch, keepFileTime, write, progress);
    } catch (const std::bad_alloc&) {
        AddProblem(progress.outcome, u"there was not enough memory");
    } catch (const std::exception& error) {
        AddProblem(progress.outcome, Text(error.what()));
    } catch (...) {
        AddProblem(progress.outcome, u"an unexpected error occurred");
    }
    // A record of a write that did not happen would make Undo Last Save report the file.
    if (!progress.outcome.written && progress.entry && batch)
        batch->Discard(*progress.entry);
    return std::move(progress.outcome);
}

void RowWriter::WriteSteps(const SaveJob& job, JournalBatch* batch, bool keepFileTime,
                           const TagWrite& write, Progress& progress) {
    if (batch) {
        std::string why;
        // Recorded before the file is touched: a file that cannot be recorded is not written, so
        // no change escapes Undo Last Save.
        progress.entry = batch->Record(job.path, why);
        if (!progress.entry) {
            AddProblem(progress.outcome,
                       u"it could not be recorded for Undo Last Save (" + Text(why) + u")");
            return;
        }
    }
    // Taken after recording and before writing, both to detect another program's change on failure
    // and to give back the old time afterwards.
    progress.before = FileStamp::Of(job.path);
    if (!write(job)) {
        // The writer leaves the file as it was when it fails: a file that is not as it was
        // before the call was changed by someone else meanwhile.
        const std::optional<FileStamp> now = FileStamp::Of(job.path);
        AddProblem(progress.outcome,
                   progress.before && now && *now != *progress.before
                       ? u"the file was changed by another program during the write"
                       : u"the tag could not be written");
        return;
    }
    progress.outcome.written = true;
    AfterWrite(job, batch, keepFileTime, progress);
}

void RowWriter::AfterWrite(const SaveJob& job, JournalBatch* batch, bool keepFileTime,
                           Progress& progress) {
    // Without an earlier stamp there is no time to give back, and that is not reported.
    if (keepFileTime && progress.before)
        if (const int error = progress.before->RestoreModificationTime(job.path))
            AddProblem(progress.outcome,
                       u"it was written, but its old modification time could not be kept (" +
                           ErrorText(error) + u")");
    // An empty entry here means there was no batch, since a failed Record returns before the
    // write.
    if (!progress.entry)
        return;
    // Taken after the time is given back, so the journal gets the file as this call leaves it.
    const std::optional<FileStamp> after = FileStamp::Of(job.path);
    // A stamp that cannot be taken counts as a failed completion.
    if (!after || !batch->Complete(*progress.entry, *after))
        AddProblem(progress.outcome, u"it was written, but the journal could not record the "
                                     u"result, so Undo Last Save cannot put it back");
}

} // namespace tagger
