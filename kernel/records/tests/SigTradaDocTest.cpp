// The waveform record document: its archive, its copy, and the harmonics command with the
// window it is computed over.

#include "kernel/records/SigTradaDoc.h"

#include "framework/core/Archive.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "kernel/analysis/FourierGraph.h"
#include "kernel/records/FourierView.h"
#include "kernel/records/FourierWindow.h"
#include "kernel/records/FourierWindowDlg.h"
#include "kernel/records/SigTradaView.h"
#include "kernel/records/tests/RecordTestSupport.h"
#include "kernel/testsupport/PhArchiveBytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using phtest::ByteBuilder;
using phtest::Bytes;
using rectest::ActiveDialog;

// A plug-in's waveform with a field of its own.
class CTestWaveSignal : public CPhEventSignal {
    DECLARE_SERIAL(CTestWaveSignal)
public:
    // The base class copies its part first. A source of the plain kernel class is allowed too: the
    // cast then gives null and the channel count keeps its value.
    void Create(const CPhPresentation* source, int whole) override {
        CPhEventSignal::Create(source, whole);
        if (auto* other = dynamic_cast<const CTestWaveSignal*>(source))
            m_nChannels = other->m_nChannels;
    }
    int m_nChannels = 0;
};
// Gives the class the runtime information by which a copy or an archive can create an object of it
// from its name or class alone.
IMPLEMENT_SERIAL(CTestWaveSignal, CPhEventSignal, 0)

namespace {

// The bytes that the base document writes, which the waveform record must write first and
// unchanged. The title has to equal that of the records compared with it, or the prefixes differ.
Bytes RecordPart() {
    CTradaDoc plain;
    plain.m_strDocTitle = "Trigger";
    return phtest::StoreSerialized(plain);
}

// The layout is the base part, one byte that is 0 or 1, and after a 1 the signal as an object.
TEST(SigTradaDocArchive, SignalFollowsItsPresenceByte) {
    rectest::RegisterRecordClasses();
    CSigTradaDoc doc;
    doc.m_strDocTitle = "Trigger";
    EXPECT_EQ(phtest::StoreSerialized(doc), ByteBuilder().Raw(RecordPart()).U8(0).bytes);

    doc.m_pSignal = rectest::MakeWaveform(200, 10000, 400).release();
    const Bytes stored = phtest::StoreSerialized(doc);
    ByteBuilder b;
    b.Raw(RecordPart()).U8(1).Raw(phtest::StoreObject(doc.m_pSignal));
    // The 20 bytes behind the presence byte name the class, so the reader can create the signal's
    // own type. Checking them apart from the whole makes a wrong header show up as such.
    EXPECT_EQ(Bytes(b.bytes.begin() + RecordPart().size() + 1,
                    b.bytes.begin() + RecordPart().size() + 21),
              ByteBuilder().NewClass("CPhEventSignal").bytes);
    EXPECT_EQ(stored, b.bytes);

    CSigTradaDoc back;
    phtest::LoadSerialized(back, stored);
    ASSERT_NE(back.m_pSignal, nullptr);
    EXPECT_EQ(back.m_pSignal->m_dwSamplePeriod, 200u);
    EXPECT_EQ(back.m_pSignal->m_dwPreTrigger, 10000u);
    // Storing the loaded record again must give the same bytes, which also covers the fields that
    // are not compared one by one above.
    EXPECT_EQ(phtest::StoreSerialized(back), stored);

    // Without the byte's signal the record has none.
    CSigTradaDoc none;
    // The record holds a signal before loading, so the null afterwards proves that a 0 byte
    // removes it rather than leaving it in place.
    none.m_pSignal = rectest::MakeWaveform(200, 0, 10).release();
    phtest::LoadSerialized(none, ByteBuilder().Raw(RecordPart()).U8(0).bytes);
    EXPECT_EQ(none.m_pSignal, nullptr);
}

// Two bad archives: a well-formed object of the wrong class, and a right one that ends too early.
TEST(SigTradaDocArchive, OnlyAnEventSignalIsRead) {
    rectest::RegisterRecordClasses();
    // The presence byte announces a signal, but a time graph follows it.
    Bytes graphInstead = ByteBuilder().Raw(RecordPart()).U8(1).bytes;
    const auto graph = rectest::MakeTimeGraph(5, 1000);
    const Bytes object = phtest::StoreObject(graph.get());
    graphInstead.insert(graphInstead.end(), object.begin(), object.end());
    Bytes cut = RecordPart();
    {
        CSigTradaDoc doc;
        doc.m_strDocTitle = "Trigger";
        doc.m_pSignal = rectest::MakeWaveform(200, 0, 100).release();
        cut = phtest::StoreSerialized(doc);
        // The cut takes the last 50 bytes, so the base part and the presence byte are intact and
        // the failure comes while the signal is being read.
        cut.resize(cut.size() - 50);
    }
    for (const Bytes* bytes : {&graphInstead, &cut}) {
        CSigTradaDoc doc;
        auto* kept = rectest::MakeWaveform(100, 0, 10).release();
        doc.m_pSignal = kept;
        EXPECT_THROW(phtest::LoadSerialized(doc, *bytes), CArchiveException);
        // A failed load leaves the old signal in place. The document may replace its pointer only
        // after the new object has been read completely.
        EXPECT_EQ(doc.m_pSignal, kept);
    }
}

// A copy made as a plain CPhEventSignal would lose the plug-in's field, so the document has to
// create the class of the source's signal.
TEST(SigTradaDoc, CopyIsOfTheSignalsOwnClass) {
    rectest::RegisterRecordClasses();
    fw::RegisterClasses({RUNTIME_CLASS(CTestWaveSignal)});
    CSigTradaDoc source;
    source.m_strDocTitle = "Trigger";
    auto* wave = new CTestWaveSignal;
    // The source waveform is a temporary that is gone after this line, so Create must have copied
    // what it needs.
    wave->Create(rectest::MakeWaveform(250, 5000, 80).get(), 1);
    wave->m_nChannels = 6;
    source.m_pSignal = wave;
    CSigTradaDoc copy;
    ASSERT_EQ(copy.Create(&source, 1), 1);
    auto* copied = dynamic_cast<CTestWaveSignal*>(copy.m_pSignal);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, wave);
    EXPECT_EQ(copied->m_nChannels, 6);
    EXPECT_EQ(copied->m_dwSamplePeriod, 250u);
    EXPECT_EQ(copied->GetValueCount(), 1);
    EXPECT_STREQ(copy.m_strDocTitle, "Trigger");

