#pragma once
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace viewer {

// While console mode reports one file, a few threads read the blocks that the analysis of the
// next files will read first (the head and the end block, as InputFile reads them), so that
// the kernel has several reads in flight on a cold disk instead of one at a time. Only the
// page cache changes: each thread reads through a descriptor of its own without any lock, so
// the analysis, its results and their order stay exactly as they are. Threads start only once
// a file's first block was found missing from the page cache; a warm walk pays nothing.
class ReadAhead {
  public:
    // Threads, and how many files beyond the one reported now they may read.
    ReadAhead(unsigned threads, size_t distance);
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The files the walk reports next, in order; what was left of the last list is dropped.
    void SetFiles(std::vector<std::string> paths);
    // The walk reports the file at this index of the list now.
    void Reached(size_t index);

  private:
    void Work();
    static void ReadEnds(const std::string& path);

    const unsigned threadCount_;
    const size_t distance_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::string> paths_;
    size_t next_ = 0;  // the next file to read
    size_t limit_ = 0; // files before this one may be read
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace viewer
