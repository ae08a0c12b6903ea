/*
 * Turns the text of a version 2.4 recording time into the version 2.3 frames TYER, TDAT and TIME.
 * The frame data is decoded by its leading encoding byte, cut at its first zero, and then checked
 * at fixed positions, so each part is taken only when every part before it matched. Each resulting
 * frame is plain encoding-0 text with no terminator and zero flags.
 */
#include "control/writer/ID3v2RecordingTime.h"

#include "control/id3/ID3FrameText.h"
#include "control/writer/ID3v2FrameConverter.h"

namespace control {
namespace {

// A text too short for the span gives false, so a check past the end simply fails.
bool DigitsAt(std::string_view text, size_t at, size_t count) {
    if (text.size() < at + count)
        return false;
    for (size_t i = at; i < at + count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

bool CharAt(std::string_view text, size_t at, char c) {
    return text.size() > at && text[at] == c;
}

std::string AsciiFrame(std::string_view id, std::string_view text) {
    std::string data(1, '\0');
    data.append(text);
    return ID3v2FrameConverter::Version3Frame(id, data, 0, 0);
}

} // namespace

std::optional<std::string> ID3v2RecordingTime::Version3Frames(std::string_view data, bool haveYear,
                                                              bool haveDate, bool haveTime) {
    if (data.empty())
        return std::nullopt;
    // Digits and separators read the same in every encoding once decoded.
    const ID3FrameText decoded = DecodeID3FrameText(static_cast<uint8_t>(data[0]), data.substr(1));
    // Cutting at the first zero keeps only the first time stamp when the frame holds several.
    const std::string_view text =
        std::string_view(decoded.bytes).substr(0, decoded.bytes.find('\0'));
    // A fifth digit, as in "20241", rejects the year outright instead of reading "2024" from it.
    if (!DigitsAt(text, 0, 4) || DigitsAt(text, 4, 1))
        return std::nullopt;
    std::string frames;
    if (!haveYear)
        frames += AsciiFrame("TYER", text.substr(0, 4));
    // yyyy-MM-dd
    const bool hasDate = CharAt(text, 4, '-') && DigitsAt(text, 5, 2) && CharAt(text, 7, '-') &&
                         DigitsAt(text, 8, 2);
    if (!hasDate)
        return frames;
    if (!haveDate)
        frames +=
            AsciiFrame("TDAT", std::string(text.substr(8, 2)) + std::string(text.substr(5, 2)));
    // THH:mm
    const bool hasTime = CharAt(text, 10, 'T') && DigitsAt(text, 11, 2) && CharAt(text, 13, ':') &&
                         DigitsAt(text, 14, 2);
    // A time is looked for only after a full date: "2024-03-15T09:30" gives TIME "0930", while
    // "2024-03" gives TYER alone.
    if (hasTime && !haveTime)
        frames +=
            AsciiFrame("TIME", std::string(text.substr(11, 2)) + std::string(text.substr(14, 2)));
    return frames;
}

} // namespace control
