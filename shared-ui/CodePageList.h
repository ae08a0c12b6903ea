#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sharedui {

// The code pages offered for tag text stored without Unicode, in the order the code page
// dialog lists them. 0 stands for the system's ANSI code page; the other numbers are Windows
// code page identifiers.
class CodePageList {
  public:
    struct Row {
        uint32_t codePage;
        const char16_t* name;
    };
    // Every row of the list as it was drawn up, the UTF-16, UTF-32 and EBCDIC pages included.
    static constexpr size_t AllCount = 138;

    // The rows offered: those whose code page holds 8-bit text.
    static const std::vector<Row>& Rows();
    // The last row that holds the code page; row 0, "Defined by System", when none does.
    static size_t RowOf(uint32_t codePage);

  private:
    static const std::array<Row, AllCount>& AllRows();
};

} // namespace sharedui
