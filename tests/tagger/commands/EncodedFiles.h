#pragma once
#include <map>
#include <string>

namespace commandtest {

// MP3 files made by a real encoder (ffmpeg with LAME) and tagged by mutagen, the way users'
// files are made. Both tools are run as programs.
class EncodedFiles {
  public:
    // True when ffmpeg and python3 with mutagen are there; otherwise the reason is in why.
    static bool Available(std::string& why);
    // Writes a one-second MP3 with an ID3v2 tag of the given fields (EasyID3 names: title,
    // artist, album, tracknumber, date, genre).
    static void Make(const std::string& path, const std::map<std::string, std::string>& tags);
    // The tag as mutagen reads it, "key=value" lines sorted by key.
    static std::string Tags(const std::string& path);
    static std::string Quote(const std::string& text);
};

} // namespace commandtest
