/*
 * Gives tests a self-removing temporary folder and scoped redirection of the XDG config, data and
 * state variables into such a folder. It also captures message boxes through the platform sink and
 * provides byte-building helpers for fixtures. Further helpers run shell commands and run a check
 * in a forked child with a time limit. Each scoped class changes process-wide state in its
 * constructor and restores the earlier state in its destructor.
 */
#include "tests/support/TestSupport.h"

#include "platform/CodePage.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp; mkdtemp rewrites the six X characters in place,
    // which is why the template is a writable std::string.
    std::string templ = std::string(base && *base ? base : "/tmp") + "/sono-test-XXXXXX";
    if (!mkdtemp(templ.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string& name, const Bytes& bytes) const {
    std::string full = path_ + "/" + name;
    // Creates the intermediate folders, so a name such as "a/b.mp3" works.
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream out(full, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return full;
}

std::string TempDir::Write(const std::string& name, const std::string& text) const {
    return Write(name, Bytes(text.begin(), text.end()));
}

ScopedConfigHome::ScopedConfigHome() {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
        previous_ = old;
        hadPrevious_ = true;
    }
    // dir_ is built before this body runs, so its folder already exists; the data and state
    // subfolders are only named here, not created.
    setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
    if (const char* old = std::getenv("XDG_DATA_HOME")) {
        previousData_ = old;
        hadPreviousData_ = true;
    }
    setenv("XDG_DATA_HOME", dataPath().c_str(), 1);
    // Uses one optional instead of the string-and-flag pair used for the other two variables, with
    // the same restore behaviour.
    if (const char* old = std::getenv("XDG_STATE_HOME"))
        previousState_ = old;
    setenv("XDG_STATE_HOME", statePath().c_str(), 1);
}

ScopedConfigHome::~ScopedConfigHome() {
    if (hadPrevious_)
        setenv("XDG_CONFIG_HOME", previous_.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    if (hadPreviousData_)
        setenv("XDG_DATA_HOME", previousData_.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    if (previousState_)
        setenv("XDG_STATE_HOME", previousState_->c_str(), 1);
    else
        unsetenv("XDG_STATE_HOME");
}

MessageBoxCapture::MessageBoxCapture(int answer) {
    previous_ = platform::SetMessageBoxSink(
        [this, answer](const std::u16string& caption, const std::u16string& text, unsigned flags) {
            shown_.push_back({caption, text, flags});
            return answer;
        });
}

MessageBoxCapture::~MessageBoxCapture() {
    platform::SetMessageBoxSink(previous_);
}

Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// For value 0x0102 and 2 bytes, PutLE appends 02 01 and PutBE appends 01 02; bytes above the given
// count are dropped.
void PutLE(Bytes& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutBE(Bytes& out, uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutText(Bytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
}

// Returns -1 when the pipe cannot be opened or the command did not exit normally, for example when
// it was killed by a signal; output still receives whatever was read.
int RunCommand(const std::string& command, std::string* output) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, got);
    int status = pclose(pipe);
    if (output)
        *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool PeerSamplesPresent() {
    return std::filesystem::is_directory(SONO_PEER_SAMPLES);
}

std::string PeerSamplesMissing() {
    return "peer samples missing: no folder " SONO_PEER_SAMPLES;
}

std::string U8(const std::u16string& text) {
    return platform::Utf16ToUtf8(text);
}

std::optional<bool> AnswerWithin(int seconds, const std::function<bool()>& check) {
    // Flushes all streams so buffered output is not written twice, once by the parent and once by
    // the child's copy.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0)
        ::_exit(check() ? 0 : 1);
    int status = 0;
    // Polls every 10 ms, so 2 seconds allows 200 polls.
    for (int waited = 0; waited < seconds * 100; ++waited) {
        if (::waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        ::usleep(10000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return std::nullopt;
}

std::string MakeFifo(const TempDir& dir, const std::string& name) {
    const std::string path = dir.path() + "/" + name;
    // The 0644 mode is reduced by the process umask.
    if (::mkfifo(path.c_str(), 0644) != 0)
        throw std::runtime_error("cannot make the FIFO " + path);
    return path;
}

} // namespace testsupport
