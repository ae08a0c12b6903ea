// Runs the real program in console mode, the way scripts use it.
#include "platform/CodePage.h"
#include "platform/Profile.h"
#include "tests/support/TestSupport.h"
#include "viewer/CMyCommandLineInfo.h"
#include "viewer/ConsoleReporter.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::Bytes;

namespace {

// Builds only the 36-byte RIFF/WAVE header with a PCM fmt chunk and no data chunk; the RIFF size
// is a fixed 1000 whatever follows.
Bytes Wave(uint32_t sampleRate, uint16_t channels, uint16_t bits) {
    Bytes out;
    testsupport::PutText(out, "RIFF");
    testsupport::PutLE(out, 1000, 4);
    testsupport::PutText(out, "WAVEfmt ");
    testsupport::PutLE(out, 16, 4);
    testsupport::PutLE(out, 1, 2);
    testsupport::PutLE(out, channels, 2);
    testsupport::PutLE(out, sampleRate, 4);
    // The byte rate is rate × channels × bits / 8, computed in 64 bits; for example 44100 × 2 × 16
    // / 8 = 176,400.
    testsupport::PutLE(out, uint64_t{sampleRate} * channels * bits / 8, 4);
    // The block align is channels × bits / 8, for example 2 × 16 / 8 = 4.
    testsupport::PutLE(out, channels * bits / 8, 2);
    testsupport::PutLE(out, bits, 2);
    return out;
}

// An MPEG-1 Layer III file of two 128 kbps frames behind an ID3v2.3 tag with a title and an
// artist in Latin-1.
Bytes TaggedMp3(const std::string& title, const std::string& artist) {
    Bytes body;
    // Each frame is its four-character id, a big-endian size of the text plus one encoding byte,
    // two zero flag bytes, the encoding byte, then the text with no terminator.
    for (const auto& [id, text] : {std::pair{"TIT2", title}, std::pair{"TPE1", artist}}) {
        testsupport::PutText(body, id);
        testsupport::PutBE(body, text.size() + 1, 4);
        testsupport::PutBE(body, 0, 2);
        body.push_back(0); // Latin-1
        testsupport::PutText(body, text);
    }
    Bytes out;
    testsupport::PutText(out, "ID3");
    // The tag version goes out as three big-endian bytes, the last of them a zero flags byte.
    testsupport::PutBE(out, 0x0300, 3);
    for (int shift = 21; shift >= 0; shift -= 7)
        out.push_back(static_cast<uint8_t>((body.size() >> shift) & 0x7F));
    out.insert(out.end(), body.begin(), body.end());
    for (int frame = 0; frame < 2; ++frame) {
        testsupport::PutBE(out, 0xFFFB9064, 4);
        out.resize(out.size() + 417 - 4);
    }
    return out;
}

// The names of the reports in their order: the lines that begin with the File label.
std::vector<std::string> ReportedNames(const std::string& out) {
    std::vector<std::string> names;
    // Only a label at the start of the output or right after a line break counts, so a label that
    // appears escaped inside another line is not counted as a report.
    for (size_t at = out.find("File      : "); at != std::string::npos;
         at = out.find("File      : ", at + 1))
        if (at == 0 || out[at - 1] == '\n')
            names.push_back(out.substr(at + 12, out.find('\n', at) - at - 12));
    return names;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    // Searching again from at + 1 also counts overlapping matches.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Drops the files under the folder from the page cache, so that the next run meets a cold one.
void EvictFromPageCache(const std::string& folder) {
    ::sync();
    // The sync before this loop writes out dirty pages so that the advice can drop them.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // Only regular files are opened, so a FIFO in the tree cannot block the open.
        if (!entry.is_regular_file())
            continue;
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// Each test runs with its own configuration home and a temporary folder that is the program's
// working directory.
class ConsoleModeTest : public ::testing::Test {
  protected:
    testsupport::ScopedConfigHome config;
    testsupport::TempDir dir;

    // Runs Sonoprobe with the arguments (already quoted for the shell) from the temp folder.
    // The environment assignments go before the program.
    // The same with standard error in the same stream as the reports.
    int RunMerged(const std::string& arguments, std::string* out,
                  const std::string& environment = "") {
        // DISPLAY and WAYLAND_DISPLAY are cleared so that no window can open, and timeout stops a
        // hung run after 60 seconds.
        return testsupport::RunCommand(
            "cd '" + dir.path() + "' && DISPLAY= WAYLAND_DISPLAY= " + environment +
                " timeout 60 '" + SONO_BIN_DIR + "/Sonoprobe' " + arguments + " 2>&1",
            out);
    }

    // Standard error is written to .stderr inside the temporary folder and read back only when err
    // is given; environment is pasted before the program, so it can also be a command prefix such
    // as "timeout 20".
    int Run(const std::string& arguments, std::string* out, std::string* err = nullptr,
            const std::string& environment = "") {
        std::string errFile = dir.path() + "/.stderr";
        std::string command = "cd '" + dir.path() +
                              "' && DISPLAY= WAYLAND_DISPLAY= " + environment + " '" +
                              SONO_BIN_DIR + "/Sonoprobe' " + arguments + " 2>'" + errFile + "'";
        int status = testsupport::RunCommand(command, out);
        if (err) {
            Bytes bytes = testsupport::ReadFileBytes(errFile);
            err->assign(bytes.begin(), bytes.end());
        }
        return status;
    }
};

TEST_F(ConsoleModeTest, WorkedWaveExamplePrintsExactlyTheseLines) {
    std::string path = dir.Write("a.wav", Wave(44100, 2, 16));
    // Extends the header to 10,584,044 bytes with zeros: 60 s × 176,400 bytes/s plus 44 bytes.
    // That size shows as 10.09 Mb (÷ 1,048,576) and 00:01:00.000, and 176,400 × 8 / 1000 gives
    // ~1411 kbps.
    ASSERT_EQ(0, truncate(path.c_str(), 10584044));
    std::string out, err;
    EXPECT_EQ(0, Run("-a a.wav", &out, &err));
    EXPECT_EQ("File      : a.wav\n"
              "Size      : 10.09 Mb ( 10,584,044 bytes )\n"
              "Length    : 00:01:00.000\n"
              "Parameters: 44100 Hz, PCM (Pulse Code Modulation), 2 channels, ~1411 kbps\n"
              "Additional: 16 bit/sample\n"
              "\n",
              out);
    EXPECT_EQ("", err);
}

TEST_F(ConsoleModeTest, FailuresStillReportAndSayWhyOnStandardError) {
    // Twenty 'x' bytes are no RIFF header: the report still lists its size, with empty rate,
    // channel and bitrate fields.
    dir.Write("x.wav", std::string(20, 'x'));
    std::string out, err;
    // missing.wav matches nothing, so the status is 1 even though x.wav got a report.
    EXPECT_EQ(1, Run("-a x.wav missing.wav", &out, &err));
    EXPECT_EQ("File      : x.wav\n"
              "Size      : 0.00 Mb ( 20 bytes )\n"
              "Parameters: , PCM (Pulse Code Modulation), , ~\n"
              "\n",
              out);
    EXPECT_NE(std::string::npos, err.find("x.wav is non-valid PCM/WAVE file!"));
    // A plain name that matches nothing gets no report, only its line on standard error.
    EXPECT_EQ(std::string::npos, out.find("missing.wav"));
    EXPECT_NE(std::string::npos, err.find("Sonoprobe: missing.wav: No such file or directory\n"));
}

// Scripts learn from the status whether every report could be made.
TEST_F(ConsoleModeTest, StatusIsOneWhenSomeReportCouldNotBeMade) {
    // sub/c.wav is found only through the folder argument "-a sub", because no case here uses -d
    // on a wildcard that reaches it.
    dir.Write("a.wav", Wave(8000, 1, 8));
    dir.Write("b.wav", Wave(8000, 1, 8));
    dir.Write("bad.wav", std::string(20, 'x'));
    dir.Write("sub/c.wav", Wave(8000, 1, 8));
    struct Case {
        const char* arguments;
        int status;
        int reports;
        const char* error; // a line standard error must hold; "" for an empty standard error
    } cases[] = {
        {"-a a.wav b.wav", 0, 2, ""},
        {"-a 'a.*'", 0, 1, ""},
        {"-a '*.none'", 0, 0, ""},
        {"-a -d '*.none'", 0, 0, ""},
        {"-a nothere.mp3", 1, 0, "Sonoprobe: nothere.mp3: No such file or directory\n"},
        {"-a sub/nothere.mp3 a.wav", 1, 1, "Sonoprobe: sub/nothere.mp3: No such file or directory"},
        {"-a a.wav bad.wav b.wav", 1, 3, "bad.wav is non-valid PCM/WAVE file!"},
        {"-a '*.wav'", 1, 3, "bad.wav is non-valid PCM/WAVE file!"},
        // A plain path that names a folder stands for its audio files.
        {"-a sub", 0, 1, ""},
        // A folder that a wildcard matches is reported as a file that cannot be opened, but it
        // is no failed file.
        {"-a 'a.wav' '*b'", 0, 2, "Cannot open file sub!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        std::string out, err;
        EXPECT_EQ(c.status, Run(c.arguments, &out, &err));
        int reports = 0;
        for (size_t at = out.find("File      : "); at != std::string::npos;
             at = out.find("File      : ", at + 1))
            ++reports;
        EXPECT_EQ(c.reports, reports);
        // An empty expected error means standard error must be empty.
        if (*c.error)
            EXPECT_NE(std::string::npos, err.find(c.error)) << err;
        else
            EXPECT_EQ("", err);
    }
}

TEST_F(ConsoleModeTest, HelpAndVersionAnswerOnStandardOutputAndChangeNothing) {
    std::string out, err;
    // Help and version must print on standard output with status 0.
    EXPECT_EQ(0, Run("--help", &out, &err));
    EXPECT_EQ(platform::Utf16ToUtf8(viewer::UsageText()) + "\n", out);
    EXPECT_EQ("", err);
    EXPECT_EQ(0, Run("--version", &out, &err));
    EXPECT_EQ("Sonoprobe 1.0.3\n", out);
    EXPECT_EQ("", err);
    // Nothing was registered, stored or written on the way.
    std::vector<std::string> written;
    // Collects every regular file under the configuration home; none may exist after the two runs.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(config.path()))
        if (entry.is_regular_file())
            written.push_back(entry.path().string());
    EXPECT_EQ(std::vector<std::string>{}, written);
}

TEST_F(ConsoleModeTest, WindowModeWithoutADisplaySaysSoAndSuggestsConsoleMode) {
    dir.Write("a.wav", Wave(8000, 1, 8));
    // Runs once with no display name and once with a display name that no server answers;
    // QT_QPA_PLATFORM is cleared as well.
    for (const char* display : {"", ":4321"}) {
        SCOPED_TRACE(display);
        std::string out, err;
        EXPECT_EQ(1, Run("a.wav", &out, &err, std::string("QT_QPA_PLATFORM= DISPLAY=") + display));
        EXPECT_EQ("", out);
        EXPECT_EQ(0u, err.find("Sonoprobe: cannot open a window: ")) << err;
        EXPECT_NE(std::string::npos, err.find("Sonoprobe -a")) << err;
    }
}

TEST_F(ConsoleModeTest, UnreadableFileSaysCannotOpen) {
    std::string path = dir.Write("locked.wav", Wave(8000, 1, 8));
    // With mode 0 the file cannot be read, unless the run has rights that ignore the mode, which
    // the skip checks.
    chmod(path.c_str(), 0);
    if (access(path.c_str(), R_OK) == 0)
        GTEST_SKIP() << "running with rights that read any file";
    std::string out, err;
    Run("-a locked.wav", &out, &err);
    EXPECT_NE(std::string::npos, err.find("Cannot open file locked.wav!"));
    // An unreadable file still gets a report of its name and an empty Parameters line.
    EXPECT_EQ("File      : locked.wav\nParameters: , , , ~\n\n", out);
}

TEST_F(ConsoleModeTest, AFolderArgumentStandsForItsAudioFiles) {
    dir.Write("m/c.wav", Wave(8000, 1, 8));
    // B.FLAC is ten junk bytes: it is reported but fails, which gives status 1 in the cases that
    // include it.
    dir.Write("m/B.FLAC", std::string(10, 'x'));
    dir.Write("m/notes.txt", "text");
    dir.Write("m/deep/d.wav", Wave(8000, 1, 8));
    dir.Write("m/.hidden/h.wav", Wave(8000, 1, 8));
    dir.Write("m/folder.mp3/e.wav", Wave(8000, 1, 8));
    dir.Write("empty/.keep", "");
    struct Case {
        const char* arguments;
        int status;
        std::vector<std::string> names;
    } cases[] = {
        {"-a m", 1, {"B.FLAC", "c.wav"}},
        {"-a m/", 1, {"B.FLAC", "c.wav"}},
        {"-a -d m", 1, {"d.wav", "e.wav", "B.FLAC", "c.wav"}},
        {"-a -d \"$PWD/m/deep\"", 0, {"d.wav"}},
        {"-a empty", 0, {}},
        {"-a m/deep/d.wav/", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        std::string out;
        EXPECT_EQ(c.status, Run(c.arguments, &out));
        EXPECT_EQ(c.names, ReportedNames(out));
    }
}

TEST_F(ConsoleModeTest, RecursionReportsSubfoldersFirstAndSkipsDotFolders) {
    dir.Write("top.WAV", Wave(8000, 1, 8));
    dir.Write("b/deep/d.wav", Wave(8000, 1, 8));
    dir.Write("a/a.wav", Wave(8000, 1, 8));
    dir.Write(".hidden/h.wav", Wave(8000, 1, 8));
    dir.Write("a/ignored.mp2", std::string(10, 'x'));
    std::string out;
    EXPECT_EQ(0, Run("-a -d '*.wav'", &out));
    // Subfolder files (a/a.wav, then b/deep/d.wav) come before the top-level top.WAV; '*.wav'
    // matches the upper-case extension, and neither .hidden nor ignored.mp2 is reported.
    EXPECT_EQ((std::vector<std::string>{"a.wav", "d.wav", "top.WAV"}), ReportedNames(out));
}

// A FIFO named like audio used to block the open for ever, alone or met by a walk.
TEST_F(ConsoleModeTest, AFifoIsReportedAsCannotOpenAndNothingHangs) {
    testsupport::MakeFifo(dir, "x.mp3");
    dir.Write("sub/a.mp3", std::string(10, 'x'));
    testsupport::MakeFifo(dir, "sub/y.mp3");
    std::string out, err;
    // The environment "timeout 20" goes before the program, so a blocked open ends the run instead
    // of hanging.
    EXPECT_EQ(1, Run("-a x.mp3", &out, &err, "timeout 20"));
    EXPECT_EQ("File      : x.mp3\nParameters: , , , ~\n\n", out);
    EXPECT_EQ("Error!: Cannot open file x.mp3!\n", err);
    EXPECT_EQ(1, Run("-a -d '*.mp3'", &out, &err, "timeout 20"));
    // The walk reports sub's files first (a.mp3, then the FIFO y.mp3) and the top FIFO x.mp3 last;
    // both FIFOs count as failures.
    EXPECT_EQ((std::vector<std::string>{"a.mp3", "y.mp3", "x.mp3"}), ReportedNames(out));
    EXPECT_NE(std::string::npos, err.find("Error!: Cannot open file y.mp3!\n")) << err;
}

// A walk on a cold cache reads ahead; nothing of what it writes may change for that, neither
// the reports nor where the message lines fall between them.
TEST_F(ConsoleModeTest, ReadingAheadChangesNoByteOfTheReportsNorTheMessagesPlaces) {
    // 36 wave files whose sample rates step by 100 Hz, so that each report is distinct and a
    // reordering would show in the comparison.
    for (int folder = 0; folder < 3; ++folder)
        for (int k = 0; k < 12; ++k)
            dir.Write("f" + std::to_string(folder) + "/t" + std::to_string(k) + ".wav",
                      Wave(8000 + 100 * static_cast<uint32_t>(k), 1, 8));
    dir.Write("f1/bad.wav", std::string(20, 'x'));
    dir.Write("f2/short.mp3", std::string(10, 'x'));
    testsupport::MakeFifo(dir, "f0/pipe.wav");
    std::string ahead, sequential;
    // Each run starts from a cold cache: the first with reading ahead, the second with
    // SONOPROBE_READAHEAD=0.
    EvictFromPageCache(dir.path());
    // '*.*' also matches names without a dot, as the wildcard test shows, so the folders f0, f1
    // and f2 get reports of their own.
    RunMerged("-a -d '*.*'", &ahead);
    EvictFromPageCache(dir.path());
    RunMerged("-a -d '*.*'", &sequential, "SONOPROBE_READAHEAD=0");
    EXPECT_EQ(sequential, ahead);
    EXPECT_EQ(42u, ReportedNames(sequential).size()); // 39 files and the 3 folders
    // A file's message line must come directly before that file's report in the merged stream.
    EXPECT_NE(std::string::npos,
              sequential.find("bad.wav is non-valid PCM/WAVE file!\nFile      : bad.wav\n"));
    EXPECT_NE(std::string::npos,
              sequential.find("Cannot open file pipe.wav!\nFile      : pipe.wav\n"));
}

// The walk goes by folder descriptors: no path length limits its depth.
TEST_F(ConsoleModeTest, AFileAtAPathOfMoreThanPathMaxBytesIsReported) {
    // Each level adds a 99-byte name and a slash, 100 bytes in all, until the path passes 5000
    // bytes.
    const std::string name(99, 'd');
    int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    size_t length = dir.path().size();
    // The folders are created and entered through descriptors, because a path this long cannot be
    // passed to path-based calls.
    for (; length < 5000; length += name.size() + 1) {
        ASSERT_EQ(0, ::mkdirat(folder, name.c_str(), 0700));
        const int next = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(folder);
        ASSERT_GE(folder = next, 0);
    }
    const Bytes wave = Wave(8000, 1, 8);
    const int file = ::openat(folder, "deep.wav", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(static_cast<ssize_t>(wave.size()), ::write(file, wave.data(), wave.size()));
    ::close(file);
    ::close(folder);
    std::string out, err;
    EXPECT_EQ(0, Run("-a -d '*.wav'", &out, &err));
    // The 36-byte header gives length 0 and 8000 × 1 × 8 / 1000 = 64 kbps.
    EXPECT_EQ("File      : deep.wav\nSize      : 0.00 Mb ( 36 bytes )\nLength    : 00:00:00.000\n"
              "Parameters: 8000 Hz, PCM (Pulse Code Modulation), 1 channels, ~64 kbps\n"
              "Additional: 8 bit/sample\n\n",
              out);
    EXPECT_EQ("", err);
    // Removed here: the folder's own cleanup goes by paths.
    testsupport::RunCommand("rm -rf '" + dir.path() + "/" + name + "'");
}

// Old archives have Latin-1 names: they are found, opened and shown with U+FFFD for the byte.
TEST_F(ConsoleModeTest, Latin1NamesAreAnalysedAndShownWithTheReplacementCharacter) {
    // 0xE9 alone is not valid UTF-8, so the name is a Latin-1 byte sequence on disk.
    dir.Write("caf\xE9.wav", Wave(8000, 1, 8));
    dir.Write("d\xE9mo/b\xE9.wav", Wave(8000, 1, 8));
    std::string out, err;
    EXPECT_EQ(0, Run("-a 'caf\xE9.wav'", &out, &err));
    // The expected name holds EF BF BD, the UTF-8 bytes of U+FFFD, in place of the 0xE9 byte.
    EXPECT_EQ(0u, out.find("File      : caf\xEF\xBF\xBD.wav\nSize      : 0.00 Mb ( 36 bytes )\n"))
        << out;
    EXPECT_EQ("", err);
    EXPECT_EQ(0, Run("-a -d '*.wav'", &out, &err));
    // The file in the subfolder comes first, as in every recursive walk.
    EXPECT_EQ((std::vector<std::string>{"b\xEF\xBF\xBD.wav", "caf\xEF\xBF\xBD.wav"}),
              ReportedNames(out));
    EXPECT_EQ(2u, Count(out, "Parameters: 8000 Hz, PCM"));
    EXPECT_EQ("", err);
}

// Neither a tag nor a file name can send a terminal command or forge another file's report.
TEST_F(ConsoleModeTest, ControlCharactersOfTagsAndNamesAreWrittenVisibly) {
    // The title carries terminal escape sequences, and the artist a line break followed by a
    // forged File label.
    dir.Write("t.mp3", TaggedMp3("\x1b]0;owned\x07\x1b[2J", "A\nFile      : fake.mp3"));
    dir.Write("new\nFile      : line\x1b.wav", Wave(8000, 1, 8));
    std::string out, err;
    EXPECT_EQ(0, Run("-a t.mp3 '*line*'", &out, &err));
    EXPECT_EQ("File      : t.mp3\n"
              "Title     : \\x1b]0;owned\\x07\\x1b[2J\n"
              "Size      : 0.00 Mb ( 902 bytes )\n"
              "Length    : 00:00:00.053\n"
              "Artist    : A\\x0aFile      : fake.mp3\n"
              "Parameters: 44100 Hz, MPA-1 Layer III, 2 channels, ~128 kbps\n"
              "Additional: Joint Stereo\n"
              "\n"
              "File      : new\\x0aFile      : line\\x1b.wav\n",
              out.substr(0, out.find(".wav\n") + 5));
    EXPECT_EQ(std::string::npos, out.find('\x1b'));
    // Because the escaped name stays on one line, ReportedNames finds the forged label only inside
    // that name.
    EXPECT_EQ((std::vector<std::string>{"t.mp3", "new\\x0aFile      : line\\x1b.wav"}),
              ReportedNames(out));
    EXPECT_EQ("", err);
}

// The same files in JSON: one object each, the forged line inside its string.
TEST_F(ConsoleModeTest, JsonReportsEscapeControlCharactersAndNameFailures) {
    // The title here is 10 bytes, so the body is 21 + 33 = 54 bytes and the file 10 + 54 + 834 =
    // 898 bytes.
    dir.Write("t.mp3", TaggedMp3("\x1b]0;owned\x07", "A\nFile      : fake.mp3"));
    dir.Write("x.wav", std::string(20, 'x'));
    std::string out, err;
    EXPECT_EQ(1, Run("--json-lines t.mp3 x.wav", &out, &err));
    // A failed file keeps its codec name but has null for each number and an extra error member.
    EXPECT_EQ("{\"path\":\"t.mp3\",\"file\":\"t.mp3\",\"size_bytes\":898,"
              "\"size\":\"0.00 Mb ( 898 bytes )\",\"title\":\"\\u001b]0;owned\\u0007\","
              "\"artist\":\"A\\nFile      : fake.mp3\",\"album\":\"\",\"genre\":\"\","
              "\"year\":\"\",\"comment\":\"\",\"track\":\"\",\"sampling_rate_hz\":44100,"
              "\"sampling_rate\":\"44100 Hz\",\"codec\":\"MPA-1 Layer III\",\"channel_count\":2,"
              "\"channels\":\"2 channels\",\"bitrate_bps\":128000,\"bitrate_average\":false,"
              "\"bitrate\":\"128 kbps\",\"length_seconds\":0.053,\"length\":\"00:00:00.053\","
              "\"additional\":[\"Joint Stereo\"]}\n"
              "{\"path\":\"x.wav\",\"file\":\"x.wav\",\"size_bytes\":20,"
              "\"size\":\"0.00 Mb ( 20 bytes )\",\"title\":\"\",\"artist\":\"\",\"album\":\"\","
              "\"genre\":\"\",\"year\":\"\",\"comment\":\"\",\"track\":\"\","
              "\"sampling_rate_hz\":null,\"sampling_rate\":\"\","
              "\"codec\":\"PCM (Pulse Code Modulation)\",\"channel_count\":null,\"channels\":\"\","
              "\"bitrate_bps\":null,\"bitrate_average\":false,\"bitrate\":\"\","
              "\"length_seconds\":null,\"length\":\"\",\"additional\":[],"
              "\"error\":\"x.wav is non-valid PCM/WAVE file!\"}\n",
              out);
    EXPECT_EQ("Error!: x.wav is non-valid PCM/WAVE file!\n", err);
    // The array holds the same objects; no file at all gives an empty one.
    std::string array;
    EXPECT_EQ(1, Run("-a --json t.mp3 x.wav", &array));
    // Builds the array form from the two lines: "[", the first line plus a comma, the second line
    // without its final break, then "]".
    EXPECT_EQ("[\n" + out.substr(0, out.find('\n')) + ",\n" +
                  out.substr(out.find('\n') + 1, out.size() - out.find('\n') - 2) + "\n]\n",
              array);
    // No matching file gives an empty array and status 0.
    EXPECT_EQ(0, Run("--json '*.none'", &array));
    EXPECT_EQ("[]\n", array);
}

TEST_F(ConsoleModeTest, AQuoteIsPartOfAName) {
    dir.Write("say \"hi\".wav", Wave(8000, 1, 8));
    std::string out, err;
    // The single quotes pass the double quotes to the program as part of the name.
    EXPECT_EQ(0, Run("-a 'say \"hi\".wav'", &out, &err));
    EXPECT_EQ(0u, out.find("File      : say \"hi\".wav\nSize      : 0.00 Mb ( 36 bytes )\n"));
    EXPECT_EQ("", err);
}

// Reports cut by a full disk must not pass for a whole run.
TEST_F(ConsoleModeTest, AFailedWriteOfTheReportsSaysSoOnceAndExitsWithOne) {
    dir.Write("a.wav", Wave(8000, 1, 8));
    dir.Write("x.wav", std::string(20, 'x'));
    for (const std::string arguments : {"-a a.wav", "-a '*.wav'", "-h", "--help"}) {
        SCOPED_TRACE(arguments);
        std::string err;
        // /dev/full fails every write with "No space left on device", including the help text.
        EXPECT_EQ(1, Run(arguments + " >/dev/full", nullptr, &err));
        EXPECT_EQ("Sonoprobe: Cannot write the reports: No space left on device\n",
                  err.substr(err.find("Sonoprobe: ")));
        EXPECT_EQ(1u, Count(err, "Sonoprobe: "));
    }
}

TEST_F(ConsoleModeTest, DelimitersFromTheRegistryProfile) {
    dir.Write("a.wav", Wave(8000, 1, 8));
    platform::Profile profile(u"Orvane", u"Sonoprobe");
    // The two values are written into the test configuration home before the run reads them.
    profile.WriteProfileString(u"Settings", u"Console delimiter binary", u"3B");
    profile.WriteProfileString(u"Settings", u"Field delimiter binary", u"09");
    std::string out;
    Run("-a a.wav", &out);
    // The expected text shows ';' where each field line ended, a tab between the parts of
    // Parameters, and one line break at the end.
    EXPECT_EQ("File      : a.wav;Size      : 0.00 Mb ( 36 bytes );Length    : 00:00:00.000;"
              "Parameters: 8000 Hz\tPCM (Pulse Code Modulation)\t1 channels\t~64 kbps;"
              "Additional: 8 bit/sample;\n",
              out);
}

TEST_F(ConsoleModeTest, UsageGoesToStandardOutputThenConsoleModeRuns) {
    dir.Write("a.wav", Wave(8000, 1, 8));
    std::string out;
    // -? prints the usage and then still reports a.wav.
    EXPECT_EQ(0, Run("-? a.wav", &out));
    EXPECT_EQ(0u, out.find("Usage: Sonoprobe <FilePath> [-?] [-a] [-d]\n"));
    EXPECT_NE(std::string::npos, out.find("File      : a.wav\n"));
    // -a with no path prints nothing and exits with 0.
    EXPECT_EQ(0, Run("-a", &out));
    EXPECT_EQ("", out);
}

// A locale whose decimal separator is a comma changes the grouping of sizes only: every other
// number keeps its point, so that scripts read the same report in every locale.
TEST_F(ConsoleModeTest, DecimalCommaLocaleGroupsSizesButKeepsDecimalPoints) {
    const std::string locales = dir.path() + "/locales";
    ASSERT_EQ(0, mkdir(locales.c_str(), 0700));
    // The locale is built into a private folder that LOCPATH points the run to; without the locale
    // sources the test is skipped.
    if (testsupport::RunCommand("localedef -i de_DE -f UTF-8 '" + locales +
                                "/de_DE.UTF-8' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no locale sources to build de_DE.UTF-8 from (package locales)";
    std::string path = dir.Write("a.wav", Wave(44100, 2, 16));
    ASSERT_EQ(0, truncate(path.c_str(), 10584044));
    // A Xing header of 8 frames in 2000 bytes: 76.5625 kbps.
    Bytes xing = {0xFF, 0xFB, 0x90, 0x64};
    xing.resize(36, 0);
    testsupport::PutText(xing, "Xing");
    testsupport::PutBE(xing, 1, 4);
    testsupport::PutBE(xing, 8, 4);
    xing.resize(417, 0);
    xing.insert(xing.end(), {0xFF, 0xFB, 0x90, 0x64});
    xing.resize(2000, 0);
    dir.Write("xing.mp3", xing);
    std::string out;
    EXPECT_EQ(
        0, Run("-a a.wav xing.mp3", &out, nullptr, "LOCPATH='" + locales + "' LC_ALL=de_DE.UTF-8"));
    // Only the size grouping follows the locale; the rates and the 76.6 below keep a decimal
    // point.
    EXPECT_NE(std::string::npos, out.find("Size      : 10.09 Mb ( 10.584.044 bytes )\n")) << out;
    EXPECT_NE(std::string::npos, out.find("~1411 kbps")) << out;
    EXPECT_NE(std::string::npos, out.find("76.6 kbps (VBR)")) << out;
}

TEST(WildcardTest, MatchesWithoutLetterCase) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"A.MP3", "*.mp3", true},
        {"a.mp3x", "*.mp3", false},
        {"noext", "*.*", true},
        {"song.flac", "s?ng.*", true},
        {"sng.flac", "s?ng.*", false},
        {"abc", "*b*", true},
        {"aXbXc", "a*b*c", true},
        {"", "*", true},
        {"ab", "a", false},
    };
    // Each case is checked through the static matcher alone, without running the program.
    for (const auto& c : cases)
        EXPECT_EQ(c.match, viewer::ConsoleReporter::MatchesWildcard(c.name, c.pattern))
            << c.name << " ~ " << c.pattern;
}

} // namespace
