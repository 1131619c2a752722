// Kexal32 as a process on the offscreen platform: it shows its main window with the five device
// types, opens the object file named on its command line, and ends cleanly when closed; a file it
// cannot open ends it with 1. The program reports through its test report (StartProbe.h) and the
// sanitizers of this build watch it to the end.

#include "AppTestSupport.h"

#include "framework/testsupport/TempDir.h"
#include "kernel/KexbaseLib.h"
#include "kernel/records/ZuviDoc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Allocations that the platform's libraries keep until the process ends.
constexpr const char* kLeakSuppressions =
    "leak:libfontconfig\nleak:libQt6Gui\nleak:libQt6Core\nleak:libQt6Widgets\nleak:libdbus\n"
    "leak:libX11\nleak:libxcb\nleak:libglib\n";

struct ProcessRun {
    int exitCode = -1;
    std::vector<std::string> report; // the program's report lines
    std::string errors;              // what it wrote to its standard error
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Kexal32Process : public ::testing::Test {
protected:
    // Runs Kexal32 with these parameters until it ends (at most 60 s, then it is killed).
    ProcessRun Start(const std::vector<std::string>& parameters) {
        const std::string report = dir_.File("report.txt");
        const std::string errors = dir_.File("stderr.txt");
        const std::string suppressions = dir_.File("lsan.supp");
        std::ofstream(suppressions) << kLeakSuppressions;
        ::unlink(report.c_str());
        // A folder list, so that the start asks nothing about it.
        apptest::WriteFolderList(dir_.File("data") + "/Kexal32/Objdirs.log", dir_.Path());

        std::vector<std::string> env;
        const std::vector<std::string> own = {
            "KEXAL32_TEST_REPORT=" + report,
            "KEX_REGISTRY_USER=" + dir_.File("user.reg"),
            "KEX_REGISTRY_MACHINE=" + dir_.File("machine.reg"),
            "XDG_RUNTIME_DIR=" + dir_.Path(),
            "XDG_CONFIG_HOME=" + dir_.File("config"),
            "XDG_DATA_HOME=" + dir_.File("data"),
            std::string("QT_QPA_PLATFORM=offscreen"),
            "LSAN_OPTIONS=suppressions=" + suppressions,
        };
        // This test's own values in place of the ones inherited.
        for (char** e = environ; *e; ++e) {
            const std::string inherited = *e;
            const std::string name = inherited.substr(0, inherited.find('=') + 1);
            if (std::none_of(own.begin(), own.end(),
                             [&](const std::string& set) { return set.starts_with(name); }))
                env.push_back(inherited);
        }
        env.insert(env.end(), own.begin(), own.end());
        std::vector<std::string> words{KEX_KEXAL32};
        words.insert(words.end(), parameters.begin(), parameters.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ProcessRun run;
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << argv[0] << ": " << spawned;
            return run;
        }
        run.exitCode = WaitForEnd(pid);
        std::istringstream lines(ReadAll(report));
        for (std::string line; std::getline(lines, line);) run.report.push_back(line);
        run.errors = ReadAll(errors);
        return run;
    }

    // The exit code; a process that does not end within the deadline is killed (-1).
    static int WaitForEnd(pid_t pid) {
        const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        pollfd ended{pidfd, POLLIN, 0};
        const bool done = pidfd >= 0 && ::poll(&ended, 1, 60000) == 1;
        if (pidfd >= 0) ::close(pidfd);
        if (!done) {
            ADD_FAILURE() << "Kexal32 did not end in time";
            ::kill(pid, SIGKILL);
        }
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return done && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // An object file made here, as the kernel writes it.
    std::string NewObjectFile(const char* name) {
        KexbaseStart();
        {
            CZuviDoc doc;
            doc.m_bAutoDelete = FALSE;
            doc.m_strNodePath = dir_.File(name).c_str();
            EXPECT_EQ(doc.CreateNewFile(nullptr, 0), 1);
        }
        KexbaseEnd();
        return dir_.File(name) + ".kme";
    }

    static void ExpectNoSanitizerReport(const ProcessRun& run) {
        for (const char* mark : {"AddressSanitizer", "LeakSanitizer", "runtime error"})
            EXPECT_EQ(run.errors.find(mark), std::string::npos) << run.errors;
    }

    fw::test::TempDir dir_;
};

TEST_F(Kexal32Process, OpensTheNamedObjectFileAndEndsCleanlyWhenClosed) {
    const std::string path = NewObjectFile("4711");
    const ProcessRun run = Start({path});
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> expected = {
        "shown",   "type 24",         "type 48",          "type 32",         "type 8",
        "type 12", "template -1 103", "document " + path, "template -2 104", "template 48 10000",
    };
    EXPECT_EQ(run.report, expected);
    ExpectNoSanitizerReport(run);
}

TEST_F(Kexal32Process, AFileThatCannotBeOpenedEndsTheProgramWithOne) {
    const ProcessRun run = Start({dir_.File("missing.kme")});
    EXPECT_EQ(run.exitCode, 1);
    // The object document said why; no window was shown.
    ASSERT_EQ(run.report.size(), 1u);
    EXPECT_EQ(run.report[0].rfind("message Kexal32|Cannot open " + dir_.File("missing.kme"), 0), 0u)
        << run.report[0];
    ExpectNoSanitizerReport(run);
}

TEST_F(Kexal32Process, AnObjectNumberThatNoRegisterKnowsEndsTheProgramByItselfWithOne) {
    const ProcessRun run = Start({"-odd", "99999"});
    EXPECT_EQ(run.exitCode, 1);
    // Nothing was shown: no window, no message.
    EXPECT_TRUE(run.report.empty()) << run.report.front();
    ExpectNoSanitizerReport(run);
}

} // namespace
