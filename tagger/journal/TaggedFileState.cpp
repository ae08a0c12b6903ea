/*
 * Captures a file's state before a save: its stamp from stat, the exact bytes of the leading ID3v2
 * tag, and a digest of everything after the tag. OfFile opens the path without blocking, checks
 * that it is a regular file and passes Read a pread-based reader. Read uses the same reader for
 * the tag extent, the tag bytes and the digest, and fails when any read comes up short.
 */
#include "tagger/journal/TaggedFileState.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tagger {

std::optional<TaggedFileState> TaggedFileState::Read(const platform::ID3v2TagExtent::ReadAt& read,
                                                     const struct stat& status) {
    TaggedFileState state;
    state.stamp = FileStamp::FromStatus(status);
    const platform::ID3v2TagExtent extent = platform::ID3v2TagExtent::Of(read, state.stamp.size);
    // A tag that claims to be longer than the file makes the state unreadable.
    if (extent.Length() > state.stamp.size)
        return std::nullopt;
    state.tag.resize(static_cast<size_t>(extent.Length()));
    // The tag bytes are read from offset 0 up to the extent's length; a file with no tag gets an
    // empty string.
    if (read(0, state.tag.data(), state.tag.size()) != state.tag.size())
        return std::nullopt;
    const std::optional<AudioDigest::Digest> audio =
        AudioDigest::OfRange(read, extent.Length(), state.stamp.size);
    if (!audio)
        return std::nullopt;
    state.audio = *audio;
    return state;
}

std::optional<TaggedFileState> TaggedFileState::OfFile(const std::string& path, std::string& why) {
    // Without blocking: a FIFO would wait for a writer forever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    struct stat status {};
    std::optional<TaggedFileState> state;
    if (::fstat(fd, &status) != 0)
        why = std::strerror(errno);
    else if (!S_ISREG(status.st_mode))
        why = "it is no regular file";
    else {
        int readError = 0;
        state = Read(
            [fd, &readError](uint64_t offset, void* buffer, size_t count) {
                size_t done = 0;
                while (done < count) {
                    // pread takes an explicit offset, so the reader needs no shared file position
                    // between calls.
                    const ssize_t got = ::pread(fd, static_cast<char*>(buffer) + done, count - done,
                                                static_cast<off_t>(offset + done));
                    // A read interrupted by a signal is retried.
                    if (got < 0 && errno == EINTR)
                        continue;
                    if (got <= 0) {
                        // A result of 0 means end of file and leaves readError at 0. The lambda
                        // then returns the short count it got.
                        readError = got < 0 ? errno : 0;
                        break;
                    }
                    done += static_cast<size_t>(got);
                }
                return done;
            },
            status);
        if (!state)
            why = readError != 0 ? std::strerror(readError)
                                 : "its tag claims more bytes than the file holds";
    }
    ::close(fd);
    return state;
}

} // namespace tagger
