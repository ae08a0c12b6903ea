#pragma once
#include <cstdio>
#include <string_view>

namespace viewer {

// Where console mode writes its text, with the first failed write remembered: reports cut by a
// full disk must not pass for a complete run. The stream's own buffering decides when bytes
// are written (a system call per report would cost as much as its analysis), so a failure may
// show only at a later write or at the final flush.
class ReportOutput {
  public:
    explicit ReportOutput(std::FILE* stream) : stream_(stream) {}
    // False once anything written so far failed; nothing more is written then.
    bool Write(std::string_view text);
    // Writes what is buffered. False when anything written failed.
    bool Flush();
    bool Failed() const { return error_ != 0; }
    // The errno of the first failure; 0 when none.
    int Error() const { return error_; }

  private:
    bool Check();

    std::FILE* stream_;
    int error_ = 0;
};

} // namespace viewer
