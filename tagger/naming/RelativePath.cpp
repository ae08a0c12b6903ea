/*
 * Computes a file's path relative to a folder by splitting both absolute paths into names,
 * counting the leading names they share, and climbing out of the rest of the folder with "../".
 */
#include "tagger/naming/RelativePath.h"

#include <vector>

namespace tagger {
namespace {

// The names between the slashes; empty names (from "//" or a trailing "/") are dropped.
std::vector<std::u16string> Names(const std::u16string& path) {
    std::vector<std::u16string> names;
    size_t start = 0;
    // The <= lets the name after the last slash be taken; "/a//b/" gives "a" and "b".
    while (start <= path.size()) {
        size_t slash = path.find(u'/', start);
        if (slash == std::u16string::npos)
            slash = path.size();
        if (slash > start)
            names.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return names;
}

} // namespace

std::u16string RelativePath(const std::u16string& folder, const std::u16string& file) {
    if (folder.empty() || file.empty() || folder.size() > MaxPlaylistPath ||
        file.size() > MaxPlaylistPath)
        return {};
    if (folder.front() != u'/' || file.front() != u'/')
        return file;
    std::vector<std::u16string> folderNames = Names(folder);
    std::vector<std::u16string> fileNames = Names(file);
    // A file path made only of slashes names no file.
    if (fileNames.empty())
        return {};
    // The file's own name never matches a folder name.
    size_t common = 0;
    // Example: folder {music, lists} and file {music, rock, a.mp3} give common 1, then one "../"
    // and "rock/a.mp3".
    while (common < folderNames.size() && common + 1 < fileNames.size() &&
           folderNames[common] == fileNames[common])
        ++common;
    std::u16string relative;
    for (size_t level = common; level < folderNames.size(); ++level)
        relative += u"../";
    for (size_t i = common; i < fileNames.size(); ++i) {
        relative += fileNames[i];
        if (i + 1 < fileNames.size())
            relative += u'/';
    }
    return relative.size() > MaxPlaylistPath ? std::u16string() : relative;
}

} // namespace tagger
