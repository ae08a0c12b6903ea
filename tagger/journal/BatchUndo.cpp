/*
 * Undoes a journal batch file by file. Run skips items whose record or after-stamp is damaged and
 * calls Restore for the rest. It files each path in the report by outcome, counting a FileError as
 * failed. Restore reads the file's current stamp, tag and audio digest. It rewrites the file only
 * when the stamp is the one left by the save and the audio matches the record. The recorded tag
 * and the current audio go into a temporary file, which then replaces the file.
 */
#include "tagger/journal/BatchUndo.h"

#include "platform/FileError.h"
#include "platform/FileReplacement.h"
#include "tagger/journal/TaggedFileState.h"

#include <cerrno>
#include <sys/stat.h>

namespace tagger {
namespace {

constexpr size_t CopyBlockSize = 256 * 1024;

// lstat tests the path itself, so a link that points nowhere still counts as present.
bool Exists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

} // namespace

BatchUndo::Outcome BatchUndo::Restore(const JournalEntry& entry,
                                      const std::optional<FileStamp>& after) {
    platform::FileReplacement file(entry.path);
    if (!file.OpenTarget())
        return Exists(entry.path) ? Outcome::Failed : Outcome::Missing;
    const auto read = [&file](uint64_t offset, void* buffer, size_t count) {
        return file.ReadTarget(offset, buffer, count);
    };
    const std::optional<TaggedFileState> now = TaggedFileState::Read(read, file.TargetStatus());
    if (!now)
        return Outcome::Changed;
    // Checked before the stamp, so files restored by an earlier run count as restored without
    // being written.
    if (now->audio == entry.audio && now->tag == entry.tag)
        return Outcome::Restored; // already as it was
    // Without an after-stamp there is no proof the file is what the save left, so it is left
    // alone.
    if (!after || now->stamp != *after || now->audio != entry.audio)
        return Outcome::Changed;
    if (!file.CreateTemporary())
        return Outcome::Failed;
    file.Write(entry.tag);
    std::string block(CopyBlockSize, '\0');
    // The audio begins after the tag the file has now, not after the recorded one.
    const uint64_t audioStart = now->tag.size();
    for (uint64_t position = audioStart; position < file.TargetLength();) {
        const size_t got = file.ReadTarget(position, block.data(), block.size());
        if (got == 0)
            break;
        file.Write(std::string_view(block.data(), got));
        position += got;
    }
    // For a recorded tag of 4096 bytes and a 10000-byte file whose current tag is 2048 bytes, 7952
    // audio bytes follow, so 12048 must be written; a short copy fails before any replacement.
    if (file.WrittenLength() != entry.tag.size() + (file.TargetLength() - audioStart))
        return Outcome::Failed;
    file.Finish();
    if (!file.Replace())
        return Outcome::Failed;
    // Done after the replacement, which would otherwise give the file a new time.
    entry.before.RestoreModificationTime(entry.path);
    return Outcome::Restored;
}

BatchUndo::Report BatchUndo::Run(const JournalBatch& batch) {
    Report report;
    for (const JournalBatch::Item& item : batch.Items()) {
        if (!item.entry || item.afterDamaged) {
            // Damaged items are named by their journal file, since their record cannot give a
            // path.
            report.damaged.push_back(batch.Folder() + "/" + item.name);
            continue;
        }
        Outcome outcome = Outcome::Failed;
        try {
            outcome = Restore(*item.entry, item.after);
        } catch (const platform::FileError&) {
            // The replacement removed its temporary file; the file is as it was.
        }
        std::vector<std::string>& list = outcome == Outcome::Restored  ? report.restored
                                         : outcome == Outcome::Changed ? report.changed
                                         : outcome == Outcome::Missing ? report.missing
                                                                       : report.failed;
        list.push_back(item.entry->path);
    }
    // One failure leaves the batch unmarked, so a later try runs it again and passes over files
    // already restored.
    if (report.failed.empty())
        batch.MarkUndone();
    return report;
}

} // namespace tagger
