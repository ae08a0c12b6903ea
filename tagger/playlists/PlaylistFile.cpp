/*
 * Reads a playlist file into editable UTF-16 text and writes it back through AtomicTextFile,
 * picking UTF-8 or the ANSI code page for reading by a round-trip check.
 */
#include "tagger/playlists/PlaylistFile.h"

#include "platform/AtomicTextFile.h"
#include "platform/CodePage.h"
#include "tagger/naming/ReplaceAll.h"

namespace tagger {
namespace {

constexpr mode_t NewFileMode = 0666; // less the umask, as any new file of the user

bool IsUtf8(const std::string& bytes) {
    // Bytes count as UTF-8 when decoding them and encoding the result again gives them back
    // unchanged.
    return platform::Utf16ToUtf8(platform::Utf8ToUtf16(bytes)) == bytes;
}

} // namespace

std::optional<PlaylistFile::Content> PlaylistFile::Read(const std::string& path) {
    std::optional<std::string> bytes = platform::AtomicTextFile::Read(path);
    if (!bytes)
        return std::nullopt;
    // With no zero byte find gives npos and min keeps every byte.
    bytes->resize(std::min(bytes->size(), bytes->find('\0')));
    Content content;
    content.text = IsUtf8(*bytes) ? platform::Utf8ToUtf16(*bytes)
                                  : platform::DecodeCodePage(*bytes, platform::CP_ACP);
    // One CR LF anywhere marks the file, so on writing every line break becomes CR LF.
    content.crLf = content.text.find(u"\r\n") != std::u16string::npos;
    ReplaceAll(content.text, u"\r\n", u"\n");
    return content;
}

int PlaylistFile::Write(const std::string& path, const Content& content) {
    std::u16string text = content.text;
    if (content.crLf)
        ReplaceAll(text, u"\n", u"\r\n");
    return WriteBytes(path, platform::Utf16ToUtf8(text));
}

int PlaylistFile::WriteBytes(const std::string& path, const std::string& bytes) {
    return platform::AtomicTextFile::Replace(path, bytes, NewFileMode);
}

} // namespace tagger
