// Receptions into an object file, each against its baseline in the same run:
//   BM_ReceivePaced/<baud>/<turnaround ms>: a 16 KB record (2 values x 2,048 samples, memory reads
//     of 247 record bytes) received from the recorder simulator on a line paced at 10 bits a
//     byte, from ReceiveFromTracer to its return. Against the line time computed from the
//     simulator's counts of the bytes that crossed (bytes x 10 / baud) plus one turnaround per
//     answer (counter "computed_us"). Target: within 1.02x. The record is checked against the
//     recorder's image after each run.
//   BM_ReceiveYearByDays: a year of one-minute data of 30 values (63 MB) held by the in-process
//     recorder (no line time), received with the store mode "days" and so cut into 365 day
//     records. Against BM_StoreYearDays: the same 365 day records, made before, stored with
//     SaveNewTracData alone. Target: within 1.5x.
#include "BenchSupport.h"

#include "framework/core/MessageService.h"
#include "framework/core/ObArray.h"
#include "framework/core/RegistryStore.h"
#include "framework/core/Resources.h"
#include "framework/gui/WinApp.h"
#include "kernel/base/PhProfile.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/comm/HwComInfo.h"
#include "kernel/comm/HwStatusMsg.h"
#include "kernel/model/PhTimeGraph.h"
#include "kernel/model/PhValue.h"
#include "kernel/records/EmeItem.h"
#include "kernel/records/TraseDlg.h"
#include "kernel/records/TraseDoc.h"
#include "kernel/records/ZuviDoc.h"
#include "kernel/testsupport/ScriptedLink.h"
#include "tools/objtest/MemoryRecorder.h"
#include "tools/objtest/RecorderImage.h"
#include "tools/objtest/TestDevice.h"
#include "tools/recsim/RecorderSim.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint16_t kObjectNumber = 0x1234;
constexpr int64_t kMinute = 60000;

int64_t At(int year, int month, int day) {
    SYSTEMTIME f{};
    f.wYear = static_cast<uint16_t>(year);
    f.wMonth = static_cast<uint16_t>(month);
    f.wDay = static_cast<uint16_t>(day);
    return OurMktime(f);
}

// The application with the test recorder type's template, the classes, strings and transfer
// windows a reception needs, for one benchmark.
class ReceptionWorld {
public:
    ReceptionWorld() {
        static const bool once = [] {
            fw::RegisterFrameworkClasses();
            fw::RegisterClasses({RUNTIME_CLASS(CEmeItem), RUNTIME_CLASS(CZuviDoc)});
            testdev::RegisterClasses();
            fw::ResourceModule& module = fw::RegisterResourceModule("ReceptionBench");
            module.AddStrings(EmeItemStrings());
            module.AddStrings(ZuviDocStrings());
            module.AddStrings(TraseDlgStrings());
            module.AddStrings(HwInfoStrings());
            hw::RegisterHwStatusDialogs(module);
            static CTestDeviceType type;
            return true;
        }();
        (void)once;
        testdev::AddTemplates(app_);
    }

    // A new object file whose reception mode for the test type is `modes`, opened.
    std::unique_ptr<CZuviDoc> NewObject(const std::string& name, WORD modes) {
        const std::string node = bench::TempPath(name);
        {
            CZuviDoc creator;
            creator.m_bAutoDelete = FALSE;
            creator.m_strNodePath = node.c_str();
            if (!creator.CreateNewFile(nullptr, 0)) return nullptr;
        }
        // The first place of the reception-mode table (offset 236), one place in use (head 18).
        CFile file((node + ".kme").c_str(), CFile::modeReadWrite);
        const uint8_t place[8] = {static_cast<uint8_t>(TESTDEV_TYPE),
                                  0,
                                  static_cast<uint8_t>(modes),
                                  static_cast<uint8_t>(modes >> 8),
                                  0,
                                  0,
                                  0,
                                  0};
        file.Seek(236, CFile::begin);
        file.Write(place, sizeof place);
        const uint8_t used[2] = {1, 0};
        file.Seek(18, CFile::begin);
        file.Write(used, sizeof used);
        file.Close();
        auto doc = std::make_unique<CZuviDoc>();
        doc->m_bAutoDelete = FALSE;
        if (!doc->OnOpenDocument((node + ".kme").c_str())) return nullptr;
        return doc;
    }

private:
    CWinApp app_{"ReceptionBench"};
};

// The stored record of that index holds the image record's samples, each at its time.
bool HoldsImage(CZuviDoc& doc, int index, const testdev::ImageRecord& r) {
    if (doc.OpenTracData(index, 0) != 1) return false;
    auto* record = dynamic_cast<CTestRecordDoc*>(doc.GetEme(index)->m_pDoc);
    bool same = record && record->m_pTimeGraph && record->m_pTimeGraph->m_nStart == r.begin &&
                record->m_pTimeGraph->m_nStep == r.step &&
                record->m_pTimeGraph->m_dwCount == r.samples + 1;
    for (int v = 0; same && v < r.values; ++v) {
        const std::vector<float> samples = testdev::Samples(r.samples, r.seed, v);
        const CPhValue* value = record->m_pTimeGraph->GetValue(v);
        same = value && value->GetSampleCount() > r.samples &&
               std::memcmp(value->m_pValues, samples.data(), samples.size() * 4) == 0;
    }
    doc.DeleteSlaveDoc(doc.GetEme(index));
    return same;
}

