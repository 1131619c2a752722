// The energy calculation of a time record: the report's lines for its power values (sums,
// energies, stretches without value), the interval from the record view's cursors, and the
// "Electric energy message" dialog's checks.

#include "kernel/records/InteZpr.h"

#include "framework/gui/View.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/export/PhReportDoc.h"
#include "kernel/export/PhReportLine.h"
#include "kernel/records/InteZprDlg.h"
#include "kernel/records/RecordTexts.h"
#include "kernel/records/TimeTradaDoc.h"
#include "kernel/records/TimeTradaView.h"
#include "kernel/records/tests/RecordTestSupport.h"
#include "kernel/testsupport/LocalTime.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using rectest::ActiveDialog;

// Times are counted in milliseconds, so this is one minute. It is also the step of every graph
// built here: position p lies p minutes after the start, so position 54 of a record from midnight
// is 00:54.
constexpr int64_t kMinute = 60000;

using phtest::LocalTime;

// A time record that keeps the lines of each report it writes, as the report holds them (the
// report itself goes when no window can be made for it).
class CReportingDoc : public CTimeTradaDoc {
public:
    // The base class writes the report first, then its lines are copied while the report can still
    // be reached. The old lines are cleared before the copy, so a call that leaves no report, or
    // an empty one, yields an empty list and not the lines of the call before.
    void OnCreateReport(int kind, void* param) override {
        CTimeTradaDoc::OnCreateReport(kind, param);
        m_lines.clear();
        const CPhReportDoc* report = GetReportDoc();
        for (int i = 0; report && i < report->GetLineCount(); ++i)
            m_lines.emplace_back(report->GetLine(i)->GetText().c_str());
    }
    std::vector<std::string> m_lines;
};

// The report's lines for that parameter block, as the user reads them.
std::vector<std::string> ReportLines(CReportingDoc& doc, const INTEZPRPARAM& param) {
    // The parameter block travels as an untyped, non-const pointer, hence the cast. The lines are
    // complete when the call returns, so the block only has to live that long.
    doc.DoCreateReport(TRADA_REPORT_ENERGY, 1, -1, const_cast<INTEZPRPARAM*>(&param));
    return doc.m_lines;
}

class EnergyReport : public ::testing::Test {
protected:
    // The graph values name their classes by string ("Power", "Voltage"), so the value classes are
    // registered before a test adds any. The heading takes its object number from the path:
    // 4711_02.kme gives 4711 and, in this test, "1. record".
    void SetUp() override {
        rectest::RegisterValueClasses();
        m_module.reset(new fw::test::TemplateModule("EnergyReportTest"));
        (**m_module).AddStrings(TradaRecordStrings());
        m_doc.m_strNodePath = "C:\\Data\\4711_02.kme";
        m_doc.m_strObjName = "Substation";
        m_doc.m_strDocTitle = "Week";
    }
    std::unique_ptr<fw::test::TemplateModule> m_module;
    CReportingDoc m_doc;
};

TEST_F(EnergyReport, HeadingNamesTheObjectRecordAndInterval) {
    auto graph = rectest::MakeTimeGraph(60, kMinute, LocalTime(2024, 1, 1));
    rectest::AddGraphValue(*graph, "P1", "Power", "W", [](DWORD) { return 1000.0f; });
    m_doc.m_pTimeGraph = graph.release();
    // The block holds the first position, the position after the last one, and the same two ends
    // as times. Positions 0 to 59 at 1000 W make 60 minutes, which is 1.0 kWh.
    const INTEZPRPARAM param{0, 60, LocalTime(2024, 1, 1), LocalTime(2024, 1, 1, 1)};
    const std::vector<std::string> lines = ReportLines(m_doc, param);
    // The check is fatal because the lines below are read by index. Four heading lines come first
    // and the lines of the values follow from index 4.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Object no.:@4711");
    EXPECT_EQ(lines[1], "Object name:@Substation, 1. record");
    EXPECT_EQ(lines[2], "Record name:@Week");
    EXPECT_EQ(lines[3], "Energy calculation interval 1.1.2024, 00:00:00  -  1.1.2024, 01:00:00");
    EXPECT_EQ(lines[4], "AP1@1.0 kWh");

    // Without a parameter block (the kernel's plain report command) nothing is written.
    m_doc.DoCreateReport(0, 1, -1, nullptr);
    EXPECT_TRUE(m_doc.m_lines.empty());
}

