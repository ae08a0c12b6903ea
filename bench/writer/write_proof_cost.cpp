// What proving each tag write costs: every file of a set is written twice in turn, once with
// the proof and once without, so that both see the same disk and cache; the times of the set
// are given with their ratio. Sets: 1,000 small files (16 KiB) and 20 large ones (5 MiB, an old
// tag with a 100 KiB cover). Usage: write_proof_cost [FOLDER] (a fresh folder under /tmp by
// default, removed afterwards).
#include "control/writer/ID3v2TagWriter.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string PlainFrame(const std::string& id, const std::string& data) {
    std::string frame = id;
    for (int shift = 24; shift >= 0; shift -= 8)
        frame.push_back(static_cast<char>(data.size() >> shift & 0xFF));
    return frame + std::string(2, '\0') + data;
}

// An old tag with a title and a cover, then MPEG-1 Layer III frames up to the size.
std::string FileContent(size_t size, size_t coverSize) {
    const std::string body =
        PlainFrame("TIT2", std::string("\0Old title", 10)) +
        PlainFrame("APIC", std::string("\0image/png\0\3\0", 13) + std::string(coverSize, '\x5A'));
    std::string tag("ID3\3\0\0", 6);
    for (int shift = 21; shift >= 0; shift -= 7)
        tag.push_back(static_cast<char>(body.size() >> shift & 0x7F));
    tag += body;
    constexpr size_t FrameLength = 417; // 128 kbps at 44,100 Hz
    std::string audio(size > tag.size() ? size - tag.size() : FrameLength, '\0');
    for (size_t i = 0; i < audio.size(); ++i)
        audio[i] = static_cast<char>((i * 7 + i / 4096) % 251);
    for (size_t i = 0; i + 4 <= audio.size(); i += FrameLength)
        audio.replace(i, 4, "\xFF\xFB\x90\x40", 4);
    return tag + audio;
}

struct SetTimes {
    double with = 0, without = 0;
};

SetTimes WriteSet(const std::string& folder, const char* name, size_t count, size_t size,
                  size_t coverSize) {
    const std::string content = FileContent(size, coverSize);
    std::vector<std::u16string> paths;
    for (size_t i = 0; i < count; ++i) {
        const std::string path = folder + "/" + name + std::to_string(i) + ".mp3";
        std::ofstream(path, std::ios::binary) << content;
        paths.emplace_back(path.begin(), path.end());
    }
    SetTimes times;
    for (size_t i = 0; i < count; ++i)
        for (bool proof : {i % 2 == 0, i % 2 != 0}) {
            control::SetID3v2WriteProof(proof);
            const auto start = Clock::now();
            const bool written =
                control::WriteID3v2Tags(paths[i], proof ? u"Proven" : u"Unproven", u"Artist",
                                        u"Album", u"1999", u"Rock", u"", u"1/12", true, 0);
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            if (!written) {
                std::fprintf(stderr, "a write failed\n");
                std::exit(1);
            }
            (proof ? times.with : times.without) += seconds;
        }
    return times;
}

void Report(const char* set, const SetTimes& times) {
    std::printf("%-28s without %8.3f s   with %8.3f s   ratio %.3f\n", set, times.without,
                times.with, times.with / times.without);
}

} // namespace

int main(int argc, char** argv) {
    std::string folder = argc > 1 ? argv[1] : "/tmp/sono-proof-XXXXXX";
    const bool own = argc <= 1;
    if (own && !mkdtemp(folder.data()))
        return 1;
    Report("1,000 small files (16 KiB)", WriteSet(folder, "small", 1000, 16 * 1024, 1024));
    Report("20 large files (5 MiB)", WriteSet(folder, "large", 20, 5 * 1024 * 1024, 100 * 1024));
    if (own)
        std::filesystem::remove_all(folder);
    return 0;
}
