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

// E-AC-3 keeps its mix levels in 3-bit codes of a finer scale than AC-3's; the texts are
// written as AC-3 writes its own. Surround codes 0 to 2 are reserved and read as 3.
constexpr const char* EAC3CenterMixLevels[8] = {"+3.0 dB", "+1.5 dB", "0.0 dB",  "-1.5 dB",
                                                "-3.0 dB", "-4.5 dB", "-6.0 dB", "-inf dB"};
constexpr const char* EAC3SurroundMixLevels[8] = {"-1.5 dB", "-1.5 dB", "-1.5 dB", "-1.5 dB",
                                                  "-3.0 dB", "-4.5 dB", "-6.0 dB", "-inf dB"};
constexpr unsigned NoMixLevel = 8;
// The fields after the bit stream id that an E-AC-3 header may carry, mixing and
// informational metadata, can take some hundred bytes.
constexpr unsigned EAC3InfoBytes = 128;

struct EAC3Metadata {
    unsigned centerMixLevel = NoMixLevel;
    unsigned surroundMixLevel = NoMixLevel;
    unsigned dsurmod = 0;
    unsigned roomtyp = 0;
};

struct EAC3Frame {
    unsigned streamType;
    unsigned acmod;
    bool lfe;
    unsigned blocks;
    bool reduced;
};

// Walks the mixing metadata, where the Lo/Ro mix levels are; the rest is skipped.
void TakeEAC3Mixing(const EAC3Frame& frame, unsigned programs, EAC3Metadata& meta) {
    if (frame.acmod > 2) {
        GetBits(2); // dmixmod
        if ((frame.acmod & 1) != 0) {
            GetBits(3); // Lt/Rt
            meta.centerMixLevel = GetBits(3);
        }
        if ((frame.acmod & 4) != 0) {
            GetBits(3); // Lt/Rt
            meta.surroundMixLevel = GetBits(3);
        }
    }
    if (frame.lfe && GetBits(1) != 0)
        GetBits(5); // lfemixlevcod
    if (frame.streamType != 0)
        return;
    for (unsigned p = 0; p < programs; ++p)
        if (GetBits(1) != 0)
            GetBits(6); // pgmscl
    if (GetBits(1) != 0)
        GetBits(6);       // extpgmscl
    switch (GetBits(2)) { // mixdef
    case 1:
        GetBits(5);
        break;
    case 2:
        GetBits(12);
        break;
    case 3:
        BitCursor += (GetBits(5) + 2u) * 8;
        break;
    default:
        break;
    }
    if (frame.acmod < 2)
        for (unsigned p = 0; p < programs; ++p)
            if (GetBits(1) != 0)
                GetBits(14); // panmean, paninfo
    if (GetBits(1) != 0)     // frmmixcfginfoe
        for (unsigned block = 0; block < frame.blocks; ++block)
            if (frame.blocks == 1 || GetBits(1) != 0)
                GetBits(5);
}

// The bit array holds the bytes from the one with the bit stream id on.
EAC3Metadata TakeEAC3Metadata(const EAC3Frame& frame) {
    EAC3Metadata meta;
    const unsigned programs = frame.acmod == 0 ? 2 : 1; // dual mono has two of each
    BitCursor = 5;                                      // after bsid
    for (unsigned p = 0; p < programs; ++p) {
        GetBits(5); // dialnorm
        if (GetBits(1) != 0)
            GetBits(8); // compr
    }
    if (frame.streamType == 1 && GetBits(1) != 0)
        GetBits(16); // chanmap
    if (GetBits(1) != 0)
        TakeEAC3Mixing(frame, programs, meta);
    if (GetBits(1) != 0) { // infomdate
        GetBits(5);        // bsmod, copyrightb, origbs
        if (frame.acmod == 2) {
            meta.dsurmod = GetBits(2);
            GetBits(2); // dheadphonmod
        }
        if (frame.acmod >= 6)
            GetBits(2); // dsurexmod
        for (unsigned p = 0; p < programs; ++p) {
            if (GetBits(1) != 0) {
                GetBits(5); // mixlevel
                const unsigned roomtyp = GetBits(2);
                if (p == 0)
                    meta.roomtyp = roomtyp;
                GetBits(1); // adconvtyp
            }
        }
    }
    return meta;
}

void WriteEAC3AdditionalInfo(AnalysisRecord& record, const EAC3Metadata& meta) {
    if (meta.centerMixLevel != NoMixLevel)
        record.AdditionalInfo =
            FormatText("Center mix level %s", EAC3CenterMixLevels[meta.centerMixLevel]);
    else if (meta.surroundMixLevel != NoMixLevel)
        record.AdditionalInfo =
            FormatText("Surround mix level %s", EAC3SurroundMixLevels[meta.surroundMixLevel]);
    else if (meta.roomtyp != 0)
        record.AdditionalInfo = FormatText("%s", RoomTypes[meta.roomtyp]);
}

// The first frame of an E-AC-3 stream: the rate, the layout, and the bitrate that its size
// and block count give. The whole file counts as audio at that rate.
int WriteEAC3Fields(AnalysisRecord& record, const uint8_t* bytes, const uint8_t* fromBsid,
                    uint64_t length, const std::u16string& fileName) {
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
    const EAC3Frame frame{streamType, (bytes[2] >> 1) & 7u, (bytes[2] & 1) != 0, blocks, reduced};
    SpreadBits(fromBsid, EAC3InfoBytes);
    const EAC3Metadata meta = TakeEAC3Metadata(frame);
    record.Channels = ChannelsText(frame.acmod, frame.acmod == 2 && meta.dsurmod == 2, frame.lfe);
    WriteEAC3AdditionalInfo(record, meta);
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
    if (bsid > LastAC3Bsid) {
        uint8_t fromBsid[EAC3InfoBytes] = {};
        file.Seek(2 + BsidByte, platform::InputFile::Origin::Begin);
        file.Read(fromBsid, EAC3InfoBytes);
        return WriteEAC3Fields(record, header, fromBsid, length, fileName);
    }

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
