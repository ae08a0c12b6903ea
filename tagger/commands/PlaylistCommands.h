#pragma once
#include "platform/Profile.h"
#include "tagger/commands/TrackList.h"

#include <optional>
#include <string>

namespace tagger {

// Create Playlist writes the selected rows into a PLS, extended M3U or album data file chosen
// by the name's extension, with paths relative to the playlist's folder; Show Playlist opens a
// playlist as text to read and edit. Playlists are UTF-8 with LF line ends and are replaced in
// one step, so a failure never leaves half a file.
class PlaylistCommands {
  public:
    static constexpr char16_t SaveFilter[] =
        u"Playlist (*.pls)|*.pls|Playlist (*.m3u)|*.m3u|Album.dat file|Album.dat|All Files|*.*||";
    static constexpr char16_t OpenFilter[] =
        u"Playlist files|*.pls;*.m3u;Album.dat|All Files|*.*||";

    PlaylistCommands(TrackList& list, platform::Profile& settings)
        : list_(list), settings_(settings) {}

    void CreatePlaylist();
    void ShowPlaylist();

  private:
    std::optional<std::u16string> AskPlaylistPath();
    std::vector<PlaylistEntry> Entries(const QString& playlistPath, CommandProgress& progress,
                                       bool albumData);

    TrackList& list_;
    platform::Profile& settings_;
};

} // namespace tagger
