#include "viewer/ReportOutput.h"

#include <cerrno>

namespace viewer {

bool ReportOutput::Check() {
    // The stream's error flag may have been set by another writer of it (a message line on
    // standard error flushes the reports first); errno still tells why.
    if (error_ == 0 && std::ferror(stream_))
        error_ = errno != 0 ? errno : EIO;
    return error_ == 0;
}

bool ReportOutput::Write(std::string_view text) {
    if (!Check())
        return false;
    errno = 0;
    std::fwrite(text.data(), 1, text.size(), stream_);
    return Check();
}

bool ReportOutput::Flush() {
    if (!Check())
        return false;
    errno = 0;
    std::fflush(stream_);
    return Check();
}

} // namespace viewer
