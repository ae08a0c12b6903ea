/*
 * Renders a list of playlist entries as the text of a PLS, extended M3U or album data file, picks
 * the kind by extension and reads durations into seconds. Paths go out through WideToPath and
 * other text through UTF-8, each forced onto one line. The album data file is built in an IniFile,
 * and what it refuses becomes notes for the user.
 */
#include "tagger/playlists/PlaylistText.h"

#include "platform/CodePage.h"
#include "platform/IniFile.h"
#include "platform/PathEncoding.h"

#include <cstdio>

namespace tagger {
namespace {

// A playlist line holds no line break: one in a title or path becomes a space.
std::string OneLine(std::string line) {
    for (char& c : line)
        if (c == '\r' || c == '\n')
            c = ' ';
    return line;
}

std::string Line(const std::u16string& text) {
    return OneLine(platform::Utf16ToUtf8(text));
}

// A path goes in as the bytes of the file's name, whatever they are, so that players open it.
std::string PathLine(const std::u16string& path) {
    return OneLine(platform::WideToPath(path));
}

// Only A to Z are folded, which is enough for the ASCII extensions and keys compared here.
std::u16string LowerAscii(std::u16string text) {
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return text;
}

std::u16string Trimmed(const std::u16string& text) {
    const size_t first = text.find_first_not_of(u" \t");
    if (first == std::u16string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(u" \t") - first + 1);
}

std::u16string Number(int value) {
    std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

} // namespace

std::optional<PlaylistText::Type> PlaylistText::TypeOf(const std::u16string& fileName) {
    size_t dot = fileName.rfind(u'.');
    size_t slash = fileName.rfind(u'/');
    // A dot before the last slash belongs to a folder name, so "/a.b/list" has no type; "list."
    // gives an empty extension and no type either.
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash))
        return std::nullopt;
    std::u16string extension = LowerAscii(fileName.substr(dot + 1));
    if (extension == u"pls")
        return Type::Pls;
    if (extension == u"m3u")
        return Type::ExtendedM3u;
    if (extension == u"dat")
        return Type::AlbumData;
    return std::nullopt;
}

std::optional<int> PlaylistText::LengthSeconds(const std::u16string& length) {
    int hours = 0, minutes = 0, seconds = 0;
    // Each field reads at most two digits: "00:03:25.500" gives 0, 3, 25 and so 205 seconds;
    // "1:02:03" gives 3723.
    std::sscanf(platform::Utf16ToUtf8(length).c_str(), "%02d:%02d:%02d", &hours, &minutes,
                &seconds);
    // Text that does not read as numbers leaves zeros, and a zero length counts as no length.
    if (hours == 0 && minutes == 0 && seconds == 0)
        return std::nullopt;
    return hours * 3600 + minutes * 60 + seconds;
}

std::string PlaylistText::Pls(const std::vector<PlaylistEntry>& entries) {
    std::string text = "[playlist]\n";
    int number = 0;
    for (const PlaylistEntry& entry : entries) {
        // Keys count from 1, so NumberOfEntries ends equal to the number of entries.
        std::string key = std::to_string(++number);
        text += "File" + key + "=" + PathLine(entry.path) + "\n";
        if (!entry.title.empty())
            text += "Title" + key + "=" + Line(entry.title) + "\n";
        if (std::optional<int> seconds = LengthSeconds(entry.length))
            text += "Length" + key + "=" + std::to_string(*seconds) + "\n";
    }
    text += "NumberOfEntries=" + std::to_string(number) + "\nVersion=2\n";
    return text;
}

std::string PlaylistText::ExtendedM3u(const std::vector<PlaylistEntry>& entries) {
    std::string text = "#EXTM3U\n";
    for (const PlaylistEntry& entry : entries) {
        std::optional<int> seconds = LengthSeconds(entry.length);
        // With a title but no length the line is "#EXTINF:0,title"; with neither, only the path is
        // written.
        if (seconds || !entry.title.empty())
            text +=
                "#EXTINF:" + std::to_string(seconds.value_or(0)) + "," + Line(entry.title) + "\n";
        const std::string path = PathLine(entry.path);
        text += (path.starts_with('#') ? "./" + path : path) + "\n";
    }
    return text;
}

std::string PlaylistText::AlbumData(const AlbumInfo& album,
                                    const std::vector<PlaylistEntry>& entries,
                                    std::vector<std::u16string>* notes) {
    constexpr char16_t Section[] = u"Album Info";
    auto note = [notes](const std::u16string& text) {
        if (notes)
            notes->push_back(text);
    };
    // Starts from an empty ini file; every key goes into the one Album Info section.
    platform::IniFile file = platform::IniFile::Parse("");
    const std::pair<const char16_t*, const std::u16string*> fields[] = {
        {u"Artist", &album.artist},
        {u"Album", &album.album},
        {u"Year", &album.year},
        {u"Genre", &album.genre},
    };
    for (const auto& [key, value] : fields) {
        // Artist and Album are written even when empty; Year and Genre only when set.
        const bool always =
            std::u16string_view(key) == u"Artist" || std::u16string_view(key) == u"Album";
        if ((always || !value->empty()) && !file.Set(Section, key, *value))
            note(u"the " + std::u16string(key) +
                 u" line was left out: its text holds a line break");
    }
    // The key and the shown path of each entry written so far.
    std::vector<std::pair<std::u16string, std::u16string>> written;
    int position = 0;
    for (const PlaylistEntry& entry : entries) {
        ++position;
        std::u16string name =
            album.variousArtists ? entry.artist + u" - " + entry.title : entry.title;
        std::u16string value = entry.path + u", " + name + u", " + entry.length;
        // Breaks in path, name or length become spaces, so the entry is not refused for a line
        // break the way a field line is.
        for (char16_t& c : value)
            if (c == u'\r' || c == u'\n')
                c = u' ';
        // The position counts every entry, those left out included: the third entry without a
        // track gets key "3".
        const std::u16string key = entry.track.empty() ? Number(position) : entry.track;
        const std::u16string shown = platform::PathForDisplay(entry.path);
        if (!file.Set(Section, key, value)) {
            note(shown + u": its track \"" + key +
                 u"\" cannot be a key of the file, so it has no "
                 u"entry");
            continue;
        }
        // The key as compared for sameness, trimmed of spaces and tabs and lowered, so "A1" and "
        // a1" collide.
        const std::u16string sameKey = LowerAscii(Trimmed(key));
        for (auto& [earlierKey, earlierPath] : written)
            if (earlierKey == sameKey && !earlierPath.empty()) {
                note(earlierPath + u": its entry was replaced by the one of " + shown +
                     u", which has the same track \"" + key + u"\"");
                // Cleared so each replaced entry is noted once: with three entries keyed "1", the
                // first is noted when the second comes and the second when the third comes.
                earlierPath.clear();
            }
        written.emplace_back(sameKey, shown);
    }
    return file.ToText();
}

std::string PlaylistText::Of(Type type, const AlbumInfo& album,
                             const std::vector<PlaylistEntry>& entries,
                             std::vector<std::u16string>* notes) {
    switch (type) {
    case Type::Pls:
        return Pls(entries);
    case Type::ExtendedM3u:
        return ExtendedM3u(entries);
    case Type::AlbumData:
        return AlbumData(album, entries, notes);
    }
    // Reached only for a value outside the enum.
    return {};
}

} // namespace tagger
