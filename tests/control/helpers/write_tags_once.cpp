// One tag write of fixed texts into the file named on the command line, for tests that stop
// the writer from outside (a tracer that kills it at a chosen system call). Exit status 0 when
// the file was written, 1 when not, 2 for a usage error.
#include "control/writer/ID3v2TagWriter.h"
#include "platform/PathEncoding.h"

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    const bool written =
        control::WriteID3v2Tags(platform::PathToWide(argv[1]), u"Title", u"Artist", u"Album",
                                u"1999", u"Rock", u"A comment", u"3/12", true, 0);
    return written ? 0 : 1;
}
