/*
 * Lists a folder's ".mp3" entries by reading the directory directly, after first removing
 * temporary copies left by killed saves. Entries are filtered by name first, and only names that
 * pass are checked for being folders.
 */
#include "tagger/FolderListing.h"

#include "platform/FileReplacement.h"

#include <algorithm>
#include <strings.h>

#include <dirent.h>
#include <sys/stat.h>

namespace tagger {
namespace {

bool HasMp3Extension(const std::string& name) {
    // Requires more than four characters, so a name that is just ".mp3" is left out; case is
    // ignored, so "A.MP3" counts.
    return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".mp3") == 0;
}

} // namespace

std::vector<std::string> FolderListing::Mp3Files(const std::string& folder) {
    std::vector<std::string> names;
    // Names are appended to base as they stand, so a non-empty folder must already end in a
    // separator.
    const std::string base = folder.empty() ? std::string("./") : folder;
    // Copies that killed saves left (hidden, as large as the files) go before anyone sees the
    // folder; those of saves still running stay.
    platform::FileReplacement::RemoveAbandonedTemporaryFiles(base);
    DIR* directory = opendir(base.c_str());
    if (!directory)
        return names;
    while (const dirent* entry = readdir(directory)) {
        std::string name = entry->d_name;
        if (!HasMp3Extension(name))
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        // The entry type may be unknown, and for a link its target decides; stat follows links,
        // and an entry stat cannot read is kept as a file.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat status {};
            isFolder = stat((base + name).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
        }
        if (!isFolder)
            names.push_back(std::move(name));
    }
    closedir(directory);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int order = strcasecmp(a.c_str(), b.c_str());
        // Names equal without case, such as "a.mp3" and "A.mp3", fall back to byte order so their
        // order is fixed.
        return order != 0 ? order < 0 : a < b;
    });
    return names;
}

} // namespace tagger
