#pragma once
#include "tagger/playlists/PlaylistEntry.h"

#include <optional>
#include <string>
#include <vector>

namespace tagger {

// The three kinds of playlist and their text: UTF-8, lines ending with LF.
class PlaylistText {
  public:
    enum class Type { Pls, ExtendedM3u, AlbumData };

    // By the extension of the file name, in any letter case: "pls", "m3u" or "dat".
    static std::optional<Type> TypeOf(const std::u16string& fileName);
    // Whole seconds of a duration text read as "%02d:%02d:%02d" (components not read count 0);
    // nothing when hours, minutes and seconds are all 0.
    static std::optional<int> LengthSeconds(const std::u16string& length);

    // [playlist] with File, Title and Length per entry, NumberOfEntries and Version=2.
    static std::string Pls(const std::vector<PlaylistEntry>& entries);
    // #EXTM3U, then per entry an #EXTINF line when it has a length or a title, and its path; a
    // path that begins with "#" gets "./" in front, so that players take it for no comment.
    static std::string ExtendedM3u(const std::vector<PlaylistEntry>& entries);
    // [Album Info] with Artist, Album, Year and Genre, and per entry the key of its track number
    // with "path, name, length"; an entry without a track number is keyed by its position. Keys
    // ignore letter case, so of two entries with the same key the later one stays. What the
    // file cannot hold (a line break in a field, a track that cannot be a key) is left out;
    // each entry replaced or left out and each line left out is told in the notes.
    static std::string AlbumData(const AlbumInfo& album, const std::vector<PlaylistEntry>& entries,
                                 std::vector<std::u16string>* notes = nullptr);
    static std::string Of(Type type, const AlbumInfo& album,
                          const std::vector<PlaylistEntry>& entries,
                          std::vector<std::u16string>* notes = nullptr);
};

} // namespace tagger
