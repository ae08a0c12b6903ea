/*
 * Turns argv into the public fields. Whole-word long options are matched first. Every other word
 * is either a "-" flag, decided by its first character alone, or a plain argument kept in order in
 * Paths.
 */
#include "viewer/CMyCommandLineInfo.h"

#include "platform/PathEncoding.h"

namespace viewer {

void CMyCommandLineInfo::ParseParam(const std::u16string& parameter, bool isFlag) {
    if (!isFlag) {
        Paths.push_back(parameter);
        return;
    }
    // A bare "-" gives '\0' and, like unknown or upper-case letters, is ignored; "-hx" counts only
    // as h.
    switch (parameter.empty() ? u'\0' : parameter[0]) {
    case u'?':
    case u'h':
        UsageRequested = true;
        ConsoleMode = true;
        break;
    case u'a':
        ConsoleMode = true;
        break;
    case u'd':
        RecursiveScan = true;
        break;
    case u't':
        TextWindowFirst = true;
        break;
    // -x counts only after -t, so "-t -x" sets NoMainWindow while "-x -t" does not.
    case u'x':
        if (TextWindowFirst) {
            NoMainWindow = true;
            ConsoleMode = true;
        }
        break;
    default:
        break;
    }
}

void CMyCommandLineInfo::Parse(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        std::u16string argument = platform::PathToWide(argv[i]);
        if (argument == u"--help") {
            HelpRequested = true;
            continue;
        }
        if (argument == u"--version") {
            VersionRequested = true;
            continue;
        }
        // When both options appear, the later one wins.
        if (argument == u"--json" || argument == u"--json-lines") {
            Format = argument == u"--json" ? ReportFormat::Json : ReportFormat::JsonLines;
            ConsoleMode = true;
            continue;
        }
        // Any other "--" word reaches ParseParam as "-word", whose first character matches no
        // case, so it is ignored.
        bool isFlag = !argument.empty() && argument[0] == u'-';
        ParseParam(isFlag ? argument.substr(1) : argument, isFlag);
    }
}

std::u16string UsageText() {
    return u"Usage: Sonoprobe <FilePath> [-?] [-a] [-d]\n"
           u"where :\n"
           u"  -? or -h - shows this help screen\n"
           u"  -t - automatically open window \"Show Info As Text\" before or instead of the GUI\n"
           u"  -x - if option \"-t\" is present before, the GUI window does't opens\n"
           u"  -a - send information to the text file, defined by command line\n"
           u"  For console output mode <FilePath> may contain wildcards (for example "
           u"\"*.mp3\").\n"
           u"  In this case:\n"
           u"  -d - recursive scaning for all subdirs\n"
           u"  --json - the reports as one JSON array; --json-lines - one JSON object a line";
}

} // namespace viewer
