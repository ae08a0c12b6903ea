#pragma once
#include "control/id3/ID3v2FrameWalker.h"
#include "control/tags/TagTextBuffers.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace control {

// One flag per tag field, in TagField order.
using TagFieldSet = std::array<bool, TagFieldCount>;

// The frames of an old tag that a new tag keeps.
struct KeptID3v2Frames {
    std::string frames;    // version 2.3 frames, in their old order
    TagFieldSet carried{}; // the fields for which they hold a frame
};

// Carries the frames of an old ID3v2 tag over into the version 2.3 tag that the tag writer
// makes, so that a tag write loses nothing but the texts it replaces.
class ID3v2FrameConverter {
  public:
    // The frames of the old tag body (the bytes behind its 10-byte header) that the new tag
    // keeps, as version 2.3 frames in their old order. Version 2.3 frames are copied byte for
    // byte; version 2.4 frames get version 2.3 headers with their data decoded from
    // unsynchronisation; version 2.2 frames get their version 2.3 ids. Text in the encodings
    // that version 2.3 lacks becomes UTF-16. Left out: the frames of the seven fields that are
    // not unchanged (the new tag writes them afresh) and those they supersede (a changed year
    // drops the recording time, TDAT, TIME and TRDA of the old one), and frames that
    // ask to be dropped when the tag changes. An unchanged year keeps a version 2.4 recording
    // time as TYER, TDAT and TIME. Nothing when a frame cannot be expressed in version 2.3, or
    // the tag's version or compression is unknown: a write must not drop what it cannot carry.
    static std::optional<KeptID3v2Frames> KeptFrames(uint8_t majorVersion, uint8_t tagFlags,
                                                     std::string_view body,
                                                     const TagFieldSet& unchanged);

    // A version 2.4 frame as a version 2.3 frame: flags moved to their version 2.3 places,
    // extra header bytes in version 2.3 order, unsynchronisation undone (also when the whole
    // tag is marked unsynchronised). Nothing when the frame cannot be expressed in version 2.3
    // (compressed without its decompressed size) or is cut short.
    static std::optional<std::string> ToVersion3(const ID3v2Frame& frame, bool tagUnsynchronised);

    // A version 2.3 frame header (plain 32-bit size) followed by the data.
    static std::string Version3Frame(std::string_view id, std::string_view data,
                                     uint8_t statusFlags, uint8_t formatFlags);

  private:
    static std::optional<std::vector<std::string>>
    Version3Frames(uint8_t majorVersion, uint8_t tagFlags, std::string_view body);
    static std::string WithVersion3Encodings(const std::string& version3Frame);
    static bool IsCommentWithDescription(std::string_view version3Frame);
};

} // namespace control