    // Moving the document in its file by 100 shifts both positions it holds: the data offset from
    // 400 to 500 and the comment position of the value from 900 to 1000.
    copied->GetValue(0)->m_dwCmtFilePos = 900;
    copy.SetDataOffset(400);
    copy.OnDocFileMoved(100);
    EXPECT_EQ(copy.GetDataOffset(), 500);
    EXPECT_EQ(copied->GetValue(0)->m_dwCmtFilePos, 1000u);

    // Copying from a record without a signal must clear the one left from the copy before.
    CSigTradaDoc empty;
    ASSERT_EQ(copy.Create(&empty, 1), 1);
    EXPECT_EQ(copy.m_pSignal, nullptr);
}

TEST(FourierWindow, OpeningWindowFromTheCursors) {
    kex::FourierWindowSource base;
    base.samplePeriod = 200;
    base.count = 1000;
    // A period is 20 ms, so 20000 / 200 gives 100 samples. A sample period of 0 gives 0 instead of
    // a division by zero.
    EXPECT_EQ(kex::SamplesPerPeriod(200), 100);
    EXPECT_EQ(kex::SamplesPerPeriod(0), 0);
    const struct {
        const char* name;
        bool cursor;
        DWORD at;
        bool mem;
        DWORD memAt;
        DWORD preTrigger;
        kex::FourierWindow window;
        const char* startText;
    } cases[] = {
        {"cursor hidden: the trigger", false, 0, false, 0, 10000, {50, 1}, "0.00"},
        {"between the cursors in whole periods", true, 900, true, 100, 0, {100, 8}, "20.00"},
        {"one period at the cursor", true, 300, false, 0, 10000, {300, 1}, "50.00"},
        {"no period fits after the cursor", true, 950, false, 0, 0, {899, 1}, "179.80"},
        {"before the trigger", true, 40, false, 0, 10000, {40, 1}, "-2.00"},
        {"cursors less than a period apart", true, 50, true, 90, 0, {50, 1}, "10.00"},
        {"the same near the end", true, 960, true, 950, 0, {899, 1}, "179.80"},
    };
    // Cursors at 900 and 100 span 800 samples, so the window starts at the lower one with 8
    // periods. The trigger case starts at 10000 / 200 = 50. For a cursor at 950 one period would
    // run past the end, and the start moves back to 1000 - 100 - 1 = 899. The text is in ms from
    // the trigger: 40 x 0.2 - 10 = -2.00.
    for (const auto& c : cases) {
        kex::FourierWindowSource source = base;
        source.cursorShown = c.cursor;
        source.cursor = c.at;
        source.memShown = c.mem;
        source.memCursor = c.memAt;
        source.preTrigger = c.preTrigger;
        const std::optional<kex::FourierWindow> window = kex::OpenFourierWindow(source);
        ASSERT_TRUE(window) << c.name;
        EXPECT_EQ(window->start, c.window.start) << c.name;
        EXPECT_EQ(window->periods, c.window.periods) << c.name;
        EXPECT_STREQ(kex::FourierStartText(window->start, 200, c.preTrigger), c.startText)
            << c.name;
    }
    // No whole period of 4 samples, or no more positions than one period: no window.
    for (const auto& [period, count] : {std::pair{0u, 1000u}, {5001u, 1000u}, {200u, 100u}}) {
        // 5001 µs leaves only 3 whole samples in a period. A count of 100 at 200 µs is exactly one
        // period, which is not enough either, as the bound is strict.
        kex::FourierWindowSource source = base;
        source.samplePeriod = period;
        source.count = count;
        EXPECT_FALSE(kex::OpenFourierWindow(source)) << period << " " << count;
    }
}

