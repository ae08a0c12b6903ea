#pragma once
#include "control/id3/ID3v2FrameWalker.h"

#include <optional>
#include <string>
#include <string_view>

namespace control {

// Turns the frames of a version 2.2 tag (three-character ids, no flags) into version 2.3
// frames: each id becomes its four-character successor and a picture (PIC, which names its
// image format in three letters) becomes APIC with a MIME type.
class ID3v2Version2Converter {
  public:
    // Nothing when the frame has no version 2.3 successor (encrypted meta frames, links to
    // frames, unknown ids) or is too short for its layout.
    static std::optional<std::string> ToVersion3(const ID3v2Frame& frame);

  private:
    static std::optional<std::string_view> SuccessorId(std::string_view id);
    static std::optional<std::string> PictureData(std::string_view data);
};

} // namespace control
