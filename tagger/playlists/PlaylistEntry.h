#pragma once
#include <string>

namespace tagger {

// One audio file of a playlist, with the cells of its row in the file list.
struct PlaylistEntry {
    std::u16string path;  // relative to the playlist's folder, as path text (PathToWide)
    std::u16string track; // track number text
    std::u16string title;
    std::u16string artist;
    std::u16string length; // the duration text "hh:mm:ss.fff"
};

// The album fields an album data file carries.
struct AlbumInfo {
    std::u16string artist;
    std::u16string album;
    std::u16string year;
    std::u16string genre;
    // The rows have different artists: entries are named "artist - title".
    bool variousArtists = false;
};

} // namespace tagger