// Each function changes the window in place and tells whether it did; at a bound it returns false
// and leaves it alone. Forward moves keep start + periods x n below c.
TEST(FourierWindow, ButtonsStopAtTheirBounds) {
    const int n = 100;
    const DWORD c = 1000;
    kex::FourierWindow w{0, 1};
    EXPECT_FALSE(kex::StartBack(w));
    EXPECT_FALSE(kex::FewerPeriods(w)); // "<<" on periods 1 leaves 1
    EXPECT_EQ(w, (kex::FourierWindow{0, 1}));
    w = {899, 1};
    EXPECT_TRUE(kex::StartForward(w, n, c)); // 100 + 899 < 1000
    // A start of 901 would need 901 + 100 samples; the start stays at 900, where the window ends
    // exactly at the count.
    EXPECT_FALSE(kex::StartForward(w, n, c));
    EXPECT_EQ(w.start, 900u);
    w = {0, 8};
    EXPECT_TRUE(kex::MorePeriods(w, n, c)); // 100 x 9 < 1000
    EXPECT_FALSE(kex::MorePeriods(w, n, c));
    EXPECT_EQ(w.periods, 9u);
    EXPECT_TRUE(kex::FewerPeriods(w));
    // The assignment yields w itself, so the step back acts on w and the next line can read the
    // result.
    EXPECT_TRUE(kex::StartBack(w = {5, 3}));
    EXPECT_EQ(w, (kex::FourierWindow{4, 3}));
}

// The harmonics command in a waveform record window.
class HarmonicsCommand : public rectest::RecordProgram {
protected:
    // The pre-trigger is fixed at 10000 µs, which puts the trigger at sample 50 when the period is
    // 200.
    CSigTradaDoc* Open(DWORD period, DWORD count) {
        return OpenRecord<CSigTradaDoc>(m_wave, [=](CSigTradaDoc& doc) {
            doc.m_strDocTitle = "Trigger";
            doc.m_pSignal = rectest::MakeWaveform(period, 10000, count).release();
        });
    }
    // Reads the dialog that is up, so it is of use only within the steps of RunModal.
    static CString Text(int id) {
        CString text;
        ActiveDialog().GetDlgItemText(id, text);
        return text;
    }
};

