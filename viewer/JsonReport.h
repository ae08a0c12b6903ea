#pragma once
#include "viewer/AudioFileFields.h"

#include <string>
#include <string_view>

namespace viewer {

// The report of one file as a JSON object on one line (docs/report.schema.json): every value of
// the text report as its own member, typed where it holds a number.
class JsonReport {
  public:
    static std::string FileObject(const AudioFileFields& fields);
    // A JSON string in UTF-8. Control characters, '"' and '\' are escaped as JSON escapes
    // them; a lone surrogate (a name byte that is not valid UTF-8, kept as U+DC80-U+DCFF, or
    // broken UTF-16 in a tag) is written as its "\u" escape, never as raw bytes.
    static void AppendString(std::string& json, std::u16string_view text);
};

} // namespace viewer
