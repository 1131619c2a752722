#pragma once
// The program in the test process: the kernel bound with one test device type (time records of
// type 48 in the kernel's standard record window), the application's start step run without a
// command line, and the record windows opened in it (the records' builders are the record
// windows' tests' own: kernel/records/tests/RecordTestSupport.h).

#include "app/Kexal32App.h"
#include "app/LibraryBinding.h"
#include "app/MainFrame.h"
#include "framework/testsupport/MemorySettings.h"
#include "framework/testsupport/TempDir.h"
#include "kernel/model/PhEventSignal.h"
#include "kernel/model/PhTimeGraph.h"
#include "kernel/records/DeviceType.h"
#include "kernel/records/KexalDocTemplate.h"
#include "kernel/records/SigTradaDoc.h"
#include "kernel/records/TimeTradaDoc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CView;

namespace apptest {

inline constexpr int32_t kTestType = 48;
inline constexpr int32_t kWaveType = 8;
inline constexpr UINT IDR_TEST_RECORD = 29810;
inline constexpr UINT IDR_WAVE_RECORD = 29811;

// The test device type: counts its SaveDevice calls; a standard-ranges page class when given.
// Time records in the kernel's standard window, or with `waveform` waveform records.
class CTestDeviceType final : public CDeviceType {
public:
    CTestDeviceType(int32_t number, const CRuntimeClass* page, bool waveform = false);
    void SaveDevice() override { ++saved; }
    int saved = 0;
};

// The application's start, loop and end with these arguments and these libraries bound, as main
// runs them; the exit code.
int RunProgram(std::vector<CString> arguments, std::span<const BoundLibrary> libraries);

// A folder list for the object manager at `dirsLog`: the one folder `root`, so that a start finds
// a list and asks nothing.
void WriteFolderList(const std::string& dirsLog, const std::string& root);

// Runs each case with its own runtime folder and folder list (the one folder m_files), the C
// number locale kept, the device-type table empty before and after.
class ProgramCase : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Binds the kernel and the test type(s) (none when `types` is empty), makes the application
    // and runs its start step with these arguments; false when it failed.
    bool Start(std::vector<CString> arguments = {},
               std::vector<std::function<CDeviceType*()>> types = {}, bool withPlugins = false);
    // Closes the main window as its user does, runs the exit step; its exit code.
    int Close();
    // The application's start and loop and end with these arguments, as main runs them (the
    // test types bound); `whileRunning` runs once the main window shows (never when the start
    // ends before). The exit code.
    int Run(std::vector<CString> arguments, const std::function<void()>& whileRunning);

    CMainFrame* Main() const;
    // A command sent to the main window as a menu sends it.
    BOOL Command(UINT id);
    // Whether the update pass enables the command for the active window.
    bool IsEnabled(UINT id);
    // Whether it checks the command's item.
    bool IsChecked(UINT id);
    // Lets windows show and lay themselves out.
    static void Settle();

    // A record of the test type (its device index: the record number less 1) in a window of its
    // template; the document belongs to the window.
    CTimeTradaDoc* OpenRecord(std::unique_ptr<CPhTimeGraph> graph, const char* nodePath = "",
                              int deviceIndex = 0);
    // A waveform record of the waveform type in a window of its template.
    CSigTradaDoc* OpenWaveform(std::unique_ptr<CPhEventSignal> signal, const char* nodePath);
    // The first view of the document.
    static CView* FirstView(CDocument& doc);

    std::unique_ptr<CKexal32App> m_app;
    std::unique_ptr<LibraryBinding> m_binding;
    fw::test::MemorySettings m_settings; // this case's own registry
    fw::test::TempDir m_runtime;
    fw::test::TempDir m_files;

private:
    std::string m_numeric;
    std::vector<BoundLibrary> m_libraries;
};

} // namespace apptest
