// The program's command line, parameter by parameter as the framework hands them over.

#include "app/KexalCommandLineInfo.h"

#include "framework/gui/WinApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Expected parse results, compared field by field with what a fresh command-line object holds once
// the application has fed it one row's arguments. The rows share one application, so each row
// replaces its argument list before parsing.
struct Parsed {
    // The flags are compared as 0 or 1; envMode is a number: 1 for -XE, 2 for -xs, 3 for /xi, and
    // 0 for a bare -x or an unknown letter as in -xq.
    int openDevice, openViaNumber, firstRun, network, envMode;
    // Not always a path: after -odd or -odn it holds the number as typed, such as "12345".
    const char* file;
    const char* index;
    CCommandLineInfo::ShellCommand shell;
};

TEST(KexalCommandLine, EveryFormFillsItsFields) {
    struct Case {
        std::vector<CString> argv;
        Parsed expected;
    };
    using S = CCommandLineInfo;
    // An object named after an option leaves the shell command at FileNew, while a bare file name
    // gives FileOpen. Surplus parameters change nothing.
    const Case cases[] = {
        {{}, {0, 0, 0, 0, 0, "", "", S::FileNew}},
        {{"/data/4711.kme"}, {0, 0, 0, 0, 0, "/data/4711.kme", "", S::FileOpen}},
        {{"4711.kme", "second"}, {0, 0, 0, 0, 0, "4711.kme", "", S::FileOpen}},
        {{"-on", "4711"}, {1, 0, 0, 0, 0, "4711", "", S::FileNew}},
        {{"/ON", "4711", "2"}, {1, 0, 0, 0, 0, "4711", "2", S::FileNew}},
        {{"-On", "4711", "2", "dropped"}, {1, 0, 0, 0, 0, "4711", "2", S::FileNew}},
        {{"-odd", "12345", "1"}, {0, 1, 0, 0, 0, "12345", "1", S::FileNew}},
        {{"/ODN", "12345"}, {0, 1, 0, 1, 0, "12345", "", S::FileNew}},
        {{"-xs"}, {0, 0, 1, 0, 2, "", "", S::FileNew}},
        {{"-XE"}, {0, 0, 1, 0, 1, "", "", S::FileNew}},
        {{"/xi"}, {0, 0, 1, 0, 3, "", "", S::FileNew}},
        {{"-x"}, {0, 0, 1, 0, 0, "", "", S::FileNew}},
        {{"-xq"}, {0, 0, 1, 0, 0, "", "", S::FileNew}},
        // Options reach the framework too.
        {{"-on", "4711", "-Embedding"}, {1, 0, 0, 0, 0, "4711", "", S::FileOpen}},
    };
    CWinApp app("KexTest");
    for (const Case& c : cases) {
        std::string line;
        for (const CString& a : c.argv) line += a.str() + " ";
        app.m_arguments = c.argv;
        // Made anew for each row, so that no flag or name set by an earlier row carries over.
        CKexalCommandLineInfo info;
        app.ParseCommandLine(info);
        EXPECT_EQ(info.m_bOpenDevice, c.expected.openDevice) << line;
        EXPECT_EQ(info.m_bOpenViaNumber, c.expected.openViaNumber) << line;
        EXPECT_EQ(info.m_bFirstRun, c.expected.firstRun) << line;
        EXPECT_EQ(info.m_bNetwork, c.expected.network) << line;
        EXPECT_EQ(info.m_nEnvMode, c.expected.envMode) << line;
        EXPECT_EQ(info.m_strFileName.str(), c.expected.file) << line;
        EXPECT_EQ(info.m_strDeviceIndex.str(), c.expected.index) << line;
        EXPECT_EQ(info.m_nShellCommand, c.expected.shell) << line;
        // The expectation comes from the joined arguments, not from the table. The search is
        // case-sensitive, so a row spelled "-embedding" would expect FALSE.
        EXPECT_EQ(info.m_bRunEmbedded != FALSE, line.find("Embedding") != std::string::npos)
            << line;
    }
}

} // namespace
