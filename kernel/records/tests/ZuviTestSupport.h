#pragma once
// Test support for object documents: an application with the test recorder type's template and
// a main frame, the kernel's object strings, object files in a fresh folder, the layout checker,
// and the crash helper as a child process.

#include "framework/core/ChangeSeam.h"
#include "framework/core/File.h"
#include "framework/core/ObArray.h"
#include "framework/core/Resources.h"
#include "framework/gui/MDIFrameWnd.h"
#include "framework/gui/View.h"
#include "framework/gui/WinApp.h"
#include "framework/gui/Wnd.h"
#include "framework/testsupport/TempDir.h"
#include "kernel/records/DeviceType.h"
#include "kernel/records/EmeItem.h"
#include "kernel/records/TradaPoznDlg.h"
#include "kernel/records/TraseDoc.h"
#include "kernel/records/ZuviDoc.h"
#include "kernel/records/ZuviTreeCtrl.h"
#include "tools/objtest/ObjFileCheck.h"
#include "tools/objtest/TestDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace zuvitest {

using Bytes = std::vector<uint8_t>;

inline Bytes ReadBytes(const std::string& path) {
    return fw::ReadWholeFile(path.c_str());
}

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
    CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    f.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    f.Close();
}

inline bool Exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

// The checker's verdict as a test assertion.
#define EXPECT_LAYOUT_HOLDS(path)                                                                  \
    do {                                                                                           \
        const objcheck::Layout layout_ = objcheck::CheckObjectFile(std::string(path));             \
        EXPECT_TRUE(layout_.problems.empty()) << objcheck::Problems(layout_);                      \
    } while (0)

// The object view's tree steps as text: "insert <parent name> <entry name>", "delete <name>".
class CRecordingTreeView : public CView, public IZuviTreeCtrl {
public:
    void OnDraw(CDC*) override {}
    fw::TreeItemHandle* InsertEmeItem(fw::TreeItemHandle* parent, const CEmeItem& entry) override {
        names_.push_back(entry.GetName());
        steps_.push_back("insert " + Name(parent) + " " + entry.GetName());
        return Handle(names_.size() - 1);
    }
    void DeleteEmeItem(fw::TreeItemHandle* item) override {
        steps_.push_back("delete " + Name(item));
    }
    // A handle for an entry of the built tree.
    fw::TreeItemHandle* Adopt(CEmeItem& entry) {
        names_.push_back(entry.GetName());
        entry.m_hTreeItem = Handle(names_.size() - 1);
        return entry.m_hTreeItem;
    }
    std::vector<std::string> steps_;

private:
    static fw::TreeItemHandle* Handle(size_t i) {
        return reinterpret_cast<fw::TreeItemHandle*>(static_cast<uintptr_t>(i + 1));
    }
    std::string Name(fw::TreeItemHandle* item) const {
        const size_t i = reinterpret_cast<uintptr_t>(item) - 1;
        return i < names_.size() ? names_[i] : "?";
    }
    std::vector<std::string> names_;
};

// An application with the test type, its template and a main frame; object files in a folder.
class ZuviTest : public ::testing::Test {
protected:
    void SetUp() override {
        fw::RegisterResourceModule("ZuviTest").AddStrings(EmeItemStrings());
        fw::FindResourceModule("ZuviTest")->AddStrings(ZuviDocStrings());
        AddTradaPoznTemplate(*fw::FindResourceModule("ZuviTest"));
        fw::RegisterClasses({RUNTIME_CLASS(CEmeItem), RUNTIME_CLASS(CZuviDoc)});
        testdev::RegisterClasses();
        fw::test::ClearDeviceTypes();
        type_ = std::make_unique<CTestDeviceType>();
        app_ = std::make_unique<CWinApp>("ZuviTest");
        testdev::AddTemplates(*app_);
        auto* main = new CMDIFrameWnd;
        ASSERT_TRUE(main->LoadFrame(9100));
        app_->m_pMainWnd = main;
    }
    void TearDown() override {
        docs_.clear();
        app_->CloseAllDocuments(TRUE);
        if (app_->m_pMainWnd) app_->m_pMainWnd->DestroyWindow();
        fw::FlushDestroyedWindows();
        app_.reset();
        fw::test::ClearDeviceTypes();
        type_.reset();
        fw::UnregisterResourceModule("ZuviTest");
    }

    std::string Node(const char* name = "4711") const { return dir_.File(name); }
    std::string Path(const char* name = "4711") const { return Node(name) + ".kme"; }

