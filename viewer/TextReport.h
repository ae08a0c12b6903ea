#pragma once
#include "viewer/AudioFileFields.h"

#include <string>
#include <string_view>

namespace viewer {

// The plain-text report of one file: labelled lines, each ended by the line delimiter. Every
// line comes from the program: the control characters of a value are written visibly.
void BuildTextReport(const AudioFileFields& fields, const std::u16string& fieldDelimiter,
                     const std::u16string& lineDelimiter, std::u16string& report);

// Appends the text with each control character (C0 but tab, DEL, C1) written as "\x" and two
// lower-case hexadecimal digits: a value can neither break a report line nor reach a terminal
// as a command.
void AppendVisible(std::u16string& report, std::u16string_view text);

// The console delimiters from the registry profile.
std::u16string LineDelimiter();
std::u16string FieldDelimiter();

// Pairs of hexadecimal digits to characters; a pair that is not hexadecimal stands for "?".
std::u16string DecodeHexCharacters(const std::u16string& hex);

} // namespace viewer
