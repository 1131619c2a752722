#pragma once
// A small program for the record windows' tests: an application with the templates of the
// object window, reports and two device types (a time record and a waveform record), a main
// frame whose status bar has the message pane and the three object panes, and builders of the
// records those windows show.

#include "framework/core/ObArray.h"
#include "framework/gui/Dialog.h"
#include "framework/gui/MDIFrameWnd.h"
#include "framework/gui/StatusBar.h"
#include "framework/gui/WinApp.h"
#include "framework/tests/DialogTestKit.h"
#include "kernel/model/PhEventSignal.h"
#include "kernel/model/PhTimeGraph.h"
#include "kernel/model/PhTlgEvent.h"
#include "kernel/model/PhTlgSignal.h"
#include "kernel/records/KexalDocTemplate.h"
#include "kernel/records/SigTradaDoc.h"
#include "kernel/records/TimeTradaDoc.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

class CFrameWnd;
class CView;

namespace rectest {

inline constexpr int32_t kTimeType = 48;
inline constexpr int32_t kWaveType = 8;
inline constexpr UINT IDR_TIME_RECORD = 29810;
inline constexpr UINT IDR_WAVE_RECORD = 29811;

// A telegram event of a plug-in: the telegram's level beside the kernel's fields.
class CTestTlgEvent : public CPhTlgEvent {
    DECLARE_SERIAL(CTestTlgEvent)
public:
    void Create(const CPhEvent* pOther) override;
    void Serialize(CArchive& ar) override;
    int32_t m_nLevel = 0;
};

// Registers the classes that records store (the kernel's and the test event).
void RegisterRecordClasses();
// The value classes the records use: "Voltage", "Current", "Power" and "Power.Cin".
void RegisterValueClasses();
// Fonts and colours of an empty profile.
void ResetLook();

// A time graph from `start` at `step` ms over `positions`, its values added with AddGraphValue.
std::unique_ptr<CPhTimeGraph> MakeTimeGraph(DWORD positions, int64_t step, int64_t start = 0);
// A value of that class, unit and samples f(p) at every position, in panel 0.
CPhValue& AddGraphValue(CPhTimeGraph& graph, const char* name, const char* cls, const char* unit,
                        const std::function<float(DWORD)>& f);
// `n` telegrams of 50 samples (value t shows telegram t, whose event is t) with scale 0 and
// panel 0.
std::unique_ptr<CPhTlgSignal> MakeTelegrams(int n);
// Telegram events of system 1 at 10 s steps, with these recording fields, of the test class.
CObArray* MakeTlgEvents(std::initializer_list<int> recordings);
// A triggered record of one waveform: period p µs, pre-trigger in µs, `count` samples.
std::unique_ptr<CPhEventSignal> MakeWaveform(DWORD period, DWORD preTrigger, DWORD count);

// The record's parts set as a plug-in sets them after a reception.
void PutTelegrams(CTimeTradaDoc& doc, int n, std::initializer_list<int> recordings);

// The main frame: a status bar with the message pane and panes 1 to 3.
class CRecordMainFrame : public CMDIFrameWnd {
    DECLARE_DYNCREATE(CRecordMainFrame)
public:
    int OnCreate(LPCREATESTRUCT lpcs) override;
    CStatusBar m_wndStatusBar;
};

// The program: templates 103 (object window), 104 (reports) and the two record types, the
// kernel's record texts and dialogs, the main frame shown and its bar handed to FunimSay.
class RecordProgram : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new record of the type in a window of the type's template (the record view); the
    // document belongs to its window.
    template <class Doc> Doc* OpenRecord(CKexalDocTemplate* tmpl, std::function<void(Doc&)> fill) {
        auto* doc = static_cast<Doc*>(tmpl->CreateNewDocument());
        EXPECT_NE(doc, nullptr);
        if (!doc) return nullptr;
        fill(*doc);
        EXPECT_EQ(CKexalDoc::CreateDocFrame(tmpl, doc), 1);
        Settle();
        return doc;
    }
    // Lets the windows show and lay themselves out.
    void Settle();
    // The text that pane 1, 2 or 3 of the status bar shows on the screen.
    QString PaneText(int pane) const;
    // The title that a view's frame shows on the screen.
    static QString FrameTitle(CView* view);
    // The first view of the document of that class.
    template <class View> View* ViewOf(CDocument& doc) {
        for (CView* view : doc.Views())
            if (auto* v = dynamic_cast<View*>(view)) return v;
        return nullptr;
    }
    // A command through the main frame, as a menu sends it to the active window.
    BOOL Command(UINT id);
    // Whether the update pass enables the command for the active window.
    bool IsEnabled(UINT id);

    std::unique_ptr<fw::test::TemplateModule> m_module;
    std::unique_ptr<CWinApp> m_app;
    CRecordMainFrame* m_main = nullptr;
    CKexalDocTemplate* m_object = nullptr;
    CKexalDocTemplate* m_report = nullptr;
    CKexalDocTemplate* m_time = nullptr;
    CKexalDocTemplate* m_wave = nullptr;
};

// The dialog that is up, for the steps of fw::test::RunModal.
inline CDialog& ActiveDialog() {
    return *static_cast<CDialog*>(CWnd::FromHandle(QApplication::activeModalWidget()));
}

} // namespace rectest
