/*
 * Makes MP3 test files whose ID3 tag takes one of four shapes. MakeTaggedFile first asks
 * EncodedFiles whether files can be made and has it make one at the path. It then runs the
 * embedded Python script with python3, passing the quoted path and the name that TagKindName gives
 * for the kind. The script deletes whatever tag the file has and, unless the name is "none",
 * writes a fresh tag of the asked shape.
 */
#include "tests/tagger/journal/TaggedFiles.h"

#include "tests/support/TestSupport.h"
#include "tests/tagger/commands/EncodedFiles.h"

namespace journaltest {
namespace {

using commandtest::EncodedFiles;

// Rewrites the tag of the file in the first argument as the second argument says.
constexpr char Script[] = R"(import sys
from mutagen.id3 import ID3, APIC, TIT2, TPE1, TALB, COMM, TRCK, Encoding
path, kind = sys.argv[1], sys.argv[2]
tags = ID3(path)
tags.delete(path)
if kind == 'none':
    sys.exit(0)
tags = ID3()
if kind == 'cover':
    tags.add(TIT2(encoding=Encoding.UTF16, text='Über den Wolken'))
    tags.add(TPE1(encoding=Encoding.UTF16, text='Кино'))
    tags.add(APIC(encoding=Encoding.LATIN1, mime='image/png', type=3, desc='',
                  data=bytes(range(256)) * 64))
    tags.save(path, v2_version=3)
elif kind == 'latin1':
    tags.add(TIT2(encoding=Encoding.LATIN1, text='Café Olé'))
    tags.add(TALB(encoding=Encoding.LATIN1, text='Señor'))
    tags.add(TRCK(encoding=Encoding.LATIN1, text='7'))
    tags.save(path, v2_version=3)
else:
    tags.add(TIT2(encoding=Encoding.UTF8, text='Grüße aus 東京'))
    tags.add(COMM(encoding=Encoding.UTF8, lang='deu', desc='', text='ein Kommentar'))
    tags.save(path, v2_version=4)
)";

} // namespace

// The names must match the strings the script tests in sys.argv[2]; "v24" has no test of its own
// there and is taken by the script's final else branch.
const char* TagKindName(TagKind kind) {
    switch (kind) {
    case TagKind::CoverArt:
        return "cover";
    case TagKind::EightBit:
        return "latin1";
    case TagKind::Version24:
        return "v24";
    case TagKind::None:
        return "none";
    }
    // Reached only for a value outside the four enumerators.
    return "";
}

bool MakeTaggedFile(const std::string& path, TagKind kind, std::string& why) {
    // Returns before any file is made; Available fills why.
    if (!EncodedFiles::Available(why))
        return false;
    // Any tag this file gets here is deleted by the script before it writes its own.
    EncodedFiles::Make(path, {{"title", "x"}});
    // The script and the path go through Quote; the kind name is one of four fixed words and is
    // passed as it is.
    const int status =
        testsupport::RunCommand("/usr/bin/python3 -c " + EncodedFiles::Quote(Script) + " " +
                                EncodedFiles::Quote(path) + " " + TagKindName(kind));
    // why is set only on failure and is left as it was on success.
    if (status != 0)
        why = "mutagen could not tag the file";
    return status == 0;
}

} // namespace journaltest
