#pragma once
#include "control/id3/ID3v2TagExtent.h"
#include "tagger/journal/AudioDigest.h"
#include "tagger/journal/FileStamp.h"

#include <optional>
#include <string>
#include <sys/stat.h>

namespace tagger {

// A file as a save changes it: its stamp, the bytes of the ID3v2 tag at its start exactly
// (none when it has none) and the digest of everything behind the tag, which a save keeps.
struct TaggedFileState {
    FileStamp stamp;
    std::string tag;
    AudioDigest::Digest audio{};

    // Reads the state of an open file with the given status. Nothing when the file cannot be
    // read whole or its tag claims more bytes than it holds.
    static std::optional<TaggedFileState> Read(const platform::ID3v2TagExtent::ReadAt& read,
                                               const struct stat& status);
    // The same for a regular file named by its path; the reason when it fails.
    static std::optional<TaggedFileState> OfFile(const std::string& path, std::string& why);
};

} // namespace tagger
