#pragma once
#include "tagger/journal/AudioDigest.h"
#include "tagger/journal/FileStamp.h"

#include <optional>
#include <string>
#include <string_view>

namespace tagger {

// One file of a saved batch as it was before the save: its path, stamp, audio digest and the
// exact bytes of its old tag (empty when it had none). Stored as a binary record that ends in
// the SHA-256 of what precedes it, so that a record cut short or damaged is never decoded.
struct JournalEntry {
    std::string path;
    FileStamp before;
    AudioDigest::Digest audio{};
    std::string tag;

    std::string Encode() const;
    static std::optional<JournalEntry> Decode(std::string_view bytes);

    // The stamp of the file right after the save, kept as a record of its own once the write
    // succeeded.
    static std::string EncodeStamp(const FileStamp& after);
    static std::optional<FileStamp> DecodeStamp(std::string_view bytes);
};

} // namespace tagger
