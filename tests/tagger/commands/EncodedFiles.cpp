/*
 * Builds real MP3 fixtures by running ffmpeg and a python3 mutagen script as shell commands.
 * EncodedSilence encodes one short tone per test program, and Make copies it and writes the
 * requested ID3 fields. Tags reads a file's fields back through mutagen. Quote wraps every path,
 * script and value that goes into a command line. Available should be checked before the others,
 * because they assume both tools are present.
 */
#include "tests/tagger/commands/EncodedFiles.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <mutex>

namespace commandtest {
namespace {

// Both the availability check and every script run through this one interpreter path.
constexpr char Python[] = "/usr/bin/python3";

// One encoded file per test program; every test copies it.
const std::string& EncodedSilence() {
    static testsupport::TempDir dir;
    static std::string path;
    static std::once_flag once;
    // call_once encodes the tone only on first use, even when called from several threads; later
    // calls return the cached path.
    std::call_once(once, [] {
        path = dir.path() + "/tone.mp3";
        testsupport::RunCommand("ffmpeg -v error -f lavfi -i sine=frequency=440:duration=1 -ac 2 "
                                "-c:a libmp3lame -b:a 128k -y " +
                                EncodedFiles::Quote(path));
    });
    return path;
}

} // namespace

std::string EncodedFiles::Quote(const std::string& text) {
    std::string quoted = "'";
    // Each single quote becomes '\'' (close the quote, an escaped quote, then reopen), so it's
    // becomes 'it'\''s'.
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

bool EncodedFiles::Available(std::string& why) {
    // ffmpeg is checked first, and why is set only on a failure.
    if (testsupport::RunCommand("command -v ffmpeg >/dev/null") != 0) {
        why = "ffmpeg is not installed";
        return false;
    }
    if (testsupport::RunCommand(std::string(Python) + " -c 'import mutagen' 2>/dev/null") != 0) {
        why = "python3-mutagen is not installed";
        return false;
    }
    return true;
}

void EncodedFiles::Make(const std::string& path, const std::map<std::string, std::string>& tags) {
    ASSERT_EQ(0, testsupport::RunCommand("cp " + Quote(EncodedSilence()) + " " + Quote(path)));
    std::string script = "import sys\nfrom mutagen.easyid3 import EasyID3\nfrom mutagen.id3 import "
                         "ID3NoHeaderError\ntry:\n t = EasyID3(sys.argv[1])\nexcept "
                         "ID3NoHeaderError:\n t = EasyID3()\n";
    std::string arguments;
    int index = 2;
    for (const auto& [key, value] : tags) {
        // Values go in as arguments and never as script text; argv[1] is the path, so numbering
        // starts at 2. With artist and title, the sorted map gives artist = argv[2] and title =
        // argv[3].
        script += "t['" + key + "'] = sys.argv[" + std::to_string(index++) + "]\n";
        arguments += " " + Quote(value);
    }
    script += "t.save(sys.argv[1])\n";
    // ASSERT_EQ returns from this void function on failure, so a failed copy skips the tagging.
    ASSERT_EQ(0, testsupport::RunCommand(std::string(Python) + " -c " + Quote(script) + " " +
                                         Quote(path) + arguments));
}

std::string EncodedFiles::Tags(const std::string& path) {
    std::string script = "import sys\nfrom mutagen.easyid3 import EasyID3\nt = "
                         "EasyID3(sys.argv[1])\nfor k in sorted(t.keys()):\n print(k + '=' + "
                         "'/'.join(t[k]))\n";
    std::string output;
    testsupport::RunCommand(std::string(Python) + " -c " + Quote(script) + " " + Quote(path),
                            &output);
    return output;
}

} // namespace commandtest
