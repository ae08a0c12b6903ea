#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace control {

// Replaces the ID3v2 tag at the start of a file with a version 2.3 tag of seven texts: TPE1,
// TALB, TIT2, TRCK, TCON, TYER and, when not empty, COMM; a text that stays empty where the
// old tag has no frame for its field gets no frame. The other frames of the old tag
// (cover art, lyrics, user texts and so on, from a version 2.2, 2.3 or 2.4 tag) follow them
// as version 2.3 frames; everything after the old tag, the audio and any tag at the end, is
// kept byte for byte. A text equal to what an analysis with the code page shows of the old
// tag is the user's unchanged text: its old frame stays instead of a new one, so nothing that
// the reading cut or left out is lost. The Unicode form stores UTF-16 text, the 8-bit form the
// bytes of the code page (0 is the locale's ANSI code page), or UTF-16 for a text that the code
// page cannot hold whole.
//
// Before the finished new file replaces the old one, it is read back through the component's
// reader and must hold the new tag byte for byte (the written fields as the reader shows the
// texts given, the kept frames as converted), the old file's audio bytes behind it (a digest
// taken while copying), and the MPEG audio where the tag ends with the header it had before;
// a difference fails the write with a message that says what differed.
//
// True when the file was rewritten. False, with the file untouched and no temporary file
// left, when it cannot be opened or locked, is no regular file or read-only, holds no MPEG
// audio that the analysis of a file of its name finds (no ".mp3" name, a FLAC file, a text, an
// empty file), has other names (hard links, which the new file would split off: a message
// names them), its folder takes
// no new file, its old tag claims more bytes than the file holds or holds a frame that version
// 2.3 cannot carry, another program changed the file during the write, a file operation
// fails, or anything else goes wrong; a failure while the new content is written is also
// shown in a message box ("Error!"). An 8-bit form with a code page that has no converter
// throws platform::ConversionError before any file is touched. Each text is taken up to its
// first zero character.
bool WriteID3v2Tags(const std::u16string& file, const std::u16string& title,
                    const std::u16string& artist, const std::u16string& album,
                    const std::u16string& year, const std::u16string& genre,
                    const std::u16string& comment, const std::u16string& trackNum, bool useUnicode,
                    uint32_t codePage);

// Crash and failure tests stop a write at each of its checkpoints: the hook is called with
// 1, 2, 3, ... at every point where a crash or a file error could strike, from the creation
// of the temporary file on. A platform::FileError thrown from a checkpoint counts as a failed
// file operation, except from the last one, which follows the replacement. An empty hook
// removes it.
using ID3v2WriteCheckpointHook = std::function<void(unsigned checkpoint)>;
void SetID3v2WriteCheckpointHook(ID3v2WriteCheckpointHook hook);

// Tests of the proof put a fault into a write: the hook gets each piece of the new file (its
// offset there and its bytes, which it may change) on its way into the temporary file. An
// empty hook removes it.
using ID3v2WriteFaultHook = std::function<void(uint64_t offset, std::string& bytes)>;
void SetID3v2WriteFaultHook(ID3v2WriteFaultHook hook);
// Each write is proven before it replaces the file; off only to measure what that costs.
void SetID3v2WriteProof(bool on);

} // namespace control
