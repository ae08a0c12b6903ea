#include "control/parsers/ParserCommon.h"
#include "control/parsers/Parsers.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

namespace control {
namespace {

constexpr const char* NonValidAC3 = "%s is non-valid AC3 file!";
// Files this short cannot hold the sync word and the bit stream information read below.
constexpr uint64_t MinimumLength = 21;
constexpr unsigned InfoBytes = 15;
// The bytes after the sync word that either syntax reads: AC-3 has its CRC word first, then
// fscod/frmsizecod and the bit stream information; E-AC-3 has stream type and frame size, then
// the sampling rate, block count, channel mode and LFE byte, then the bit stream id, which sits
// where AC-3 has it.
constexpr unsigned HeaderBytes = 2 + 1 + InfoBytes;
constexpr unsigned BsidByte = 3;
// Bit stream ids up to 10 use the AC-3 syntax (9 and 10 at reduced rates), 11 to 16 that of
// E-AC-3; higher ones are no stream either syntax describes.
constexpr unsigned LastAC3Bsid = 10;
constexpr unsigned LastEAC3Bsid = 16;
constexpr unsigned ReservedStreamType = 3;
constexpr unsigned SamplesPerBlock = 256;

constexpr const char* SamplingRates[4] = {"48", "44.1", "32", "0"};
constexpr const char* Bitrates[19] = {"32",  "40",  "48",  "56",  "64",  "80",  "96",
                                      "112", "128", "160", "192", "224", "256", "320",
                                      "384", "448", "512", "576", "640"};
constexpr const char* Layouts[8] = {"1+1",           "1/0 (C)",        "2/0 (L,R)",
                                    "3/0 (L,C,R)",   "2/1 (L,R,l)",    "3/1 (L,C,R,l)",
                                    "2/2 (L,R,l,r)", "3/2 (L,C,R,l,r)"};
// E-AC-3: by fscod, then by fscod2 when fscod is 3 (the reduced rates, always six blocks).
constexpr unsigned EAC3Rates[3] = {48000, 44100, 32000};
constexpr unsigned EAC3ReducedRates[3] = {24000, 22050, 16000};
constexpr const char* EAC3RateTexts[2][3] = {{"48", "44.1", "32"}, {"24", "22.05", "16"}};
constexpr unsigned EAC3Blocks[4] = {1, 2, 3, 6};
constexpr const char* CenterMixLevels[3] = {"-3.0 dB", "-4.5 dB", "-6.0 dB"};
constexpr const char* SurroundMixLevels[3] = {"-3.0 dB", "-6.0 dB", "0 dB"};
constexpr const char* RoomTypes[4] = {"", "Large room, X curve monitor", "Small room, flat monitor",
                                      ""};

// The bit stream information fields that the texts use; absent ones keep these defaults.
struct StreamInfo {
    unsigned acmod = 0;
    unsigned cmixlev = 3;
    unsigned surmixlev = 3;
    unsigned dsurmod = 0;
    unsigned lfeon = 0;
    unsigned roomtyp = 0;
};

bool HasSyncWord(platform::InputFile& file, uint64_t length) {
    std::memset(ScratchBuffer, 0, 2);
    if (length >= MinimumLength)
        file.Read(ScratchBuffer, 2);
    return ScratchBuffer[0] == 0x0B && ScratchBuffer[1] == 0x77;
}

// Takes the fields from the bit array, which holds the bytes after fscod/frmsizecod.
StreamInfo TakeStreamInfo() {
    StreamInfo info;
    BitCursor = 0;
    GetBits(5); // bsid
    GetBits(3); // bsmod
    info.acmod = GetBits(3);
    if ((info.acmod & 1) != 0 && info.acmod != 1)
        info.cmixlev = GetBits(2);
    if ((info.acmod & 4) != 0)
        info.surmixlev = GetBits(2);
    if (info.acmod == 2)
        info.dsurmod = GetBits(2);
    info.lfeon = GetBits(1);
    GetBits(5); // dialnorm
    if (GetBits(1) != 0)
        GetBits(8); // compr
    if (GetBits(1) != 0)
        GetBits(8); // langcod
    if (GetBits(1) != 0) {
        GetBits(5); // mixlevel
        info.roomtyp = GetBits(2);
    }
    return info;
}

std::u16string ChannelsText(unsigned acmod, bool surroundEncoded, bool lfe) {
    return FormatText("%s%s%s ch", Layouts[acmod], surroundEncoded ? " Surround Encoded" : "",
                      lfe ? " + LFE" : "");
}

void WriteAdditionalInfo(AnalysisRecord& record, const StreamInfo& info) {
    if (info.cmixlev < 3)
        record.AdditionalInfo = FormatText("Center mix level %s", CenterMixLevels[info.cmixlev]);
    else if (info.surmixlev < 3)
        record.AdditionalInfo =
            FormatText("Surround mix level %s", SurroundMixLevels[info.surmixlev]);
    else if (info.roomtyp != 0)
        record.AdditionalInfo = FormatText("%s", RoomTypes[info.roomtyp]);
}

// The first frame of an E-AC-3 stream: the rate, the layout, and the bitrate that its size
// and block count give. The whole file counts as audio at that rate.
int WriteEAC3Fields(AnalysisRecord& record, const uint8_t* bytes, uint64_t length,
                    const std::u16string& fileName) {
    const unsigned streamType = bytes[0] >> 6;
    const uint64_t frameBytes = ((uint64_t{bytes[0] & 0x07u} << 8 | bytes[1]) + 1) * 2;
    const unsigned fscod = bytes[2] >> 6;
    const unsigned code2 = (bytes[2] >> 4) & 3;
    const bool reduced = fscod == 3;
    if (streamType == ReservedStreamType || (reduced && code2 == 3))
        return ReportNonValid(record, fileName, NonValidAC3);
    const unsigned rate = reduced ? EAC3ReducedRates[code2] : EAC3Rates[fscod];
    const unsigned blocks = reduced ? 6 : EAC3Blocks[code2];
    const double kbps =
        static_cast<double>(frameBytes * 8 * rate) / (blocks * SamplesPerBlock) / 1000;

    record.Codec = u"E-AC3 Dolby Digital Plus";
    record.SamplingRate = FormatText("%s kHz", EAC3RateTexts[reduced][reduced ? code2 : fscod]);
    record.Bitrate = FormatText("%d kbps", static_cast<int>(kbps)); // truncated, as elsewhere
    record.Length = FormatLength(static_cast<double>(length) * 8 / 1000 / kbps);
    record.Channels = ChannelsText((bytes[2] >> 1) & 7, false, (bytes[2] & 1) != 0);
    return 0;
}

} // namespace

int ParseAC3(AnalysisRecord& record, platform::InputFile& file, std::u16string fileName) {
    const uint64_t length = file.GetLength();
    record.Codec = u"AC3 Dolby Digital";
    if (!HasSyncWord(file, length))
        return ReportNonValid(record, fileName, NonValidAC3);

    uint8_t header[HeaderBytes] = {};
    file.Read(header, sizeof header);
    const unsigned bsid = header[BsidByte] >> 3;
    if (bsid > LastEAC3Bsid)
        return ReportNonValid(record, fileName, NonValidAC3);
    if (bsid > LastAC3Bsid)
        return WriteEAC3Fields(record, header, length, fileName);

    const uint8_t* bytes = header + 2; // after the first CRC word
    const unsigned fscod = bytes[0] >> 6;
    const unsigned index = (bytes[0] >> 1) & 0x1F;

    record.SamplingRate = FormatText("%s kHz", SamplingRates[fscod]);
    const char* bitrate = index < std::size(Bitrates) ? Bitrates[index] : "undefined";
    record.Bitrate = FormatText("%s kbps", bitrate);
    // The whole file counts as audio at the first frame's rate.
    if (const long kbps = std::strtol(bitrate, nullptr, 10); kbps != 0)
        record.Length = FormatLength(static_cast<double>(length) * 8 / 1000 / kbps);

    SpreadBits(bytes + 1, InfoBytes);
    const StreamInfo info = TakeStreamInfo();
    record.Channels =
        ChannelsText(info.acmod, info.acmod == 2 && info.dsurmod == 2, info.lfeon == 1);
    WriteAdditionalInfo(record, info);
    return 0;
}

} // namespace control