    // A new object file; the document stays with the test.
    CZuviDoc& NewObject(const char* name = "4711") {
        CZuviDoc& doc = AddDoc();
        doc.m_strNodePath = Node(name).c_str();
        EXPECT_EQ(doc.CreateNewFile(nullptr, 0), 1);
        return doc;
    }
    // The object file opened in a new document.
    CZuviDoc& Open(const char* name = "4711") {
        CZuviDoc& doc = AddDoc();
        EXPECT_TRUE(doc.OnOpenDocument(Path(name).c_str()));
        return doc;
    }
    CZuviDoc& AddDoc() {
        docs_.push_back(std::make_unique<CZuviDoc>());
        docs_.back()->m_bAutoDelete = FALSE; // the test owns it
        return *docs_.back();
    }
    // A record of the test type stored; its document goes again. The result of the store.
    static int Append(CZuviDoc& doc, const char* name, int64_t begin, uint32_t samples = 4,
                      uint32_t seed = 1) {
        return testdev::StoreNew(doc, testdev::NewRecord(name, begin, samples, seed));
    }
    static int AppendDevice(CZuviDoc& doc, const char* name, const char* deviceName) {
        return testdev::StoreNew(doc, testdev::NewDevice(name, deviceName));
    }
    // The object "base" written: 0 Devices, 1 Dev, 2 Records, 3 A, 4 B.
    void NewBase() {
        CZuviDoc& base = NewObject("base");
        ASSERT_EQ(AppendDevice(base, "Dev", "settings"), 1);
        ASSERT_EQ(Append(base, "A", 1000, 24), 1);
        ASSERT_EQ(Append(base, "B", 2000, 24), 1);
    }
    static int Find(const CZuviDoc& doc, const char* name) {
        for (int i = 0; i < doc.GetEmeCount(); ++i)
            if (std::strcmp(doc.GetEme(i)->GetName(), name) == 0) return i;
        return -1;
    }
    static std::vector<std::string> Names(const CZuviDoc& doc) {
        std::vector<std::string> names;
        for (int i = 0; i < doc.GetEmeCount(); ++i) names.push_back(doc.GetEme(i)->GetName());
        return names;
    }

    // Runs the crash helper's operation (its words after the options, the node "run" among
    // them) on "run", a copy of `base`: once to its end, then ended before each of its changing
    // calls. After every end the next open finds the file up to its entry list as before or as
    // the finished operation leaves it, with no rollback file left, the layout holds, and a
    // further record goes in and leaves no working copy. `finished` looks at what the whole run
    // left.
    void ExpectEveryEndBeforeOrAfter(const Bytes& base, const std::vector<std::string>& operation,
                                     const std::function<void()>& finished = {});

    fw::test::TempDir dir_;
    std::unique_ptr<CTestDeviceType> type_;
    std::unique_ptr<CWinApp> app_;
    std::vector<std::unique_ptr<CZuviDoc>> docs_;
};

// A child process, its standard input and output on pipes: by default the crash helper.
class Helper {
public:
    explicit Helper(const std::vector<std::string>& args, const char* program = KEX_ZUVI_HELPER) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> words{program};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, program, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        in_ = in[1];
        out_ = out[0];
    }
    ~Helper() {
        if (pid_ > 0) {
            Kill();
        }
        if (in_ >= 0) ::close(in_);
        if (out_ >= 0) ::close(out_);
    }
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    // The next line of its output ("" at its end).
    std::string ReadLine() {
        std::string line;
        char c;
        while (::read(out_, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }
    void Resume() { EXPECT_EQ(::write(in_, "g\n", 2), 2); }
    // Its exit code (-1 when it did not exit normally).
    int Wait() {
        int status = 0;
        if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void Kill() {
        ::kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
};

// Runs the helper to its end: its exit code and the changing calls it made.
struct HelperRun {
    int exitCode = -1;
    unsigned passes = 0;
};
inline HelperRun RunHelper(const std::vector<std::string>& args) {
    Helper helper(args);
    HelperRun run;
    const std::string line = helper.ReadLine();
    std::sscanf(line.c_str(), "passes %u", &run.passes);
    run.exitCode = helper.Wait();
    return run;
}

// The crash helper's words: ended before changing call `at` (0: not ended), then the operation.
inline std::vector<std::string> HelperArgs(uint32_t at, const std::vector<std::string>& operation) {
    std::vector<std::string> args;
    if (at) args = {"--at", std::to_string(at)};
    args.insert(args.end(), operation.begin(), operation.end());
    return args;
}

// The bytes up to the end of the entry list.
inline Bytes UpToList(const Bytes& bytes) {
    const objcheck::Layout layout = objcheck::CheckObjectFile(bytes);
    return Bytes(bytes.begin(), bytes.begin() + std::min<size_t>(layout.listEnd, bytes.size()));
}

inline bool BeginsWith(const Bytes& bytes, const Bytes& head) {
    return bytes.size() >= head.size() && std::equal(head.begin(), head.end(), bytes.begin());
}

inline void ZuviTest::ExpectEveryEndBeforeOrAfter(const Bytes& base,
                                                  const std::vector<std::string>& operation,
                                                  const std::function<void()>& finished) {
    WriteBytes(Path("run"), base);
    const HelperRun whole = RunHelper(HelperArgs(0, operation));
    ASSERT_EQ(whole.exitCode, 0);
    ASSERT_GT(whole.passes, 0u);
    const Bytes before = UpToList(base);
    const Bytes after = UpToList(ReadBytes(Path("run")));
    ASSERT_NE(before, after);
    if (finished) finished();

    for (uint32_t n = 1; n <= whole.passes; ++n) {
        SCOPED_TRACE("ended before changing call " + std::to_string(n));
        ::unlink((Node("run") + "._KJ").c_str());
        ::unlink((Node("run") + "._KM").c_str());
        WriteBytes(Path("run"), base);
        ASSERT_EQ(RunHelper(HelperArgs(n, operation)).exitCode, fw::kSeamExitCode);

        CZuviDoc& doc = Open("run");
        const Bytes now = ReadBytes(Path("run"));
        EXPECT_TRUE(BeginsWith(now, before) || BeginsWith(now, after));
        EXPECT_FALSE(Exists(Node("run") + "._KJ"));
        EXPECT_LAYOUT_HOLDS(Path("run"));

        EXPECT_EQ(Append(doc, "Further", 9000), 1);
        EXPECT_LAYOUT_HOLDS(Path("run"));
        EXPECT_FALSE(Exists(Node("run") + "._KM"));
        docs_.clear();
    }
}

} // namespace zuvitest
