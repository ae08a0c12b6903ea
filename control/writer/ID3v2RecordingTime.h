#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace control {

// The recording time of version 2.4 (TDRC, "yyyy-MM-ddTHH:mm:ss" or a leading part of it) in
// the frames that version 2.3 has for it: TYER "yyyy", TDAT "ddMM" and TIME "HHmm".
class ID3v2RecordingTime {
  public:
    // The version 2.3 frames for the first time stamp of the TDRC frame data, leaving out the
    // frames that the tag already has. Nothing when the text does not begin with a 4-digit
    // year.
    static std::optional<std::string> Version3Frames(std::string_view data, bool haveYear,
                                                     bool haveDate, bool haveTime);
};

} // namespace control
