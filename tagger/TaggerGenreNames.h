#pragma once
#include <QStringList>

#include <cstdint>

namespace tagger {

// The Genre box's 149 names: the component's genre names, the last one 8-bit text of code
// page 1251, each read with the tag code page. A code page that cannot read 8-bit text falls
// back to the system's one (0), as the component does, so the box is always filled.
class TaggerGenreNames {
  public:
    static QStringList Names(uint32_t codePage);
};

} // namespace tagger
