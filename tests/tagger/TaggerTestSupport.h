#pragma once
#include "tagger/ClipboardService.h"

#include <optional>
#include <string>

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
