#include "tagger/journal/SaveJournal.h"

#include "platform/FileSystemSteps.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tagger {
namespace {

constexpr mode_t FolderMode = 0700;

std::string ParentOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Creates the folder and those above it, each synced into its parent. 0 or the errno.
int CreateFolders(const std::string& folder) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) == 0)
        return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
    const std::string parent = ParentOf(folder);
    if (parent != folder)
        if (const int error = CreateFolders(parent); error != 0)
            return error;
    if (::mkdir(folder.c_str(), FolderMode) != 0 && errno != EEXIST)
        return errno;
    platform::SyncFolder(parent);
    return 0;
}

// $HOME, or the user's home in the password database when it is unset: never a shared folder.
std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return home;
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

// The journal's folder and the two above it (the program's and the maker's, which the
// program makes) must be the user's own and closed to others: a record someone else can
// change or replace would let Undo Last Save write what they chose.
bool IsTrusted(const std::string& folder, std::string& why) {
    std::string path = folder;
    for (int level = 0; level < 3 && path != "/"; ++level, path = ParentOf(path)) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0) {
            why = path + ": " + std::strerror(errno);
            return false;
        }
        if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) {
            why = path + " is not a folder of the user's own";
            return false;
        }
        if (status.st_mode & S_IWOTH) {
            why = path + " is writable by others";
            return false;
        }
    }
    return true;
}

bool IsBatchName(const std::string& name) {
    return name.size() == 20 &&
           std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::string SaveJournal::FolderFor(const std::string& company, const std::string& program) {
    // Only an absolute XDG_STATE_HOME counts.
    const char* configured = std::getenv("XDG_STATE_HOME");
    std::string state;
    if (configured && configured[0] == '/')
        state = configured;
    else
        state = HomeFolder() + "/.local/state";
    return state + "/" + company + "/" + program + "/journal";
}

SaveJournal::SaveJournal(std::string folder) : folder_(std::move(folder)) {}

std::optional<JournalBatch> SaveJournal::BeginBatch(std::string& why) const {
    if (folder_.empty() || folder_.front() != '/') {
        why = "there is no home folder";
        return std::nullopt;
    }
    if (const int error = CreateFolders(folder_); error != 0) {
        why = std::strerror(error);
        return std::nullopt;
    }
    if (!IsTrusted(folder_, why))
        return std::nullopt;
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    long long nanoseconds = static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
    // A batch never sorts before an older one, even when the clock went back.
    const std::vector<JournalBatch> batches = Batches();
    if (!batches.empty()) {
        const std::string newest = batches.back().Folder().substr(folder_.size() + 1);
        nanoseconds = std::max(nanoseconds, std::atoll(newest.c_str()) + 1);
    }
    for (int attempt = 0; attempt < 100; ++attempt, ++nanoseconds) {
        char name[32];
        std::snprintf(name, sizeof name, "/%020lld", nanoseconds);
        const std::string batch = folder_ + name;
        if (::mkdir(batch.c_str(), FolderMode) == 0) {
            platform::SyncFolder(folder_);
            return JournalBatch(batch);
        }
        if (errno != EEXIST) {
            why = std::strerror(errno);
            return std::nullopt;
        }
    }
    why = std::strerror(EEXIST);
    return std::nullopt;
}

std::vector<JournalBatch> SaveJournal::Batches() const {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder_.c_str())) {
        while (const dirent* item = ::readdir(dir))
            if (IsBatchName(item->d_name))
                names.emplace_back(item->d_name);
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    std::vector<JournalBatch> batches;
    for (const std::string& name : names)
        batches.emplace_back(folder_ + "/" + name);
    return batches;
}

std::optional<JournalBatch> SaveJournal::NewestToUndo() const {
    std::vector<JournalBatch> batches = Batches();
    for (auto batch = batches.rbegin(); batch != batches.rend(); ++batch)
        if (!batch->IsUndone())
            return *batch;
    return std::nullopt;
}

// From the newest back: once a batch does not fit, it and every older one go, so that the
// batches left are the newest ones without a gap.
void SaveJournal::ResolveUnfinished() const {
    for (JournalBatch& batch : Batches())
        if (batch.ResolveUnfinished() > 0 && batch.WrittenFiles() == 0)
            batch.Remove();
}

void SaveJournal::Prune() const {
    const std::vector<JournalBatch> batches = Batches();
    size_t kept = 0;
    uint64_t bytes = 0;
    bool full = false;
    for (auto batch = batches.rbegin(); batch != batches.rend(); ++batch) {
        const uint64_t size = batch->Bytes();
        full = full ||
               (kept > 0 && (kept >= KeptBatches || size > KeptBytes - std::min(bytes, KeptBytes)));
        if (full) {
            batch->Remove();
            continue;
        }
        ++kept;
        bytes += size;
    }
}

} // namespace tagger