// Follows one window from the dialog to the graph: it opens at sample 50 with 1 period, goes back
// to 49, rises to 3 periods and falls to 2.
TEST_F(HarmonicsCommand, ExecuteShowsTheSpectrumOfTheChosenWindow) {
    CSigTradaDoc* doc = Open(200, 1000);
    ASSERT_NE(doc, nullptr);
    fw::test::RunModal(
        [&] {
            doc->OnCreateFourier();
            return INT_PTR{1};
        },
        {[] {
            EXPECT_EQ(Text(IDC_FOURIER_START), "0.00");
            EXPECT_EQ(Text(IDC_FOURIER_PERIODS), "1");
            fw::test::Click(ActiveDialog(), IDC_FOURIER_START_BACK);
            fw::test::Click(ActiveDialog(), IDC_FOURIER_MORE);
            fw::test::Click(ActiveDialog(), IDC_FOURIER_MORE);
            // One sample before the trigger is -0.2 ms, so the start may become negative in the
            // text while its sample number, 49, does not.
            EXPECT_EQ(Text(IDC_FOURIER_START), "-0.20");
            EXPECT_EQ(Text(IDC_FOURIER_PERIODS), "3");
            fw::test::Click(ActiveDialog(), IDC_FOURIER_FEWER);
            fw::test::Click(ActiveDialog(), IDOK);
        }});
    auto* view = ViewOf<CFourierView>(*doc);
    ASSERT_NE(view, nullptr);
    auto* graph = dynamic_cast<CFourierGraph*>(view->GetPresentation());
    ASSERT_NE(graph, nullptr);
    // The graph gets the sample number from the start of the record, not the time relative to the
    // trigger that the dialog shows.
    EXPECT_EQ(graph->m_dwWindowStart, 49u);
    EXPECT_EQ(graph->m_dwPeriodCount, 2u);
    EXPECT_EQ(graph->GetValueCount(), 2); // amplitude and phase of the one waveform
    EXPECT_EQ(doc->m_pPrstPtr, nullptr);  // the view took it
    EXPECT_EQ(FrameTitle(view), "Trigger , Data recorded");

    // A second command brings the window forward and opens no dialog.
    doc->OnCreateFourier();
    // The same view object is still there, so the existing spectrum was kept and not computed anew
    // in another window.
    EXPECT_EQ(ViewOf<CFourierView>(*doc), view);
    EXPECT_EQ(doc->Views().size(), 2u);

    // Closing the spectrum's window takes its graph with it (the sanitizers watch).
    view->GetParentFrame()->DestroyWindow();
    // Destroyed windows are deleted later, so the queue is emptied before the document's views are
    // searched.
    fw::FlushDestroyedWindows();
    EXPECT_EQ(ViewOf<CFourierView>(*doc), nullptr);
}

// A sample period of 0 has no period at all, and 100 samples at 200 µs are just one, so neither
// gives an opening window.
TEST_F(HarmonicsCommand, NoWholePeriodGivesTheMessageAndNoDialog) {
    for (const auto& [period, count] : {std::pair{0u, 1000u}, {200u, 100u}}) {
        CSigTradaDoc* doc = Open(period, count);
        ASSERT_NE(doc, nullptr);
        // A new script for each record, so that the count of one message holds for every round by
        // itself.
        fw::test::ScriptedMessages messages;
        messages.Answer(IDOK);
        doc->OnCreateFourier(); // a dialog would wait here for a step that never comes
        ASSERT_EQ(messages.Count(), 1u);
        EXPECT_EQ(ViewOf<CFourierView>(*doc), nullptr);
        EXPECT_EQ(doc->m_pPrstPtr, nullptr);
    }
}

// After Cancel there is neither a view nor a graph waiting in the document.
TEST_F(HarmonicsCommand, CancelMakesNothing) {
    CSigTradaDoc* doc = Open(200, 1000);
    ASSERT_NE(doc, nullptr);
    fw::test::RunModal(
        [&] {
            doc->OnCreateFourier();
            return INT_PTR{2};
        },
        {[] { fw::test::Click(ActiveDialog(), IDCANCEL); }});
    EXPECT_EQ(ViewOf<CFourierView>(*doc), nullptr);
    EXPECT_EQ(doc->m_pPrstPtr, nullptr);
}

} // namespace
