/*
 * Keeps one save's records in its own folder as numbered files. Record writes an entry before a
 * file is written. Complete adds a matching stamp file once the write succeeded, and Discard drops
 * the entry of a file that was not written. Close removes the folder when this object completed
 * nothing. Items pairs each entry with its stamp file by number, and ResolveUnfinished uses those
 * pairs to settle entries that have no stamp file. Names underlies every listing, size total and
 * removal.
 */
#include "tagger/journal/JournalBatch.h"

#include "platform/AtomicTextFile.h"
#include "platform/FileReplacement.h"
#include "tagger/journal/TaggedFileState.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tagger {
namespace {

constexpr char EntrySuffix[] = ".entry";
constexpr char AfterSuffix[] = ".after";
constexpr char UndoneMark[] = "undone";
constexpr mode_t RecordMode = 0600;

// The text must be strictly longer than the suffix, so a name that is only ".entry" is not taken
// as an entry.
bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() > suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::optional<std::string> ReadRecord(const std::string& path) {
    return platform::AtomicTextFile::Read(path);
}

} // namespace

JournalBatch::JournalBatch(std::string folder) : folder_(std::move(folder)) {}

int64_t JournalBatch::SavedAt() const {
    // When there is no slash, npos + 1 wraps to 0 and the whole folder string is used as the name.
    const std::string name = folder_.substr(folder_.rfind('/') + 1);
    // The name is the time in nanoseconds; a name of any other form gives 0.
    int64_t nanoseconds = 0;
    for (char c : name.substr(0, name.find('-'))) {
        // The test stops before the multiply-and-add could pass INT64_MAX, since adding a digit of
        // at most 9 to a value at most INT64_MAX / 10 - 9 times 10 stays in range.
        if (c < '0' || c > '9' || nanoseconds > INT64_MAX / 10 - 9)
            return 0;
        nanoseconds = nanoseconds * 10 + (c - '0');
    }
    // Truncates to whole seconds. For example, "00000000012500000000" gives 12500000000 ns, which
    // becomes 12 s.
    return nanoseconds / 1'000'000'000;
}

std::string JournalBatch::PathOf(int number, const char* suffix) const {
    char name[32];
    // Six-digit zero padding keeps names in number order when sorted; for example, 7 becomes
    // "/000007".
    std::snprintf(name, sizeof name, "/%06d", number);
    return folder_ + name + suffix;
}

std::optional<int> JournalBatch::Record(const std::string& path, std::string& why) {
    const std::optional<TaggedFileState> state = TaggedFileState::OfFile(path, why);
    if (!state)
        return std::nullopt;
    const JournalEntry entry{path, state->stamp, state->audio, state->tag};
    // The number is taken even when the write below fails, so this object never hands out the same
    // number twice.
    const int number = next_++;
    const int error =
        platform::AtomicTextFile::Replace(PathOf(number, EntrySuffix), entry.Encode(), RecordMode);
    if (error != 0) {
        why = std::string("the journal cannot keep it: ") + std::strerror(error);
        return std::nullopt;
    }
    return number;
}

bool JournalBatch::Complete(int number, const FileStamp& after) {
    if (platform::AtomicTextFile::Replace(PathOf(number, AfterSuffix),
                                          JournalEntry::EncodeStamp(after), RecordMode) != 0)
        return false;
    // Close checks this count to decide whether the folder goes.
    ++completed_;
    return true;
}

void JournalBatch::Discard(int number) {
    ::unlink(PathOf(number, EntrySuffix).c_str());
}

void JournalBatch::Close() {
    if (completed_ == 0)
        Remove();
}

std::vector<std::string> JournalBatch::Names() const {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder_.c_str());
    if (!dir)
        return names;
    while (const dirent* item = ::readdir(dir)) {
        const std::string name = item->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    // Sorting puts the zero-padded names in number order for every caller.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<JournalBatch::Item> JournalBatch::Items() const {
    std::vector<Item> items;
    for (const std::string& name : Names()) {
        if (!EndsWith(name, EntrySuffix))
            continue;
        Item item;
        item.name = name;
        // When the record cannot be read, entry stays empty.
        if (const std::optional<std::string> record = ReadRecord(folder_ + "/" + name))
            item.entry = JournalEntry::Decode(*record);
        const std::string afterName =
            name.substr(0, name.size() - std::strlen(EntrySuffix)) + AfterSuffix;
        if (const std::optional<std::string> record = ReadRecord(folder_ + "/" + afterName)) {
            item.after = JournalEntry::DecodeStamp(*record);
            // A stamp file that exists but does not decode is marked damaged. An absent file
            // leaves both after and afterDamaged unset.
            item.afterDamaged = !item.after;
        }
        items.push_back(std::move(item));
    }
    return items;
}

size_t JournalBatch::ResolveUnfinished() {
    size_t settled = 0;
    for (const Item& item : Items()) {
        // Only a decoded entry with no stamp file at all counts as unfinished.
        if (!item.entry || item.after || item.afterDamaged)
            continue;
        const std::string& path = item.entry->path;
        const size_t slash = path.rfind('/');
        platform::FileReplacement::RemoveAbandonedTemporaryFiles(
            slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash));
        const std::string stem =
            folder_ + "/" + item.name.substr(0, item.name.size() - std::strlen(EntrySuffix));
        const std::optional<FileStamp> now = FileStamp::Of(path);
        // A file whose stamp now differs from the recorded one was written, so its current stamp
        // is kept as the after stamp. A file that is unchanged or cannot be reached loses its
        // entry.
        if (now && *now != item.entry->before) {
            if (platform::AtomicTextFile::Replace(stem + AfterSuffix,
                                                  JournalEntry::EncodeStamp(*now), RecordMode) != 0)
                continue;
        } else {
            ::unlink((stem + EntrySuffix).c_str());
        }
        // When the stamp could not be stored, the code skips this line, so that entry stays
        // unfinished and is not counted.
        ++settled;
    }
    return settled;
}

size_t JournalBatch::WrittenFiles() const {
    const std::vector<std::string> names = Names();
    return static_cast<size_t>(std::count_if(
        names.begin(), names.end(), [](const std::string& n) { return EndsWith(n, AfterSuffix); }));
}

bool JournalBatch::IsUndone() const {
    struct stat status {};
    // Only the mark file's existence matters; its content is empty.
    return ::stat((folder_ + "/" + UndoneMark).c_str(), &status) == 0;
}

bool JournalBatch::MarkUndone() const {
    return platform::AtomicTextFile::Replace(folder_ + "/" + UndoneMark, "", RecordMode) == 0;
}

uint64_t JournalBatch::Bytes() const {
    uint64_t total = 0;
    for (const std::string& name : Names()) {
        struct stat status {};
        // lstat counts a symbolic link's own size, not its target's.
        if (::lstat((folder_ + "/" + name).c_str(), &status) == 0)
            total += static_cast<uint64_t>(status.st_size);
    }
    return total;
}

void JournalBatch::Remove() const {
    // Every name is unlinked before the folder, because rmdir only removes an empty folder.
    for (const std::string& name : Names())
        ::unlink((folder_ + "/" + name).c_str());
    ::rmdir(folder_.c_str());
}

} // namespace tagger