void BM_ReceivePaced(benchmark::State& state) {
    const int baud = static_cast<int>(state.range(0));
    const int turnaround = static_cast<int>(state.range(1));
    for (fw::RegRoot root : {fw::RegRoot::CurrentUser, fw::RegRoot::LocalMachine})
        fw::RegistryStore::Replace(root, fw::RegistryStore::MakeInMemory(root));
    ReceptionWorld world;
    bench::CountedMessages messages;
    testdev::ImageRecord record;
    record.name = "R";
    record.begin = At(2004, 3, 1);
    record.samples = 2048;
    record.values = 2;
    record.seed = 3;
    recsim::RecorderSim sim;
    sim.SetIdentification(hwtest::IdentificationAnswer(TESTDEV_TYPE, kObjectNumber, 5, 0x0107));
    sim.SetMemory(testdev::BuildImage(kObjectNumber, {record}));
    sim.SetPacing(baud);
    sim.SetTurnaround(static_cast<unsigned>(turnaround));
    sim.Start();
    PhWriteProfileString("Communication\\Ports", "COM1", sim.SlavePath().c_str());

    double computedUs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CZuviDoc> doc = world.NewObject("paced", 0);
        CEmeItem* device = testdev::NewDevice("Dev", "dev");
        auto* com = new CHwComInfo;
        com->m_nBaudRate = baud;
        com->m_nRepeat = 3;
        static_cast<CTraseDoc*>(device->m_pDoc)->SetHwInfo(com);
        if (!doc || !doc->SaveNewTracData(device)) {
            state.SkipWithError("cannot make the object");
            break;
        }
        sim.ClearLog();
        state.ResumeTiming();

        const int result = doc->ReceiveFromTracer(device, 0, 1);

        state.PauseTiming();
        const recsim::LineCounts counts = sim.Counts();
        computedUs += static_cast<double>(counts.bytesIn + counts.bytesOut) * 10e6 / baud +
                      static_cast<double>(counts.answers) * turnaround * 1000.0;
        int stored = -1;
        for (int i = 0; i < doc->GetEmeCount(); ++i)
            if (!doc->GetEme(i)->IsDevice() && !doc->GetEme(i)->IsGroup()) stored = i;
        if (result != 1 || messages.count || stored < 0 || !HoldsImage(*doc, stored, record)) {
            state.SkipWithError("the record received is not the recorder's");
            break;
        }
        state.ResumeTiming();
    }
    sim.Stop();
    state.counters["computed_us"] =
        computedUs /
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}
BENCHMARK(BM_ReceivePaced)
    ->ArgsProduct({{9600, 19200}, {0, 5}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// ---- a year cut into days ----------------------------------------------------------------------

constexpr int kYearValues = 30;

const testdev::ImageRecord& YearRecord() {
    static const testdev::ImageRecord r = [] {
        testdev::ImageRecord y;
        y.name = "Year";
        y.begin = At(2005, 1, 1);
        y.samples = 365 * 1440;
        y.step = kMinute;
        y.values = kYearValues;
        y.seed = 11;
        return y;
    }();
    return r;
}

const std::vector<uint8_t>& YearImage() {
    static const std::vector<uint8_t> image = testdev::BuildImage(kObjectNumber, {YearRecord()});
    return image;
}

void BM_ReceiveYearByDays(benchmark::State& state) {
    ReceptionWorld world;
    bench::CountedMessages messages;
    testdev::CMemoryRecorder recorder(kObjectNumber);
    recorder.memory = YearImage();
    recorder.Open();
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CZuviDoc> doc =
            world.NewObject("year-received", EMEMODITEM::MakeModes(0, EME_STORE_DAYS));
        recorder.ClearLog();
        recorder.readAddresses.clear();
        state.ResumeTiming();

        const int result = doc ? doc->ReceiveData(TESTDEV_TYPE, &recorder, 0, 1) : 0;

        state.PauseTiming();
        if (result != 1 || messages.count || doc->GetEmeCount() != 2 + 365) {
            state.SkipWithError("the year was not stored as 365 days");
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReceiveYearByDays)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_StoreYearDays(benchmark::State& state) {
    ReceptionWorld world;
    bench::CountedMessages messages;
    // The same day records the reception makes: the year read once, then cut.
    testdev::CMemoryRecorder recorder(kObjectNumber);
    recorder.memory = YearImage();
    recorder.Open();
    CTestRecordDoc year;
    if (year.OnReceiveStatus(&recorder, 0, 0) != 1 || !year.OnReceiveData(&recorder, 0, 0)) {
        state.SkipWithError("cannot read the year");
        return;
    }
    std::vector<std::unique_ptr<CTestRecordDoc>> days;
    for (int d = 0; d < 365; ++d) {
        auto day = std::make_unique<CTestRecordDoc>();
        const int64_t from = YearRecord().begin + int64_t{d} * 1440 * kMinute;
        if (!day->CopyAddTracData(&year, from, from + 1440 * kMinute, 1)) {
            state.SkipWithError("cannot cut the year");
            return;
        }
        days.push_back(std::move(day));
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CZuviDoc> doc = world.NewObject("year-stored", 0);
        state.ResumeTiming();

        for (auto& day : days) {
            auto* entry = new CEmeItem;
            entry->m_nDevType = TESTDEV_TYPE;
            int icon = 0;
            day->OnSetHeader(entry->m_szName, icon, entry->m_tBegin, entry->m_wObjNum);
            entry->m_dwIcon = static_cast<DWORD>(icon);
            entry->CreateWorkName();
            entry->m_pDoc = day.get();
            if (!doc || !doc->SaveNewTracData(entry)) {
                delete entry;
                state.SkipWithError("cannot store a day");
                break;
            }
            entry->m_pDoc = nullptr;
        }
    }
}
BENCHMARK(BM_StoreYearDays)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace
