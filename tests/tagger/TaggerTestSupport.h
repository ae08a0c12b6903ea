#pragma once
#include "tagger/ClipboardService.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace taggertest {

// The one QApplication of the test program (offscreen platform), made on first use.
void EnsureApplication();

// A clipboard of the test's own for its scope; `available` false makes it refuse as a
// clipboard held by another program does.
class FakeClipboard {
  public:
    FakeClipboard();
    ~FakeClipboard();
    FakeClipboard(const FakeClipboard&) = delete;
    FakeClipboard& operator=(const FakeClipboard&) = delete;

    std::string text;
    bool available = true;

  private:
    tagger::ClipboardService previous_;
};

} // namespace taggertest

namespace taggertest {

// An MP3 file: an ID3v2.3 tag with the given 8-bit text frames (frame id, text; "COMM" becomes
// a comment frame), none when there are none, then four MPEG-1 Layer III frames.
std::vector<uint8_t> Mp3WithTags(const std::vector<std::pair<std::string, std::string>>& frames);

} // namespace taggertest
