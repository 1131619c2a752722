// The record views: what each shows and adds to its window's title, where value comments go, the
// occurrence histogram and its dialog, and the telegram and event list windows of a
// ripple-control record.

#include "framework/testsupport/ScriptedMessages.h"
#include "kernel/model/PhPanel.h"
#include "kernel/model/PhValueGraph.h"
#include "kernel/records/HistogramDlg.h"
#include "kernel/records/HistogramView.h"
#include "kernel/records/RecordTexts.h"
#include "kernel/records/SigTradaView.h"
#include "kernel/records/TimeEventView.h"
#include "kernel/records/TimeTradaDoc.h"
#include "kernel/records/TimeTradaView.h"
#include "kernel/records/TlgTradaView.h"
#include "kernel/records/tests/RecordTestSupport.h"
#include "kernel/view/PhPresView.h"

#include <gtest/gtest.h>

#include <QListWidget>

#include <cstring>
#include <string>
#include <vector>

namespace {

using rectest::ActiveDialog;

// A week record: two voltages, a power, a current and a value of a class nobody registered.
void FillWeek(CTimeTradaDoc& doc) {
    // Title and path matter beyond the fill itself: window titles begin with "Test", and
    // GetFileName of the views must give back this path.
    doc.m_strDocTitle = "Test";
    doc.m_strNodePath = "C:\\Data\\4711.kme";
    // The order of the values is part of the fixture. U1 and U2 get the indices 0 and 3 with other
    // classes between them, so tests can tell grouping by class from plain neighbourhood.
    auto graph = rectest::MakeTimeGraph(200, 60000);
    rectest::AddGraphValue(*graph, "U1", "Voltage", "V", [](DWORD p) { return 220.0f + p % 20; });
    rectest::AddGraphValue(*graph, "P1", "Power.Cin", "W", [](DWORD p) { return 100.0f + p; });
    rectest::AddGraphValue(*graph, "X1", "Mystery", "", [](DWORD) { return 1.0f; });
    rectest::AddGraphValue(*graph, "U2", "Voltage", "V", [](DWORD p) { return 225.0f + p % 10; });
    rectest::AddGraphValue(*graph, "I1", "Current", "A", [](DWORD p) { return 5.0f + p % 3; });
    // The document holds a raw pointer and takes over the graph here; the unique_ptr must let go
    // of it or the graph would be destroyed on return.
    doc.m_pTimeGraph = graph.release();
}

// Looks only in the dialog that is up at the moment, so it can be used just inside the steps of
// RunModal. It gives null when the control is not a QListWidget.
QListWidget* List(int id) {
    return qobject_cast<QListWidget*>(fw::test::Widget(ActiveDialog(), id));
}

// A missing list gives an empty vector, the same as a list without items.
std::vector<std::string> Items(int id) {
    std::vector<std::string> items;
    QListWidget* list = List(id);
    for (int i = 0; list && i < list->count(); ++i)
        items.push_back(list->item(i)->text().toStdString());
    return items;
}

// False also when the dialog has no OK button, so a false result alone does not prove that the
// button is there.
bool CreateEnabled() {
    CWnd* create = ActiveDialog().GetDlgItem(IDOK);
    return create && create->IsWindowEnabled();
}

class RecordViews : public rectest::RecordProgram {
protected:
    // The profile kind is set before the window is made, because OpenRecord fills the document
    // first and then creates the frame whose title depends on it.
    CTimeTradaDoc* OpenWeek(int profileKind = 0) {
        return OpenRecord<CTimeTradaDoc>(m_time, [profileKind](CTimeTradaDoc& doc) {
            FillWeek(doc);
            doc.m_nProfileKind = profileKind;
        });
    }
    // Three telegrams but an event list of {0, 1, -1}: events 0 and 1 point to recorded telegrams,
    // and event 2 has none.
    CTimeTradaDoc* OpenTelegrams() {
        return OpenRecord<CTimeTradaDoc>(m_time, [](CTimeTradaDoc& doc) {
            FillWeek(doc);
            rectest::PutTelegrams(doc, 3, {0, 1, -1});
        });
    }
    // The histogram command with these dialog steps.
    void Histogram(CTimeTradaView* view, std::deque<std::function<void()>> steps) {
        // The command blocks while the dialog is up, so the steps have to be queued with it rather
        // than run after it. A step has to close the dialog for the call to return.
        fw::test::RunModal(
            [&] {
                view->OnCmdMsg(ID_TRADA_CREATE_HISTO, CN_COMMAND, nullptr, nullptr);
                return INT_PTR{0};
            },
            std::move(steps));
        // The new histogram window is laid out only after the message loop has run, so views are
        // looked up after this.
        Settle();
    }
};

// Kind 3 lies past the named kinds and falls back to the title of kind 0.
TEST_F(RecordViews, TitlesFollowTheProfileKind) {
    const char* titles[] = {"Test , Data recorded", "Test , Selected profile",
                            "Test , Maximum profile", "Test , Data recorded"};
    for (int kind = 0; kind < 4; ++kind) {
        CTimeTradaDoc* doc = OpenWeek(kind);
        ASSERT_NE(doc, nullptr);
        auto* view = ViewOf<CTimeTradaView>(*doc);
        // The view shows the document's own graph, not a copy; later tests rely on this when they
        // change the graph and expect the view to follow.
        EXPECT_EQ(view->GetPresentation(), doc->m_pTimeGraph);
        EXPECT_EQ(FrameTitle(view).toStdString(), titles[kind]) << kind;
    }
}

// Argument 0 of OpenEventWnd opens the telegram window and 1 the event list, both as further views
// of the same document.
TEST_F(RecordViews, EachViewShowsItsPartAndNamesItsFile) {
    CTimeTradaDoc* doc = OpenTelegrams();
    ASSERT_NE(doc, nullptr);
    doc->OpenEventWnd(0);
    doc->OpenEventWnd(1);
    Settle();
    auto* timeView = ViewOf<CTimeTradaView>(*doc);
    auto* tlgView = ViewOf<CTlgTradaView>(*doc);
    auto* eventView = ViewOf<CTimeEventView>(*doc);
    ASSERT_TRUE(timeView && tlgView && eventView);
    EXPECT_EQ(tlgView->GetPresentation(), doc->m_pTlgSignal);
    // All three events are listed, including the one whose recording field is -1.
    EXPECT_EQ(eventView->GetList().GetCount(), 3);
    EXPECT_EQ(FrameTitle(tlgView), "Test , Data recorded");
    EXPECT_EQ(FrameTitle(eventView), "Test , Event list");

    CSigTradaDoc* wave = OpenRecord<CSigTradaDoc>(m_wave, [](CSigTradaDoc& d) {
        d.m_strDocTitle = "Trigger";
        d.m_strNodePath = "C:\\Data\\815.kme";
        d.m_pSignal = rectest::MakeWaveform(200, 0, 500).release();
    });
    auto* sigView = ViewOf<CSigTradaView>(*wave);
    ASSERT_NE(sigView, nullptr);
    EXPECT_EQ(sigView->GetPresentation(), wave->m_pSignal);
    EXPECT_EQ(FrameTitle(sigView), "Trigger , Data recorded");

    const struct {
        CPhPresView* view;
        const char* file;
        int submenu;
    } cases[] = {{timeView, "C:\\Data\\4711.kme", 3},
                 {tlgView, "C:\\Data\\4711.kme", 3},
                 {sigView, "C:\\Data\\815.kme", 4}};
    for (const auto& c : cases) {
        // The preset text shows that GetFileName overwrites its argument rather than leaving or
        // extending it.
        CString path = "junk";
        c.view->GetFileName(path);
        EXPECT_STREQ(path, c.file);
        // The record and telegram views share submenu 3, while the waveform view has its own, 4.
        EXPECT_EQ(c.view->GetGraphSubMenuNo(), c.submenu);
    }
}

TEST(HistogramChoice, ClassesInFirstSeenOrderAndStepParsing) {
    CTimeTradaDoc doc;
    FillWeek(doc);
    // Five values give four classes: the second "Voltage", at index 3, adds nothing, and "Mystery"
    // is still included because this step does not ask whether a class is known.
    const std::vector<CString> classes = kex::DistinctValueClasses(*doc.m_pTimeGraph);
    EXPECT_EQ(classes, (std::vector<CString>{"Voltage", "Power.Cin", "Mystery", "Current"}));
    EXPECT_EQ(kex::ValuesOfClass(*doc.m_pTimeGraph, "Voltage"), (std::vector<int>{0, 3}));
    // Asking for "Power" finds value 1 although its class is "Power.Cin", so a class also covers
    // its subclasses after the dot.
    EXPECT_EQ(kex::ValuesOfClass(*doc.m_pTimeGraph, "Power"), (std::vector<int>{1}));
    const struct {
        const char* text;
        float step;
    } steps[] = {{"2.5", 2.5f}, {"x", 1.0f}, {"", 1.0f}, {" 0.5V", 0.5f}, {"0", 0.0f}};
    // Leading blanks and trailing text are ignored, and text without a number gives 1.0. A written
    // "0" stays 0 and does not become the default; the refusal of a zero step depends on that
    // difference.
    for (const auto& s : steps) EXPECT_FLOAT_EQ(kex::ParseHistoStep(s.text), s.step) << s.text;
}

// The steps run in one dialog and build on each other: the opening state, then selecting and
// clearing, then a change of class, and last the creation.
TEST_F(RecordViews, HistogramDialogOffersKnownClassesAndMakesTheWindow) {
    CTimeTradaDoc* doc = OpenWeek();
    ASSERT_NE(doc, nullptr);
    auto* view = ViewOf<CTimeTradaView>(*doc);
    Histogram(view, {[] {
                  // "Mystery" is in no table: not offered.
                  EXPECT_EQ(Items(IDC_HISTO_CLASSES),
                            (std::vector<std::string>{"Voltage", "Active power", "Current"}));
                  // The first class is already chosen when the dialog opens, so its two voltages
                  // are listed without a click.
                  EXPECT_EQ(Items(IDC_HISTO_QUANTITIES), (std::vector<std::string>{"U1", "U2"}));
                  // No quantity is selected at the start, which keeps the button disabled until
                  // one is.
                  EXPECT_FALSE(CreateEnabled());
                  CString step;
                  ActiveDialog().GetDlgItemText(IDC_HISTO_STEP, step);
                  EXPECT_EQ(step, "1.0");
                  List(IDC_HISTO_QUANTITIES)->item(1)->setSelected(true);
                  EXPECT_TRUE(CreateEnabled());
                  // Clearing the only selection must disable the button again, not just leave it
                  // as the first selection set it.
                  List(IDC_HISTO_QUANTITIES)->item(1)->setSelected(false);
                  EXPECT_FALSE(CreateEnabled());
                  // Row 2 counts the offered classes, not the distinct ones of the graph. With
                  // "Mystery" left out the rows are Voltage, Active power, Current, so row 2 is
                  // "Current"; in the full list it would be index 3.
                  List(IDC_HISTO_CLASSES)->setCurrentRow(2);
                  EXPECT_EQ(Items(IDC_HISTO_QUANTITIES), (std::vector<std::string>{"I1"}));
                  // The change of class refilled the list, so a quantity of the new class has to
                  // be selected before OK can work.
                  List(IDC_HISTO_QUANTITIES)->item(0)->setSelected(true);
                  ActiveDialog().SetDlgItemText(IDC_HISTO_STEP, "x"); // gives 1.0
                  fw::test::Click(ActiveDialog(), IDOK);
              }});
    auto* histogram = ViewOf<CHistogramView>(*doc);
    ASSERT_NE(histogram, nullptr);
    ASSERT_NE(histogram->GetPresentation(), nullptr);
    auto* graph = dynamic_cast<CPhValueGraph*>(histogram->GetPresentation());
    ASSERT_NE(graph, nullptr);
    // The unreadable step "x" reached the graph as 1.0.
    EXPECT_FLOAT_EQ(graph->m_fStep, 1.0f);
    // The document's pointer only carries the new graph to its view. It must be null afterwards,
    // or the document would keep pointing to a graph that the view now holds.
    EXPECT_EQ(doc->m_pPrstPtr, nullptr);
    EXPECT_EQ(FrameTitle(histogram), "Test , Rate of occurence");
    CString path = "junk";
    histogram->GetFileName(path);
    EXPECT_STREQ(path, ""); // no comment file
    EXPECT_EQ(histogram->GetGraphSubMenuNo(), 2);

    // A second command only brings the window forward: no dialog, no other window.
    view->OnCmdMsg(ID_TRADA_CREATE_HISTO, CN_COMMAND, nullptr, nullptr);
    // This command runs outside RunModal, so a dialog would find no steps to close it. Two views
    // remain: the record and its one histogram.
    EXPECT_EQ(doc->Views().size(), 2u);
}

// The only class is unknown, so both lists stay empty and there is nothing to select.
TEST_F(RecordViews, HistogramOfUnknownClassesOffersNothing) {
    CTimeTradaDoc* doc = OpenRecord<CTimeTradaDoc>(m_time, [](CTimeTradaDoc& d) {
        d.m_strDocTitle = "Test";
        auto graph = rectest::MakeTimeGraph(20, 60000);
        rectest::AddGraphValue(*graph, "X1", "Mystery", "", [](DWORD p) { return float(p); });
        d.m_pTimeGraph = graph.release();
    });
    ASSERT_NE(doc, nullptr);
    Histogram(ViewOf<CTimeTradaView>(*doc), {[] {
                  EXPECT_TRUE(Items(IDC_HISTO_CLASSES).empty());
                  EXPECT_TRUE(Items(IDC_HISTO_QUANTITIES).empty());
                  EXPECT_FALSE(CreateEnabled());
                  // OnOK is called directly because the button is disabled and a click could not
                  // reach it; the handler has to check the selection itself.
                  ActiveDialog().OnOK(); // Enter: nothing to make, the dialog stays
                  // An end code of 0 means that the dialog has not been ended, so the Cancel click
                  // below still has a dialog to close.
                  EXPECT_EQ(ActiveDialog().GetEndCode(), 0);
                  fw::test::Click(ActiveDialog(), IDCANCEL);
              }});
    EXPECT_EQ(doc->Views().size(), 1u);
}

// A step of 0 passes the dialog, which asks only for a selection, and is turned down when the
// graph is made. That gives one message and leaves the document as it was.
TEST_F(RecordViews, RefusedHistogramOpensNoWindow) {
    CTimeTradaDoc* doc = OpenWeek();
    ASSERT_NE(doc, nullptr);
    fw::test::ScriptedMessages messages;
    // The answer is queued before the command starts, as the message appears while the command is
    // still running.
    messages.Answer(IDOK);
    Histogram(ViewOf<CTimeTradaView>(*doc), {[] {
                  List(IDC_HISTO_QUANTITIES)->item(0)->setSelected(true);
                  ActiveDialog().SetDlgItemText(IDC_HISTO_STEP, "0");
                  fw::test::Click(ActiveDialog(), IDOK);
              }});
    EXPECT_EQ(messages.Count(), 1u);
    EXPECT_EQ(ViewOf<CHistogramView>(*doc), nullptr);
    // A refused graph must not stay behind in the document, where the next window could pick it
    // up.
    EXPECT_EQ(doc->m_pPrstPtr, nullptr);
    EXPECT_EQ(doc->Views().size(), 1u);
}

// With telegrams 0 to 2 the test walks 0, 1, 2 and back to 1, checking at both ends that the
// command leading outwards is disabled.
TEST_F(RecordViews, TelegramStepsStopAtTheEndsAndTheEventListFollows) {
    CTimeTradaDoc* doc = OpenTelegrams();
    ASSERT_NE(doc, nullptr);
    doc->OpenEventWnd(1);
    doc->OpenEventWnd(0); // the telegram window last: the active one
    Settle();
    auto* tlg = ViewOf<CTlgTradaView>(*doc);
    auto* events = ViewOf<CTimeEventView>(*doc);
    ASSERT_TRUE(tlg && events);
    EXPECT_FALSE(IsEnabled(ID_TRADA_PREV_TLG));
    EXPECT_TRUE(IsEnabled(ID_TRADA_NEXT_TLG));
    EXPECT_TRUE(Command(ID_TRADA_NEXT_TLG));
    // The telegram on show is the first value index of panel 0; stepping changes this index in the
    // shared signal.
    EXPECT_EQ(doc->m_pTlgSignal->GetPanel(0)->m_nValIdx[0], 1);
    // Stepping also moves the document's selected event, and the event list follows it. Telegram 1
    // belongs to event 1, so both numbers are 1 here.
    EXPECT_EQ(doc->GetSelectedEvent(), 1);
    EXPECT_EQ(events->GetList().GetCurSel(), 1);
    EXPECT_TRUE(Command(ID_TRADA_NEXT_TLG));
    EXPECT_FALSE(IsEnabled(ID_TRADA_NEXT_TLG)); // on the last telegram
    EXPECT_TRUE(IsEnabled(ID_TRADA_PREV_TLG));
    EXPECT_TRUE(Command(ID_TRADA_PREV_TLG));
    EXPECT_EQ(doc->m_pTlgSignal->GetPanel(0)->m_nValIdx[0], 1);
}

// The opposite direction to stepping: a choice in the event list moves the telegram window. Event
// 3 has no recording, for the case in which nothing can be shown.
TEST_F(RecordViews, PickingATelegramEventShowsItsTelegram) {
    CTimeTradaDoc* doc = OpenRecord<CTimeTradaDoc>(m_time, [](CTimeTradaDoc& d) {
        FillWeek(d);
        rectest::PutTelegrams(d, 4, {0, 1, 2, -1});
    });
    ASSERT_NE(doc, nullptr);
    doc->OpenEventWnd(0);
    doc->OpenEventWnd(1);
    Settle();
    auto* tlg = ViewOf<CTlgTradaView>(*doc);
    auto* events = ViewOf<CTimeEventView>(*doc);
    ASSERT_TRUE(tlg && events);
    // Taken after Settle, so that the first paintings of the window are already counted and a
    // higher number later can only come from the selection.
    const long renders = tlg->GetGraphRenderCount();
    events->OnSelectEvent(2);
    Settle();
    EXPECT_EQ(doc->m_pTlgSignal->GetPanel(0)->m_nValIdx[0], 2);
    // The value must be marked as shown as well as entered in the panel.
    EXPECT_TRUE(doc->m_pTlgSignal->GetValue(2)->m_dwFlags & PH_VAL_SHOWN);
    EXPECT_GT(tlg->GetGraphRenderCount(), renders); // repainted
    EXPECT_EQ(doc->GetSelectedEvent(), 2);

    // An event without a recorded telegram is selected, the telegram stays.
    events->OnSelectEvent(3);
    EXPECT_EQ(doc->GetSelectedEvent(), 3);
    EXPECT_EQ(doc->m_pTlgSignal->GetPanel(0)->m_nValIdx[0], 2);
    // Nothing chosen in the list: no event selected, the telegram stays.
    events->OnSelectEvent(-1);
    EXPECT_EQ(doc->m_pTlgSignal->GetPanel(0)->m_nValIdx[0], 2);
}

// Three views are the record, the telegram window and the event list; repeating the commands must
// not add a fourth.
TEST_F(RecordViews, SecondOpeningOfAnEventWindowBringsItForward) {
    CTimeTradaDoc* doc = OpenTelegrams();
    ASSERT_NE(doc, nullptr);
    doc->OpenEventWnd(0);
    doc->OpenEventWnd(1);
    EXPECT_EQ(doc->Views().size(), 3u);
    EXPECT_TRUE(IsEnabled(ID_TRADA_OPEN_TLGSIG));
    EXPECT_TRUE(Command(ID_TRADA_OPEN_TLGSIG));
    EXPECT_TRUE(Command(ID_TRADA_OPEN_TLGLIST));
    EXPECT_EQ(doc->Views().size(), 3u);
    // The list command came last, so the list's window is the active one.
    EXPECT_EQ(m_main->GetActiveView(), ViewOf<CTimeEventView>(*doc));

    // A record of values alone offers neither window.
    CTimeTradaDoc* plain = OpenWeek();
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(IsEnabled(ID_TRADA_OPEN_TLGSIG));
    EXPECT_FALSE(IsEnabled(ID_TRADA_OPEN_TLGLIST));
}

// The command must both reset the display settings of the values and repaint the view.
TEST_F(RecordViews, ImplicitDisplayLaysTheRecordViewOutAgain) {
    CTimeTradaDoc* doc = OpenWeek();
    ASSERT_NE(doc, nullptr);
    auto* view = ViewOf<CTimeTradaView>(*doc);
    CPhValue* value = doc->m_pTimeGraph->GetValue(0);
    // A width set by hand as a mark: the test asks only that the command replaces it, not by which
    // width.
    value->m_nPenWidth = 7;
    const long renders = view->GetGraphRenderCount();
    EXPECT_TRUE(Command(ID_TRADA_SET_IMPLICITE));
    Settle();
    EXPECT_NE(value->m_nPenWidth, 7);
    EXPECT_GT(view->GetGraphRenderCount(), renders);
}

} // namespace
