#pragma once
#include "control/interface/AnalysisRecord.h"
#include "control/tags/TagTextBuffers.h"
#include "control/writer/ID3v2FrameConverter.h"
#include "control/writer/ID3v2TagBuilder.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class InputFile;
}

namespace control {

// The seven fields of the ID3v2 tag that starts the file, as the analysis shows them.
AnalysisRecord ShownTagFields(platform::InputFile& file, uint32_t codePage);

// What a tag write must find in its finished temporary file before that replaces the user's
// file, read back through the component's own reader:
// - the new tag byte for byte: the frames of the fields as the reader shows the texts given,
//   and every frame kept from the old tag identical to its converted form;
// - behind the tag, the audio bytes of the old file (a digest taken while they were copied, so
//   the old file is read once);
// - the MPEG audio where the new tag ends, with the header it had behind the old one.
class ID3v2WriteProof {
  public:
    // tag: the new tag as made; keptFramesAt: where the frames kept from the old tag begin in
    // it; writtenFrames: the frames written afresh for the fields, which the reader must show
    // as it shows each of them alone; codePage: the one the reader decodes 8-bit text with.
    ID3v2WriteProof(std::string tag, size_t keptFramesAt,
                    const std::vector<ID3v2FieldFrame>& writtenFrames, uint32_t codePage);

    // The audio as it is copied, in order.
    void AddAudio(std::string_view bytes);
    // Where the old file's MPEG audio begins, counted from the end of its tag, and its header.
    void ExpectMpegAudio(uint64_t afterTag, uint32_t header);

    // Nothing when the written file holds what it must; otherwise what differs, as a text for
    // the user.
    std::optional<std::u16string> Check(platform::InputFile& written,
                                        const std::u16string& fileName) const;

    // A 64-bit digest of bytes (FNV-1a), continued from the given one.
    static uint64_t Digest(std::string_view bytes, uint64_t digest = InitialDigest);
    static constexpr uint64_t InitialDigest = 0xCBF29CE484222325ull;

  private:
    std::optional<std::u16string> CheckFields(platform::InputFile& written) const;
    std::optional<std::u16string> CheckTagBytes(platform::InputFile& written) const;
    std::optional<std::u16string> CheckAudio(platform::InputFile& written) const;
    std::optional<std::u16string> CheckMpegAudio(platform::InputFile& written,
                                                 const std::u16string& fileName) const;

    std::string tag_;
    size_t keptFramesAt_;
    uint32_t codePage_;
    // The fields written afresh as the reader must show them; the others keep their old frames,
    // which the tag's bytes prove.
    std::array<std::optional<std::u16string>, TagFieldCount> shown_;
    uint64_t audioDigest_ = InitialDigest;
    uint64_t audioLength_ = 0;
    std::optional<uint64_t> mpegAfterTag_;
    uint32_t mpegHeader_ = 0;
};

} // namespace control
