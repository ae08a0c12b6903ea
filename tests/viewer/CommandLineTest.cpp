/*
 * Checks how CMyCommandLineInfo turns an argument list into console, recursion and window flags,
 * the kept paths and the report format, and also checks the shape of the usage text. Each test
 * builds an argv through Parse, which puts a program name in front of the given arguments and
 * calls CMyCommandLineInfo::Parse on them.
 */
#include "tests/support/TestSupport.h"
#include "viewer/CMyCommandLineInfo.h"

#include <gtest/gtest.h>

namespace {

// The vector is taken by value, so inserting the program name as argv[0] does not change the
// caller's list.
viewer::CMyCommandLineInfo Parse(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "Sonoprobe");
    viewer::CMyCommandLineInfo info;
    info.Parse(static_cast<int>(arguments.size()), arguments.data());
    return info;
}

TEST(CommandLineTest, FlagsAndModes) {
    struct Case {
        std::vector<const char*> arguments;
        // The expected flags of one case, in the order they are checked below.
        bool console, recursive, textFirst, noMain, usage;
    } cases[] = {
        {{}, false, false, false, false, false},
        {{"-a"}, true, false, false, false, false},
        {{"-abc"}, true, false, false, false, false},            // only the first character counts
        {{"-A", "-T", "-D"}, false, false, false, false, false}, // upper case does nothing
        {{"-a", "-d", "x"}, true, true, false, false, false},
        {{"-?"}, true, false, false, false, true},
        {{"-h"}, true, false, false, false, true},
        {{"-x", "-t"}, false, false, true, false, false}, // -x before -t is ignored
        {{"-t", "-x", "f"}, true, false, true, true, false},
        {{"-", "-q"}, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        auto info = Parse(c.arguments);
        // Traces by the first argument only; the first case has none and is traced as "".
        SCOPED_TRACE(c.arguments.empty() ? "" : c.arguments[0]);
        EXPECT_EQ(c.console, info.ConsoleMode);
        EXPECT_EQ(c.recursive, info.RecursiveScan);
        EXPECT_EQ(c.textFirst, info.TextWindowFirst);
        EXPECT_EQ(c.noMain, info.NoMainWindow);
        EXPECT_EQ(c.usage, info.UsageRequested);
    }
}

TEST(CommandLineTest, PlainArgumentsAreKeptInOrderAndTheLastIsShown) {
    // The -a flag between the paths is not kept as a path; FilePath gives the last of the kept
    // paths.
    auto info = Parse({"/music/a.mp3", "-a", "/music/b.mp3"});
    ASSERT_EQ(2u, info.Paths.size());
    EXPECT_EQ(u"/music/a.mp3", info.Paths[0]);
    EXPECT_EQ(u"/music/b.mp3", info.FilePath());
    EXPECT_TRUE(Parse({}).FilePath().empty());
}

TEST(CommandLineTest, JsonOptionsChooseTheFormatAndConsoleMode) {
    struct Case {
        std::vector<const char*> arguments;
        viewer::ReportFormat format;
    } cases[] = {
        {{"-a", "x"}, viewer::ReportFormat::Text},
        {{"--json", "x"}, viewer::ReportFormat::Json},
        {{"-a", "--json-lines", "x"}, viewer::ReportFormat::JsonLines},
        {{"--json-lines", "--json"}, viewer::ReportFormat::Json}, // the last one counts
        {{"-a", "--jsonx"}, viewer::ReportFormat::Text},
    };
    // Each case has at least two arguments, so c.arguments[1] used in the message exists; every
    // case is expected to switch to console mode.
    for (const auto& c : cases) {
        auto info = Parse(c.arguments);
        EXPECT_EQ(c.format, info.Format) << c.arguments[1];
        EXPECT_TRUE(info.ConsoleMode);
    }
}

TEST(CommandLineTest, UsageTextHasTenLinesWithoutAFinalBreak) {
    std::u16string usage = viewer::UsageText();
    // Nine line breaks and no final one make ten lines.
    EXPECT_EQ(9, std::count(usage.begin(), usage.end(), u'\n'));
    EXPECT_NE(u'\n', usage.back());
    EXPECT_EQ(0u, usage.find(u"Usage: Sonoprobe <FilePath> [-?] [-a] [-d]\nwhere :\n"));
}

} // namespace
