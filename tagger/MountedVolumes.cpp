/*
 * Builds the volume list from /proc/self/mountinfo. List reads the whole file and passes its text
 * to FromMountInfo. That method splits the text into lines and each line into space-separated
 * fields, then unescapes the mount point and the source. It keeps only mount points that have a
 * device source, are not system folders and pass the readiness check. The result is sorted, made
 * unique and headed by "/".
 */
#include "tagger/MountedVolumes.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace tagger {
namespace {

// mountinfo escapes blanks, tabs, newlines and backslashes in paths as three octal digits.
std::string Unescape(std::string_view field) {
    // Example: the field "/media/My\040Disk" becomes "/media/My Disk"; a backslash not followed by
    // three octal digits is copied as it is.
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() &&
            std::all_of(field.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                        field.begin() + static_cast<std::ptrdiff_t>(i) + 4,
                        [](char c) { return c >= '0' && c <= '7'; })) {
            text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                      (field[i + 3] - '0'));
            // Skips the three digits just read; the loop's ++i then moves past the last of them.
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    // Runs of spaces give no empty fields, so "a  b" yields two fields, and a trailing space ends
    // the loop because start moves past the size.
    while (start < line.size()) {
        size_t end = line.find(' ', start);
        if (end == std::string_view::npos)
            end = line.size();
        if (end > start)
            fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

// Folders of the system itself, which a file manager does not offer as volumes.
bool IsSystemFolder(const std::string& mountPoint) {
    for (std::string_view prefix : {"/proc", "/sys", "/dev", "/run", "/boot", "/snap"}) {
        // The check after the prefix keeps "/devices" or "/runner" from matching "/dev" or "/run",
        // while "/dev" itself and "/dev/shm" match.
        if (mountPoint.compare(0, prefix.size(), prefix) == 0 &&
            (mountPoint.size() == prefix.size() || mountPoint[prefix.size()] == '/'))
            return true;
    }
    return false;
}

bool IsReadableFolder(const std::string& mountPoint) {
    struct stat status {};
    return stat(mountPoint.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           access(mountPoint.c_str(), R_OK | X_OK) == 0;
}

} // namespace

std::vector<std::string> MountedVolumes::FromMountInfo(std::string_view mountInfo,
                                                       bool (*isReady)(const std::string&)) {
    std::vector<std::string> others;
    size_t start = 0;
    while (start < mountInfo.size()) {
        size_t end = mountInfo.find('\n', start);
        if (end == std::string_view::npos)
            end = mountInfo.size();
        std::vector<std::string_view> fields = Fields(mountInfo.substr(start, end - start));
        start = end + 1;
        // id parent major:minor root mount-point options [optional...] - type source options
        auto separator = std::find(fields.begin(), fields.end(), std::string_view("-"));
        // Skips lines with fewer than five fields, with no "-", or with fewer than two fields
        // after it (type and source). An empty or cut-off line therefore never indexes past the
        // end.
        if (fields.size() < 5 || separator == fields.end() || fields.end() - separator < 3)
            continue;
        std::string mountPoint = Unescape(fields[4]);
        std::string source = Unescape(*(separator + 2));
        // The root is skipped here and added once at the front. Loop devices and sources outside
        // /dev/ are left out. isReady is asked last, so the file system is touched only for the
        // remaining candidates.
        if (mountPoint == "/" || source.rfind("/dev/", 0) != 0 ||
            source.rfind("/dev/loop", 0) == 0 || IsSystemFolder(mountPoint) || !isReady(mountPoint))
            continue;
        others.push_back(mountPoint + "/");
    }
    // A folder mounted more than once appears only once after sort and unique.
    std::sort(others.begin(), others.end());
    others.erase(std::unique(others.begin(), others.end()), others.end());
    others.insert(others.begin(), "/");
    return others;
}

std::vector<std::string> MountedVolumes::List() {
    // If the file cannot be read, the text stays empty and the result is just "/".
    std::ifstream file("/proc/self/mountinfo");
    std::stringstream text;
    text << file.rdbuf();
    return FromMountInfo(text.str(), IsReadableFolder);
}

} // namespace tagger
