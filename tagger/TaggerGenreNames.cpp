#include "tagger/TaggerGenreNames.h"

#include "control/id3/GenreNames.h"
#include "platform/CodePage.h"

namespace tagger {

namespace {

// Code pages that do not keep ASCII as it is (the UTF-16 and UTF-32 forms, EBCDIC) cannot read
// 8-bit names, and neither can one without a converter.
bool ReadsEightBitText(uint32_t codePage) {
    try {
        return platform::DecodeCodePage("Az", codePage) == u"Az";
    } catch (const platform::ConversionError&) {
        return false;
    }
}

} // namespace

QStringList TaggerGenreNames::Names(uint32_t codePage) {
    const uint32_t usable = ReadsEightBitText(codePage) ? codePage : platform::CP_ACP;
    QStringList names;
    for (size_t i = 0; i < control::GenreNameCount; ++i)
        names << QString::fromStdU16String(platform::DecodeCodePage(control::GenreName(i), usable));
    return names;
}

} // namespace tagger
