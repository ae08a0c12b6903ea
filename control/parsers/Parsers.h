#pragma once
#include "control/interface/AnalysisRecord.h"
#include "platform/InputFile.h"

#include <cstdint>
#include <optional>
#include <string>

namespace control {

// Every stream parser has this shape: it fills the record from the file (positioned at offset
// 0), uses the file name only in messages and name tests, and returns 0 when it accepted the
// file, 1 when the file is non-valid.
using ParserFunction = int (*)(AnalysisRecord& record, platform::InputFile& file,
                               std::u16string fileName);

int ParseAC3(AnalysisRecord& record, platform::InputFile& file, std::u16string fileName);
int ParseMP3(AnalysisRecord& record, platform::InputFile& file, std::u16string fileName);
int ParseDTS(AnalysisRecord& record, platform::InputFile& file, std::u16string fileName);
int ParseOGG(AnalysisRecord& record, platform::InputFile& file, std::u16string fileName);
int ParseFLAC(AnalysisRecord& record, platform::InputFile& file, std::u16string fileName);
int ParseWAV(AnalysisRecord& record, platform::InputFile& file, std::u16string fileName);
int ParseAPE(AnalysisRecord& record, platform::InputFile& file, std::u16string fileName);
int ParseWavPack(AnalysisRecord& record, platform::InputFile& file, std::u16string fileName);

// Where the MPEG audio parser finds the first audio frame of a file of that name whose ID3v2
// tag ends at tagEnd (0 without one); nothing when it finds none and calls the file non-valid.
// The tag writer asks the same question of a file before and after it writes, so whatever the
// search passes over on its way to the audio belongs in here.
std::optional<uint64_t> FindMpegAudio(platform::InputFile& file, uint64_t tagEnd,
                                      const std::u16string& fileName);

// The parser that the name's ending selects, or nullptr when none belongs to it.
ParserFunction SelectParser(const std::u16string& fileName);

} // namespace control
