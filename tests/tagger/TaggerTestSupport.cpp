/*
 * Holds shared helpers for the tagger GUI tests. EnsureApplication makes one lasting QApplication
 * that every window test needs. FakeClipboard swaps the tagger's clipboard service for one backed
 * by its own fields and puts the old one back when it is destroyed. Mp3WithTags builds in memory a
 * small MP3 that the control can read: an optional ID3v2.3 tag, then four silent audio frames.
 */
#include "tests/tagger/TaggerTestSupport.h"

#include <QApplication>

namespace taggertest {

// QApplication keeps the argc and argv it is given for its whole life, so both are static. The
// application is never deleted and lasts until the program exits, and later calls reuse it.
void EnsureApplication() {
    static int argc = 1;
    static char name[] = "test_tagger_gui";
    static char* argv[] = {name, nullptr};
    static QApplication* application = nullptr;
    if (!application)
        application = new QApplication(argc, argv);
}

// Both lambdas capture this, so the service they form is only valid while this object lives.
// Copying is deleted for that reason. The setter refuses with false and the getter gives nullopt
// while available is false.
FakeClipboard::FakeClipboard() {
    previous_ = tagger::SetClipboardService(
        tagger::ClipboardService{[this](const std::string& newText) {
                                     if (!available)
                                         return false;
                                     text = newText;
                                     return true;
                                 },
                                 [this]() -> std::optional<std::string> {
                                     if (!available)
                                         return std::nullopt;
                                     return text;
                                 }});
}

// Puts back the service that was installed before this one, so nested or later fakes see the right
// clipboard.
FakeClipboard::~FakeClipboard() {
    tagger::SetClipboardService(previous_);
}

} // namespace taggertest

namespace taggertest {
namespace {

// Writes the low `bytes` bytes of value, most significant first. For example, value 0x0102 with 4
// bytes gives 00 00 01 02. Higher bits are dropped.
void PutBigEndian(std::vector<uint8_t>& out, size_t value, int bytes) {
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

} // namespace

std::vector<uint8_t> Mp3WithTags(const std::vector<std::pair<std::string, std::string>>& frames) {
    std::vector<uint8_t> body;
    for (const auto& [id, text] : frames) {
        // Every frame starts with a text-encoding byte, so the text that follows is plain 8-bit.
        std::vector<uint8_t> content{0}; // ISO-8859-1
        if (id == "COMM")
            content.insert(content.end(), {'e', 'n', 'g', 0});
        content.insert(content.end(), text.begin(), text.end());
        body.insert(body.end(), id.begin(), id.end());
        // Frame sizes in this tag version are plain big-endian and count only the content. For
        // TIT2 "Song" the content is 0,S,o,n,g, so the size is 5 and the whole frame takes 4+4+2+5
        // = 15 bytes. The two bytes after the size are the frame flags, left at zero.
        PutBigEndian(body, content.size(), 4);
        PutBigEndian(body, 0, 2);
        body.insert(body.end(), content.begin(), content.end());
    }
    std::vector<uint8_t> file;
    // With no frames there is no tag at all, and the file starts straight with audio.
    if (!body.empty()) {
        // The header is "ID3", version 3, revision 0 and zero flags, followed by four size bytes.
        // A 200-byte body gives 00 00 01 48, because 200>>7 is 1 and 200&0x7F is 72.
        file = {'I', 'D', '3', 3, 0, 0};
        // The tag size is synch-safe: seven bits per byte.
        for (int shift = 21; shift >= 0; shift -= 7)
            file.push_back(static_cast<uint8_t>((body.size() >> shift) & 0x7F));
        file.insert(file.end(), body.begin(), body.end());
    }
    for (int i = 0; i < 4; ++i) {
        // MPEG-1 Layer III, 128 kbps, 44,100 Hz, joint stereo: 417 bytes a frame.
        std::vector<uint8_t> frame{0xFF, 0xFB, 0x90, 0x40};
        // The rest of each frame is zero-filled.
        frame.resize(417, 0);
        file.insert(file.end(), frame.begin(), frame.end());
    }
    return file;
}

} // namespace taggertest
