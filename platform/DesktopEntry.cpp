#include "platform/DesktopEntry.h"

#include "platform/AtomicTextFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {
namespace {

std::string FolderOf(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

bool IsRunnableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

bool IsRunnableName(const std::string& name) {
    if (name.empty())
        return false;
    if (name.find('/') != std::string::npos)
        return name[0] == '/' && IsRunnableFile(name);
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/local/bin:/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && IsRunnableFile(folder + "/" + name))
            return true;
    return false;
}

// One argument of an Exec line: quoted, with the characters that are special inside quotes
// escaped, and "%" doubled so that it is no field code.
std::string QuotedExecArgument(const std::string& argument) {
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
        if (c == '%')
            quoted += '%';
    }
    return quoted + "\"";
}

// A desktop entry's string values escape backslashes and line breaks once more.
std::string EscapedValue(const std::string& value) {
    std::string escaped;
    for (char c : value) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\n')
            escaped += "\\n";
        else if (c == '\r')
            escaped += "\\r";
        else
            escaped += c;
    }
    return escaped;
}

// The tool is optional: without it the desktop notices the entry a little later.
void RefreshDesktopDatabase(const std::string& folder) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Its warnings about other programs' entries are no concern of this program's output.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char tool[] = "update-desktop-database";
    std::string argument = folder;
    char* arguments[] = {tool, argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, tool, &actions, nullptr, arguments, environ) == 0) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}

} // namespace

std::string DesktopEntry::UserPath() const {
    // Only an absolute XDG_DATA_HOME counts.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::string folder;
    if (dataHome && dataHome[0] == '/')
        folder = dataHome;
    else if (home && home[0] == '/')
        folder = std::string(home) + "/.local/share";
    else
        return {};
    return folder + "/applications/" + fileName_;
}

std::vector<std::string> DesktopEntry::SearchPaths() const {
    std::vector<std::string> paths;
    if (std::string user = UserPath(); !user.empty())
        paths.push_back(user);
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::istringstream folders(dataDirs && dataDirs[0] ? dataDirs : "/usr/local/share:/usr/share");
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && folder[0] == '/')
            paths.push_back(folder + "/applications/" + fileName_);
    return paths;
}

std::optional<std::string> DesktopEntry::FirstFound() const {
    for (const std::string& path : SearchPaths())
        if (::access(path.c_str(), F_OK) == 0)
            return path;
    return std::nullopt;
}

std::string DesktopEntry::ExecProgram(const std::string& entryText) {
    std::istringstream lines(entryText);
    std::string line;
    bool inMainGroup = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line[0] == '[')
            inMainGroup = line == "[Desktop Entry]";
        if (!inMainGroup || line.rfind("Exec=", 0) != 0)
            continue;
        // The value's own escapes ("\\\\" for "\\"), then the quoting of the command line.
        std::string value;
        for (size_t i = 5; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '\\')
                ++i;
            value += line[i];
        }
        std::string program;
        const bool quoted = !value.empty() && value[0] == '"';
        for (size_t i = quoted ? 1 : 0; i < value.size(); ++i) {
            if (quoted ? value[i] == '"' : value[i] == ' ')
                break;
            if (quoted && value[i] == '\\' && i + 1 < value.size())
                ++i;
            else if (value[i] == '%' && i + 1 < value.size() && value[i + 1] == '%')
                ++i; // "%%" is a plain "%"
            program += value[i];
        }
        return program;
    }
    return {};
}

std::string DesktopEntry::WithProgram(const std::string& entryText,
                                      const std::string& programPath) {
    std::istringstream lines(entryText);
    std::string line, text;
    while (std::getline(lines, line)) {
        if (line.rfind("Exec=", 0) == 0) {
            // The arguments after the program stay.
            const size_t space = line.find(' ');
            line = "Exec=" + EscapedValue(QuotedExecArgument(programPath)) +
                   (space == std::string::npos ? std::string() : line.substr(space));
        } else if (line.rfind("TryExec=", 0) == 0) {
            line = "TryExec=" + EscapedValue(programPath);
        }
        text += line + "\n";
    }
    return text;
}

bool DesktopEntry::StartsWorkingProgram(const std::string& entryPath) {
    return IsRunnableName(ExecProgram(AtomicTextFile::Read(entryPath).value_or(std::string())));
}

bool DesktopEntry::WriteUserEntry(const std::string& text) const {
    const std::string path = UserPath();
    if (path.empty())
        return false;
    bool written = AtomicTextFile::Update(
        path, [&](const std::string*) { return std::optional<std::string>(text); }, 0644);
    if (written)
        RefreshDesktopDatabase(FolderOf(path));
    return written;
}

std::string DesktopEntry::InstalledPath(const std::string& programPath) const {
    // <prefix>/libexec/sonoprobe/<program> beside <prefix>/share/applications/.
    const std::string folder = programPath.substr(0, programPath.rfind('/') + 1);
    return folder + "../../share/applications/" + fileName_;
}

bool DesktopEntry::IsInstalled(const std::string& programPath) const {
    return ::access(InstalledPath(programPath).c_str(), F_OK) == 0;
}

std::string DesktopEntry::InstalledTextFor(const std::string& programPath) const {
    const std::string installed =
        AtomicTextFile::Read(InstalledPath(programPath)).value_or(std::string());
    return WithProgram(installed, programPath);
}

// A copy run from a build folder leaves the user's desktop alone. An installed copy offers
// itself only when the entry the desktop uses starts no working program: an installation whose
// entry the desktop already finds, or another working copy the user chose, stays as it is.
void DesktopEntry::OfferInstalledProgram(const std::string& programPath) const {
    if (!IsInstalled(programPath))
        return;
    std::optional<std::string> found = FirstFound();
    if (found && StartsWorkingProgram(*found))
        return;
    WriteUserEntry(InstalledTextFor(programPath));
}

} // namespace platform