// Each case writes a whole report and compares what follows the heading: one energy line per power
// value, then the stretches in which the value has no sample.
TEST_F(EnergyReport, LinesPerPowerValue) {
    const int64_t start = LocalTime(2024, 1, 1);
    // Makes a sample function that gives PH_NOVALUE at the listed positions and v elsewhere. The
    // list is copied into a vector held by the function itself, because the array behind an
    // initializer_list is gone once this call returns.
    const auto markers = [](std::initializer_list<DWORD> at, float v) {
        std::vector<DWORD> off(at);
        return [off, v](DWORD p) {
            for (DWORD q : off)
                if (q == p) return PH_NOVALUE;
            return v;
        };
    };
    // A marker adds no energy: with 54 to 59 missing, 54 minutes of 1000 W remain, which is 0.9
    // kWh. A stretch ends at the position after its last marker, so this one runs from 00:54 to
    // 01:00. Only the first stretch of a value carries the label; later ones start with the tab
    // mark.
    const struct Case {
        const char* name;
        // The length of the record may be shorter than the interval. With 30 positions and the
        // interval 20 to 40, only 20 to 24 count: 5 minutes of 1200 W is 0.1 kWh, and the open
        // stretch is drawn on to 00:40.
        DWORD positions;
        // The year's case needs the precise sum: 525600 samples of 1000.1 W add up to about 525.7
        // million, where neighbouring floats lie 32 apart and each addition would be rounded. The
        // right result is 8760 h times 1.0001 kW, or 8760.9 kWh.
        std::function<float(DWORD)> samples;
        const char* cls;
        // The cases give only the two positions; the times stay zero here and are worked out in
        // the loop.
        INTEZPRPARAM param;
        std::vector<std::string> lines;
    } cases[] = {
        {"an hour of 1000 W", 60, [](DWORD) { return 1000.0f; }, "Power", {0, 60}, {"AP1@1.0 kWh"}},
        {"a year of 1000.1 W: the sum is a double",
         525600,
         [](DWORD) { return 1000.1f; },
         "Power.Cin",
         {0, 525600},
         {"AP1@8760.9 kWh"}},
        {"negative power counts by its amount",
         60,
         [](DWORD) { return -1000.0f; },
         "Power",
         {0, 60},
         {"AP1@1.0 kWh"}},
        {"markers at the interval's end",
         60,
         markers({54, 55, 56, 57, 58, 59}, 1000.0f),
         "Power",
         {0, 60},
         {"AP1@0.9 kWh", "Power-off AP1:@1.1.2024, 00:54:00  -  1.1.2024, 01:00:00"}},
        {"two stretches",
         60,
         markers({10, 11, 30}, 1000.0f),
         "Power",
         {0, 60},
         {"AP1@1.0 kWh", "Power-off AP1:@1.1.2024, 00:10:00  -  1.1.2024, 00:12:00",
          "@1.1.2024, 00:30:00  -  1.1.2024, 00:31:00"}},
        {"a stretch open at an end past the record reaches that end",
         30,
         markers({25, 26, 27, 28, 29}, 1200.0f),
         "Power",
         {20, 40},
         {"AP1@0.1 kWh", "Power-off AP1:@1.1.2024, 00:25:00  -  1.1.2024, 00:40:00"}},
        // The line that takes the energies' tab stop stays empty.
        {"no power value", 60, [](DWORD) { return 230.0f; }, "Voltage", {0, 60}, {""}},
    };
    for (const Case& c : cases) {
        CReportingDoc doc;
        auto graph = rectest::MakeTimeGraph(c.positions, kMinute, start);
        rectest::AddGraphValue(*graph, "P1", c.cls, "W", c.samples);
        // The document holds a plain pointer, so release() hands the graph over and the unique_ptr
        // no longer frees it.
        doc.m_pTimeGraph = graph.release();
        INTEZPRPARAM param = c.param;
        // The times must match the positions, as the report prints both kinds: positions 20 and 40
        // become 00:20 and 00:40.
        param.from = start + param.b * kMinute;
        param.to = start + param.e * kMinute;
        std::vector<std::string> lines = ReportLines(doc, param);
        // Erasing four lines from a shorter list would be undefined, so a short report ends the
        // test here. The heading itself is checked by the test above.
        ASSERT_GE(lines.size(), 4u) << c.name;
        lines.erase(lines.begin(), lines.begin() + 4);
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

// A visible cursor replaces the start of the visible span and a visible memory cursor its end.
// With both visible their order does not matter: 400 and 150 give 150 to 400, and 250 twice gives
// 250 to 251, so the interval is not empty.
TEST(EnergyInterval, CursorsGiveTheSpanInOrderAndAtLeastOneStep) {
    const struct {
        bool cursor;
        DWORD at;
        bool mem;
        DWORD memAt;
        DWORD b;
        DWORD e;
    } cases[] = {
        {false, 0, false, 0, 100, 499}, // both hidden: the visible span
        {true, 200, false, 0, 200, 499},  {false, 0, true, 300, 100, 300},
        {true, 250, true, 250, 250, 251}, // equal: one step
        {true, 400, true, 150, 150, 400}, // reversed: exchanged
    };
    for (const auto& c : cases) {
        const kex::InteSpan span = kex::InteSpanOfCursors(c.cursor, c.at, c.mem, c.memAt, 100, 499);
        EXPECT_EQ(span.b, c.b) << c.at << " " << c.memAt;
        EXPECT_EQ(span.e, c.e) << c.at << " " << c.memAt;
    }
}

// The two ends are judged one after the other. An end that is refused keeps its former time while
// a good one is still taken, so the times can change even when the result is false. The end is
// compared with the start just accepted: 00:40 is taken, then 00:20 is refused and 01:00 stays.
TEST(EnergyInterval, FieldsAreTakenOnlyWithinTheRecordAndInOrder) {
    const int64_t start = LocalTime(2024, 3, 1);
    // The first two times are the interval accepted so far, the last two are the limits of the
    // record: 00:00 to 01:40. An end at 02:00 is therefore refused.
    const kex::InteZprTimes opened{start + kMinute, start + 60 * kMinute, start,
                                   start + 100 * kMinute};
    const struct {
        const char* name;
        kex::InteZprFields fields;
        bool ok;
        int64_t from;
        int64_t to;
    } cases[] = {
        {"both good",
         {"1.3.2024", "00:10", "1.3.2024", "01:00"},
         true,
         start + 10 * kMinute,
         start + 60 * kMinute},
        {"from before the record",
         {"29.2.2024", "23:00", "1.3.2024", "00:30"},
         false,
         start + kMinute,
         start + 30 * kMinute},
        {"to after the record",
         {"1.3.2024", "00:05", "1.3.2024", "02:00"},
         false,
         start + 5 * kMinute,
         start + 60 * kMinute},
        {"a date that does not parse",
         {"xx", "00:05", "1.3.2024", "00:30"},
         false,
         start + kMinute,
         start + 30 * kMinute},
        {"to before from",
         {"1.3.2024", "00:40", "1.3.2024", "00:20"},
         false,
         start + 40 * kMinute,
         start + 60 * kMinute},
        {"to equal to from",
         {"1.3.2024", "00:40", "1.3.2024", "00:40"},
         false,
         start + 40 * kMinute,
         start + 60 * kMinute},
    };
    for (const auto& c : cases) {
        // Reading changes the times in place, so each case begins with its own copy.
        kex::InteZprTimes times = opened;
        EXPECT_EQ(kex::InteZprReadFields(c.fields, times), c.ok) << c.name;
        EXPECT_EQ(times.from, c.from) << c.name;
        EXPECT_EQ(times.to, c.to) << c.name;
    }
    // Seconds may be left out when typing, as in "00:10", but are written when the times are
    // shown.
    const kex::InteZprFields shown = kex::InteZprShowFields(opened);
    EXPECT_EQ(shown, (kex::InteZprFields{"1.3.2024", "00:01:00", "1.3.2024", "01:00:00"}));
}

// The command in a record window: the dialog opens on the view's cursors; bad input beeps and
// keeps it open; Execute makes the report.
class EnergyCommand : public rectest::RecordProgram {
protected:
    // The start time is set before the record is opened because the function that fills the
    // document reads it. A fatal failure here keeps the test body from running with null pointers.
    void SetUp() override {
        RecordProgram::SetUp();
        m_start = LocalTime(2024, 1, 1);
        m_doc = OpenRecord<CTimeTradaDoc>(m_time, [this](CTimeTradaDoc& doc) {
            doc.m_strDocTitle = "Week";
            auto graph = rectest::MakeTimeGraph(60, kMinute, m_start);
            rectest::AddGraphValue(*graph, "P1", "Power", "W", [](DWORD) { return 1000.0f; });
            doc.m_pTimeGraph = graph.release();
        });
        ASSERT_NE(m_doc, nullptr);
        m_view = ViewOf<CTimeTradaView>(*m_doc);
        ASSERT_NE(m_view, nullptr);
    }
    // The dialog's fields as it opens, then Cancel.
    kex::InteZprFields OpeningFields() {
        kex::InteZprFields fields;
        // The call blocks while the dialog is open, so the step that reads the fields runs inside
        // it; after Cancel there is no dialog left to read. Cancel makes the call return 0.
        const INT_PTR made =
            fw::test::RunModal([&] { return INT_PTR{m_doc->CreateInteZpr()}; }, {[&] {
                                   ReadFields(fields);
                                   fw::test::Click(ActiveDialog(), IDCANCEL);
                               }});
        EXPECT_EQ(made, 0);
        return fields;
    }
    static void ReadFields(kex::InteZprFields& fields) {
        // The order of the ids must be that of the fields: start date, start time, end date, end
        // time.
        const int ids[] = {IDC_INTEZPR_FROMDATE, IDC_INTEZPR_FROMTIME, IDC_INTEZPR_TODATE,
                           IDC_INTEZPR_TOTIME};
        for (size_t i = 0; i < 4; ++i) ActiveDialog().GetDlgItemText(ids[i], fields[i]);
    }
    static void Type(int id, const char* text) { ActiveDialog().SetDlgItemText(id, text); }

    int64_t m_start = 0;
    CTimeTradaDoc* m_doc = nullptr;
    CTimeTradaView* m_view = nullptr;
};

// The record has positions 0 to 59, so with hidden cursors the end is 00:59. Both cursors at 40
// give one step, 00:40 to 00:41; moving the memory cursor back to 10 makes it the start.
TEST_F(EnergyCommand, DialogOpensOnTheCursors) {
    EXPECT_EQ(OpeningFields(),
              (kex::InteZprFields{"1.1.2024", "00:00:00", "1.1.2024", "00:59:00"}));
    m_view->ShowCursor(0);
    m_view->MoveCursor(0, PHCURPOS{40, 0.0f});
    m_view->ShowCursor(1); // the memory cursor comes up at the cursor
    EXPECT_EQ(OpeningFields(),
              (kex::InteZprFields{"1.1.2024", "00:40:00", "1.1.2024", "00:41:00"}));
    m_view->MoveCursor(1, PHCURPOS{10, 0.0f});
    EXPECT_EQ(OpeningFields(),
              (kex::InteZprFields{"1.1.2024", "00:10:00", "1.1.2024", "00:40:00"}));
}

// The three steps work on one and the same open dialog. The refused date is put back to the
// accepted one, so the second step types only times. There 00:30 is accepted and 00:20 refused, so
// the last step has to correct the end alone.
TEST_F(EnergyCommand, BadInputBeepsAndTheDialogStaysOpen) {
    fw::test::ScriptedMessages messages;
    kex::InteZprFields shown;
    const INT_PTR made =
        fw::test::RunModal([&] { return INT_PTR{m_doc->CreateInteZpr()}; },
                           {[&] {
                                Type(IDC_INTEZPR_FROMDATE, "yesterday");
                                fw::test::Click(ActiveDialog(), IDOK);
                            },
                            [&] {
                                EXPECT_EQ(messages.Beeps().size(), 1u);
                                ReadFields(shown); // shown again from the times accepted
                                Type(IDC_INTEZPR_FROMTIME, "00:30");
                                Type(IDC_INTEZPR_TOTIME, "00:20");
                                fw::test::Click(ActiveDialog(), IDOK);
                            },
                            [&] {
                                EXPECT_EQ(messages.Beeps().size(), 2u);
                                Type(IDC_INTEZPR_TOTIME, "00:42");
                                fw::test::Click(ActiveDialog(), IDOK);
                            }});
    EXPECT_EQ(made, 1);
    EXPECT_EQ(shown, (kex::InteZprFields{"1.1.2024", "00:00:00", "1.1.2024", "00:59:00"}));
    EXPECT_EQ(messages.Count(), 0u);
    CPhReportDoc* report = m_doc->GetReportDoc();
    ASSERT_NE(report, nullptr);
    // Here the report has a window and stays open, so its lines are read from it directly: four of
    // heading, then the energy.
    ASSERT_EQ(report->GetLineCount(), 5);
    EXPECT_STREQ(report->GetLine(3)->GetText(),
                 "Energy calculation interval 1.1.2024, 00:30:00  -  1.1.2024, 00:42:00");
    EXPECT_STREQ(report->GetLine(4)->GetText(), "AP1@0.2 kWh"); // 12 minutes of 1 kW
}

TEST_F(EnergyCommand, CommandFollowsTheGraphsStep) {
    EXPECT_TRUE(IsEnabled(ID_TRADA_COMPUTE_INTE));
    m_doc->m_pTimeGraph->m_nStep = 0;
    EXPECT_FALSE(IsEnabled(ID_TRADA_COMPUTE_INTE));
    // The call is made outside RunModal, with no step that could close a dialog, so it has to
    // return by itself on a step of zero.
    EXPECT_EQ(m_doc->CreateInteZpr(), 0); // no dialog
}

} // namespace
