#include "tagger/TaggerDesktopEntry.h"

#include "platform/AtomicTextFile.h"

#include <cstdlib>
#include <optional>

namespace tagger {
namespace {

// An Exec argument in double quotes, with the characters the specification reserves escaped,
// then the backslashes of the string value doubled once more.
std::string ExecArgument(const std::string& path) {
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
        if (c == '%')
            quoted += '%';
    }
    quoted += '"';
    std::string escaped;
    for (char c : quoted) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\n')
            escaped += "\\n";
        else
            escaped += c;
    }
    return escaped;
}

} // namespace

TaggerDesktopEntry::TaggerDesktopEntry(std::string programPath)
    : programPath_(std::move(programPath)) {}

std::string TaggerDesktopEntry::Path() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (dataHome && dataHome[0] == '/')
        return std::string(dataHome) + "/applications/" + FileName;
    if (home && home[0] == '/')
        return std::string(home) + "/.local/share/applications/" + FileName;
    return {};
}

std::string TaggerDesktopEntry::Text() const {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Trackwright\n"
           "Comment=Edit the tags of the MP3 files of a folder\n"
           "Exec=" +
           ExecArgument(programPath_) +
           " %f\n"
           "Terminal=false\n"
           "Categories=AudioVideo;Audio;\n"
           "MimeType=inode/directory;\n";
}

void TaggerDesktopEntry::Update() const {
    const std::string path = Path();
    const std::string text = Text();
    if (path.empty() || platform::AtomicTextFile::Read(path) == text)
        return;
    platform::AtomicTextFile::Update(
        path, [&](const std::string*) { return std::optional<std::string>(text); }, 0644);
}

} // namespace tagger
