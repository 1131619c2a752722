// The common graph: which open graphs take part and how they are labelled, the new window with
// its own document, and a common graph that cannot be built.

#include "AppTestSupport.h"

#include "app/CommonGraph.h"
#include "app/ProgramIds.h"
#include "framework/gui/QtText.h"
#include "framework/gui/View.h"
#include "framework/tests/DialogTestKit.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/model/PhPanel.h"
#include "kernel/model/PhValue.h"
#include "kernel/records/TimeTradaView.h"
#include "kernel/records/TradaPoznDlg.h"
#include "kernel/records/tests/RecordTestSupport.h"
#include "kernel/testsupport/LocalTime.h"

#include <QApplication>
#include <QMdiArea>

namespace {

using apptest::CTestDeviceType;
using apptest::ProgramCase;

constexpr int64_t kDay = 86400000;
// Wednesday, 10 January 2024, 12:00, in the system's milliseconds.
int64_t Wednesday() {
    return phtest::LocalTime(2024, 1, 10, 12);
}

class CommonGraph : public ProgramCase {
protected:
    bool StartWithTypes() {
        return Start({}, {[] { return new CTestDeviceType(apptest::kTestType, nullptr); },
                          [] { return new CTestDeviceType(apptest::kWaveType, nullptr, true); }});
    }
    // A record of the object 123_75 with one value, selected or not.
    CTimeTradaDoc* Record(int deviceIndex, bool selected, int64_t step = 60000,
                          int64_t start = Wednesday()) {
        auto graph = rectest::MakeTimeGraph(60, step, start);
        CPhValue& value = rectest::AddGraphValue(*graph, "U1", "Voltage", "V",
                                                 [](DWORD p) { return float(230 + p % 3); });
        if (selected) value.m_dwFlags |= PH_VAL_SELECTED;
        return OpenRecord(std::move(graph), m_files.File("123_75").c_str(), deviceIndex);
    }
    int Windows() const { return int(Main()->MdiArea()->subWindowList().size()); }
};

TEST_F(CommonGraph, EveryViewOfASelectedTimeGraphTakesPartWithItsLabel) {
    ASSERT_TRUE(StartWithTypes());
    EXPECT_FALSE(IsEnabled(ID_KEXAL_COMMON_GRAPH));
    CTimeTradaDoc* first = Record(0, true);
    ASSERT_NE(first, nullptr);
    // The same record in a second window counts again.
    ASSERT_EQ(first->CreatePresentView(RUNTIME_CLASS(CTimeTradaView)), 1);
    Record(1, true);
    Record(2, false);                                // nothing selected
    auto wave = rectest::MakeWaveform(1000, 0, 200); // selected, but no time graph
    wave->GetValue(0)->m_dwFlags |= PH_VAL_SELECTED;
    OpenWaveform(std::move(wave), m_files.File("9_75").c_str());
    Settle();

    std::vector<CPhTimeGraph*> graphs;
    std::vector<CString> labels;
    EXPECT_EQ(CollectMarkedGraphs(*m_app, &graphs, &labels), 3);
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0], CString("123:1"));
    EXPECT_EQ(labels[1], CString("123:1"));
    EXPECT_EQ(labels[2], CString("123:2"));
    EXPECT_EQ(graphs[0], first->m_pTimeGraph);
    EXPECT_EQ(graphs[1], first->m_pTimeGraph);
    EXPECT_EQ(CollectMarkedGraphs(*m_app, nullptr, nullptr), 3);
    EXPECT_TRUE(IsEnabled(ID_KEXAL_COMMON_GRAPH));
}

TEST_F(CommonGraph, TheCommonGraphGetsAWindowAndADocumentOfItsOwn) {
    ASSERT_TRUE(StartWithTypes());
    CTimeTradaDoc* a = Record(0, true);
    CTimeTradaDoc* b = Record(1, true, 120000, Wednesday() + kDay);
    ASSERT_TRUE(a && b);
    const int before = Windows();
    Command(ID_KEXAL_COMMON_GRAPH);
    ASSERT_EQ(Windows(), before + 1);
    auto* common = dynamic_cast<CCommonGraphDoc*>(Main()->GetActiveDocument());
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(fw::ToQString(common->GetTitle()), "Společný graf");
    EXPECT_EQ(common->GetDocTemplate(), nullptr);
    EXPECT_TRUE(common->m_strNodePath.IsEmpty());
    CPhTimeGraph* graph = common->m_pTimeGraph;
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->GetValueCount(), 2);
    EXPECT_EQ(graph->m_nStep, 60000); // the largest step that divides both sources' steps
    // From the beginning of the earliest source's week.
    EXPECT_LE(graph->m_nStart, Wednesday());
    EXPECT_GT(graph->m_nStart, Wednesday() - 7 * kDay);
    QStringList panels;
    for (int i = 0; i < graph->GetPanelCount(); ++i)
        panels << fw::ToQString(graph->GetPanel(i)->m_szName);
    EXPECT_TRUE(panels.join(" ").contains("123:1")) << panels.join(" ").toStdString();
    EXPECT_TRUE(panels.join(" ").contains("123:2")) << panels.join(" ").toStdString();
    // The sources keep their selection.
    EXPECT_EQ(CollectMarkedGraphs(*m_app, nullptr, nullptr), 2);

    // Its comment stays in the document: there is no file to write it into.
    fw::test::ScriptedMessages messages;
    fw::test::RunModal([&] { return Command(ID_TRADA_OPEN_POZN); }, {[&] {
                           CWnd& dialog = *CWnd::FromHandle(QApplication::activeModalWidget());
                           dialog.GetDlgItem(IDC_TRADA_POZN_EDIT)->SetWindowText("compared");
                           fw::test::Click(dialog, IDOK);
                       }});
    EXPECT_EQ(messages.Count(), 0u);
    EXPECT_STREQ(common->GetPozn(), "compared");

    // Closing its window takes the document with it.
    Main()->MDIGetActive()->SendMessage(WM_CLOSE);
    Settle();
    EXPECT_EQ(Windows(), before);
}

TEST_F(CommonGraph, GraphsWithoutACommonStepMakeNoWindow) {
    ASSERT_TRUE(StartWithTypes());
    Record(0, true, 7);
    Record(1, true, 60000);
    const int before = Windows();
    Command(ID_KEXAL_COMMON_GRAPH);
    EXPECT_EQ(Windows(), before);
    EXPECT_EQ(dynamic_cast<CCommonGraphDoc*>(Main()->GetActiveDocument()), nullptr);
}

} // namespace
