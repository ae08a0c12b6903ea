/*
 * Warms the page cache for the files about to be reported, using worker threads. SetFiles installs
 * the list, and Reached moves a window of at most distance files past the reported index and
 * starts the threads lazily. Work takes paths from that window under the mutex. The destructor
 * raises stopping_ and joins each started thread.
 */
#include "viewer/ReadAhead.h"

#include "platform/InputFile.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace viewer {
namespace {

// What InputFile reads first at either end of a file.
constexpr size_t EndBlock = 4096;

} // namespace

ReadAhead::ReadAhead(unsigned threads, size_t distance)
    : threadCount_(threads), distance_(distance) {}

ReadAhead::~ReadAhead() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

void ReadAhead::SetFiles(std::vector<std::string> paths) {
    if (threadCount_ == 0)
        return;
    std::lock_guard lock(mutex_);
    paths_ = std::move(paths);
    next_ = limit_ = 0;
}

void ReadAhead::Reached(size_t index) {
    if (threadCount_ == 0 || !platform::InputFile::UncachedReadSeen())
        return;
    {
        std::lock_guard lock(mutex_);
        // Files already handed out are not repeated: at index 4 with distance 3, next_ becomes at
        // least 5 and limit_ 8, so files 5, 6 and 7 may be read.
        next_ = std::max(next_, index + 1);
        limit_ = std::min(paths_.size(), index + 1 + distance_);
        if (next_ >= limit_)
            return;
        while (threads_.size() < threadCount_)
            threads_.emplace_back([this] { Work(); });
    }
    wake_.notify_all();
}

void ReadAhead::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || next_ < limit_; });
        if (stopping_)
            return;
        // The path is copied before unlocking, because SetFiles may replace paths_ while the file
        // is read.
        const std::string path = paths_[next_++];
        lock.unlock();
        ReadEnds(path);
        lock.lock();
    }
}

// A read that waits for the disk, not a mere hint: each thread keeps one request in flight.
void ReadAhead::ReadEnds(const std::string& path) {
    struct stat info {};
    const int fd = platform::OpenRegularFile(path, O_RDONLY, &info);
    if (fd < 0)
        return;
    char block[EndBlock];
    const auto size = static_cast<uint64_t>(info.st_size);
    static_cast<void>(::pread(fd, block, sizeof block, 0));
    if (size > EndBlock)
        static_cast<void>(::pread(fd, block, sizeof block, static_cast<off_t>(size - EndBlock)));
    ::close(fd);
}

} // namespace viewer
