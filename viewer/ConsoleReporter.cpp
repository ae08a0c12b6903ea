#include "viewer/ConsoleReporter.h"

#include "platform/CodePage.h"
#include "platform/PathEncoding.h"
#include "platform/RegularFile.h"
#include "viewer/FileLoader.h"
#include "viewer/JsonReport.h"
#include "viewer/ShellVerbs.h"
#include "viewer/TextReport.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace viewer {
namespace {

bool HasWildcard(const std::string& text) {
    return text.find_first_of("*?") != std::string::npos;
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string CurrentFolder() {
    std::unique_ptr<char, decltype(&free)> cwd(getcwd(nullptr, 0), &free);
    return cwd ? std::string(cwd.get()) + "/" : std::string();
}

// Splits at the last "/": the folder keeps its "/", the name is the rest.
std::pair<std::string, std::string> SplitPattern(const std::string& pattern) {
    auto slash = pattern.rfind('/');
    if (slash == std::string::npos)
        return {std::string(), pattern};
    return {pattern.substr(0, slash + 1), pattern.substr(slash + 1)};
}

// A descriptor closed at the end of its scope.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

struct FolderCloser {
    void operator()(DIR* folder) const { closedir(folder); }
};

// A folder entry that is itself a folder, not a link to one.
bool IsRealFolderAt(int folderFd, const std::string& name) {
    struct stat info {};
    return ::fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(info.st_mode);
}

// An entry that is a folder or a link to one.
bool IsFolderAt(int folderFd, const std::string& name) {
    struct stat info {};
    return ::fstatat(folderFd, name.c_str(), &info, 0) == 0 && S_ISDIR(info.st_mode);
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A name that ends in one of the extensions the program is offered for, in any letter case.
bool HasAudioExtension(const std::string& name) {
    for (const char16_t* wideExtension : ShellVerbs::AssociatedExtensions) {
        const std::string extension = platform::WideToPath(wideExtension);
        if (name.size() > extension.size() &&
            std::equal(extension.begin(), extension.end(),
                       name.end() - static_cast<std::ptrdiff_t>(extension.size()),
                       [](char a, char b) { return a == LowerAscii(b); }))
            return true;
    }
    return false;
}

int OpenFolderAt(int folderFd, const std::string& name) {
    return ::openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// A walk holds a descriptor for each level of folders it is in: deep trees need more than the
// usual soft limit of 1,024.
void AllowDeepWalks() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// Console walks read ahead unless SONOPROBE_READAHEAD=0 turns it off.
unsigned ReadAheadThreads() {
    const char* setting = std::getenv("SONOPROBE_READAHEAD");
    return setting && std::string_view(setting) == "0" ? 0 : 8;
}

} // namespace

ConsoleReporter::ConsoleReporter(CSonoprobeCtrl& control, bool recursive, ReportOutput& output,
                                 ReportFormat format)
    : control_(control), recursive_(recursive), output_(output), format_(format),
      readAhead_(ReadAheadThreads(), ReadAheadDistance) {
    if (recursive_)
        AllowDeepWalks();
}

bool ConsoleReporter::MatchesWildcard(const std::string& name, const std::string& pattern) {
    if (pattern == "*.*" || pattern == "*")
        return true;
    // Iterative wildcard match with one backtrack point for the last "*".
    size_t n = 0, p = 0, starAt = std::string::npos, resumeName = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeName = n;
        } else if (starAt != std::string::npos) {
            p = starAt + 1;
            n = ++resumeName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::vector<std::string> ConsoleReporter::ListMatches(const std::string& folder,
                                                      const std::string& namePattern) {
    Descriptor folderFd(platform::OpenFolder(folder.empty() ? "." : folder));
    return folderFd.get() < 0 ? std::vector<std::string>() : MatchesIn(folderFd.get(), namePattern);
}

std::vector<std::string> ConsoleReporter::MatchesIn(int folderFd, const std::string& namePattern) {
    std::vector<std::string> names;
    if (namePattern.empty())
        return names;
    if (!HasWildcard(namePattern)) {
        struct stat info {};
        if (::fstatat(folderFd, namePattern.c_str(), &info, 0) == 0)
            names.push_back(namePattern);
        return names;
    }
    // The listing gets a descriptor of its own: closing it must leave the walk's open.
    const int listed = ::dup(folderFd);
    std::unique_ptr<DIR, FolderCloser> dir(listed >= 0 ? ::fdopendir(listed) : nullptr);
    if (!dir) {
        if (listed >= 0)
            ::close(listed);
        return names;
    }
    // A duplicate shares the position in the folder with the original: start at the top.
    ::rewinddir(dir.get());
    while (dirent* entry = readdir(dir.get())) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (MatchesWildcard(name, namePattern))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void ConsoleReporter::WriteConsoleReports(const std::u16string& widePattern) {
    if (output_.Failed())
        return;
    const std::string pattern = platform::WideToPath(widePattern);
    folderArgument_ = !pattern.empty() && !HasWildcard(pattern) && IsFolder(pattern);
    if (folderArgument_) {
        WriteFolderReports(pattern.back() == '/' ? pattern : pattern + "/");
        return;
    }
    auto [folder, name] = SplitPattern(pattern);
    Descriptor folderFd(platform::OpenFolder(folder.empty() ? "." : folder));
    if (!pattern.empty() && HasWildcard(pattern) && recursive_) {
        // The subfolders of a pattern without a folder are named from the current folder.
        const bool named = pattern.find('/') != std::string::npos;
        ReportSubfolders(folderFd.get(), named ? folder : CurrentFolder(), name);
    }
    if (!ReportMatches(folderFd.get(), folder, name) && !pattern.empty() && !HasWildcard(pattern))
        ReportMissingPath(pattern);
}

// The supported files of a folder named by a plain path, after those of its subfolders when the
// walk is recursive.
void ConsoleReporter::WriteFolderReports(const std::string& folder) {
    Descriptor folderFd(platform::OpenFolder(folder));
    if (folderFd.get() < 0) {
        ReportUnreadablePath(folder, errno);
        return;
    }
    if (recursive_)
        ReportSubfolders(folderFd.get(), folder, "*");
    ReportMatches(folderFd.get(), folder, "*");
}

// Subfolders first, depth first. The walk goes by folder descriptors, so that no path length
// limits its depth; the reports still name every file by its whole path.
void ConsoleReporter::ReportSubfolders(int folderFd, const std::string& folder,
                                       const std::string& name) {
    if (folderFd < 0)
        return;
    for (const std::string& entry : MatchesIn(folderFd, "*.*")) {
        if (output_.Failed())
            return;
        if (entry[0] == '.' || !IsRealFolderAt(folderFd, entry))
            continue;
        Descriptor subfolderFd(OpenFolderAt(folderFd, entry));
        if (subfolderFd.get() < 0)
            continue;
        const std::string subfolder = folder + entry + "/";
        ReportSubfolders(subfolderFd.get(), subfolder, name);
        ReportMatches(subfolderFd.get(), subfolder, name);
    }
}

bool ConsoleReporter::ReportMatches(int folderFd, const std::string& folder,
                                    const std::string& name) {
    if (output_.Failed())
        return true;
    const PatternSettings settings{FieldDelimiter(), LineDelimiter(), TagsCodePageSetting()};
    if (folderFd < 0)
        return false;
    std::vector<std::string> names = MatchesIn(folderFd, name);
    if (folderArgument_)
        std::erase_if(names, [folderFd](const std::string& entry) {
            return !HasAudioExtension(entry) || IsFolderAt(folderFd, entry);
        });
    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (const std::string& entry : names)
        paths.push_back(folder + entry);
    readAhead_.SetFiles(paths);
    for (size_t index = 0; index < paths.size() && !output_.Failed(); ++index) {
        readAhead_.Reached(index);
        // A folder that a wildcard matched keeps its report, but it is no failed file.
        if (!ReportFile(platform::PathToWide(paths[index]), settings) &&
            !IsFolderAt(folderFd, names[index]))
            everyReportMade_ = false;
    }
    return !paths.empty();
}

// A path without wildcards names one file; that it is missing is an error, unlike a pattern
// that happens to match nothing.
void ConsoleReporter::ReportMissingPath(const std::string& path) {
    struct stat info {};
    // It exists, but its folder could not be listed.
    ReportUnreadablePath(path, ::stat(path.c_str(), &info) == 0 ? EACCES : errno);
}

void ConsoleReporter::ReportUnreadablePath(const std::string& path, int error) {
    output_.Flush();
    std::fprintf(stderr, "Sonoprobe: %s: %s\n", path.c_str(), std::strerror(error));
    everyReportMade_ = false;
}

bool ConsoleReporter::ReportFile(const std::u16string& path, const PatternSettings& settings) {
    AudioFileFields fields;
    fields.FilePath = path;
    const bool analysed = LoadAudioFile(control_, fields, settings.tagsCodePage);
    if (format_ == ReportFormat::Text) {
        std::u16string report;
        BuildTextReport(fields, settings.fieldDelimiter, settings.lineDelimiter, report);
        output_.Write(platform::ToLocaleCharset(report) + "\n");
    } else {
        // JSON is UTF-8 whatever the locale's character set.
        const char* separator = format_ == ReportFormat::JsonLines ? ""
                                : reportsWritten_ == 0             ? "[\n"
                                                                   : ",\n";
        std::string json = separator + JsonReport::FileObject(fields);
        if (format_ == ReportFormat::JsonLines)
            json += '\n';
        output_.Write(json);
    }
    ++reportsWritten_;
    return analysed;
}

void ConsoleReporter::Finish() {
    if (format_ == ReportFormat::Json)
        output_.Write(reportsWritten_ == 0 ? "[]\n" : "\n]\n");
}

} // namespace viewer
