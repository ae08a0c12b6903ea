// Console-mode throughput: reports over a folder of generated WAVE files, as `Sonoprobe -a`
// does, written to /dev/null. Reports files per second.
#include "platform/CodePage.h"
#include "viewer/CSonoprobeCtrl.h"
#include "viewer/ConsoleReporter.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string MakeWaveFolder(int count) {
    // mkdtemp rewrites the trailing XXXXXX in place, so folder must be a mutable string that ends
    // in those six characters. If it fails, the benchmark aborts.
    std::string folder = std::filesystem::temp_directory_path() / "sono-bench-XXXXXX";
    if (!mkdtemp(folder.data()))
        std::abort();
    // Every file gets this 44-byte header followed by 65,536 zero bytes of audio.
    const unsigned char header[44] = {'R', 'I', 'F',  'F',  0x24, 0x00, 0x01, 0x00, 'W',  'A', 'V',
                                      'E', 'f', 'm',  't',  ' ',  16,   0,    0,    0,    1,   0,
                                      2,   0,   0x44, 0xAC, 0,    0,    0x10, 0xB1, 0x02, 0,   4,
                                      0,   16,  0,    'd',  'a',  't',  'a',  0,    0,    1,   0};
    std::string audio(65536, '\0');
    for (int i = 0; i < count; ++i) {
        // The names track0.wav up to track{count-1}.wav are distinct, so the *.wav pattern matches
        // exactly count files.
        std::ofstream out(folder + "/track" + std::to_string(i) + ".wav", std::ios::binary);
        out.write(reinterpret_cast<const char*>(header), sizeof header);
        out.write(audio.data(), static_cast<std::streamsize>(audio.size()));
    }
    return folder;
}

void ConsoleReportsOverWaveFolder(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::string folder = MakeWaveFolder(count);
    std::FILE* sink = std::fopen("/dev/null", "w");
    viewer::CSonoprobeCtrl control;
    viewer::ReportOutput output(sink);
    viewer::ConsoleReporter reporter(control, false, output);
    const std::u16string pattern = platform::Utf8ToUtf16(folder + "/*.wav");
    // Only the report loop is timed; building the folder, the sink and the reporter happens before
    // it.
    for (auto _ : state)
        reporter.WriteConsoleReports(pattern);
    // kIsRate divides the total by the elapsed time, so count × iterations becomes files per
    // second.
    state.counters["files/s"] = benchmark::Counter(static_cast<double>(count) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
    std::fclose(sink);
    std::filesystem::remove_all(folder);
}

} // namespace

// Arg(1000) reaches the benchmark as state.range(0), the number of files.
BENCHMARK(ConsoleReportsOverWaveFolder)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
