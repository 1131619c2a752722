// A month of a KVT recorder received into an object file over the serial way (the KVT recorder
// of the recorder simulator: 43,200 one-minute rows of 14 bytes, 5,401 row requests):
//   BM_KvtMonthPaced/115200: the line paced at 115,200 Bd, from ReceiveFromTracer to its return,
//     against the line time computed from the simulator's counts of every byte that crossed
//     (bytes x 10 / rate; counter "computed_us"). Target: within 1.02x.
//   BM_KvtMonthUnpaced: the same unpaced, against BM_KvtMonthBareFrames: the frames of that
//     reception written and their answers read, bare, on the same pseudo-terminal pair. Target:
//     within 2x, and at most 0.2 ms a request (counter "ms_per_request").
//   BM_KvtMonthBarePaced/115200: those bare frames on the paced line, for the floor the line
//     itself gives on the machine (its time against "computed_us" is reported); the paced
//     reception against it, within 1.02x, is the reception's own share, also on a busy machine
//     whose wake-ups alone take the line past its computed time.
// The stored record is checked after each run.
#include "BenchSupport.h"

#include "framework/core/File.h"
#include "framework/core/MessageService.h"
#include "framework/core/RegistryStore.h"
#include "framework/gui/WinApp.h"
#include "kernel/KexbaseLib.h"
#include "kernel/base/PhProfile.h"
#include "kernel/comm/HwComInfo.h"
#include "kernel/model/PhTimeGraph.h"
#include "kernel/records/EmeItem.h"
#include "kernel/records/EmeModItem.h"
#include "kernel/records/KexalDocTemplate.h"
#include "kernel/records/PresFrame.h"
#include "kernel/records/TimeTradaView.h"
#include "kernel/records/TraseDoc.h"
#include "kernel/records/ZuviDoc.h"
#include "kernel/testsupport/ScriptedLink.h"
#include "plugins/kvt/KvtDevice.h"
#include "plugins/kvt/KvtDoc.h"
#include "plugins/kvt/KvtLib.h"
#include "tools/recsim/KvtMonth.h"
#include "tools/recsim/RecorderSim.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

// The simulator's KVT recorder on a pseudo-terminal, for the run. The settings, the application
// and the libraries are made for each benchmark of this file (KvtApp): other benchmarks replace
// the settings, make applications of their own (one at a time) and start and end the libraries.
class KvtWorld {
public:
    static KvtWorld& Get() {
        static KvtWorld world;
        return world;
    }

    recsim::RecorderSim sim;

    // A new object file (stored whole, all records) with the device on COM1 at `baud`.
    std::unique_ptr<CZuviDoc> NewObject(const std::string& name, int baud) {
        const std::string node = bench::TempPath(name);
        {
            CZuviDoc creator;
            creator.m_bAutoDelete = FALSE;
            creator.m_strNodePath = node.c_str();
            if (!creator.CreateNewFile(nullptr, 0)) return nullptr;
        }
        CFile file((node + ".kme").c_str(), CFile::modeReadWrite);
        const uint8_t place[8] = {static_cast<uint8_t>(DEVTYPE_KVT), 0, 0, 0, 0, 0, 0, 0};
        file.Seek(236, CFile::begin);
        file.Write(place, sizeof place);
        const uint8_t used[2] = {1, 0};
        file.Seek(18, CFile::begin);
        file.Write(used, sizeof used);
        file.Close();
        auto doc = std::make_unique<CZuviDoc>();
        doc->m_bAutoDelete = FALSE;
        if (!doc->OnOpenDocument((node + ".kme").c_str())) return nullptr;
        auto* settings = new CTraseDoc;
        auto* com = new CHwComInfo;
        com->m_nBaudRate = baud;
        com->m_nRepeat = 3;
        settings->SetHwInfo(com);
        auto* device = new CEmeItem;
        device->m_wFlags = EMEF_DEVICE;
        device->m_nDevType = DEVTYPE_KVT;
        device->SetName("Dev");
        device->CreateWorkName();
        device->m_pDoc = settings;
        if (!doc->SaveNewTracData(device)) return nullptr;
        doc->DeleteSlaveDoc(device);
        // The reception's object document, as a window opens it.
        auto opened = std::make_unique<CZuviDoc>();
        opened->m_bAutoDelete = FALSE;
        if (!opened->OnOpenDocument((node + ".kme").c_str())) return nullptr;
        return opened;
    }
    static CEmeItem* Device(CZuviDoc& doc) {
        for (int i = 0; i < doc.GetEmeCount(); ++i)
            if (doc.GetEme(i)->IsDevice() && !doc.GetEme(i)->IsGroup()) return doc.GetEme(i);
        return nullptr;
    }
    // The month stored as one record of every row.
    static bool HoldsMonth(CZuviDoc& doc) {
        for (int i = 0; i < doc.GetEmeCount(); ++i) {
            CEmeItem* e = doc.GetEme(i);
            if (e->IsDevice() || e->IsGroup() || e->m_nDevType != DEVTYPE_KVT) continue;
            if (!e->m_pDoc && doc.OpenTracData(i, 0) != 1) return false;
            auto* record = dynamic_cast<CKvtDoc*>(e->m_pDoc);
            const bool whole = record && record->m_pTimeGraph &&
                               record->m_info.samples == recsim::kKvtMonthRows &&
                               record->m_pTimeGraph->m_dwCount == recsim::kKvtMonthRows + 1 &&
                               record->m_pTimeGraph->GetValueCount() == 11;
            doc.DeleteSlaveDoc(e);
            return whole;
        }
        return false;
    }

private:
    KvtWorld() {
        sim.SetIdentification(hwtest::IdentificationAnswer(DEVTYPE_KVT, recsim::kKvtMonthSerial,
                                                           recsim::kKvtMonthType,
                                                           recsim::kKvtMonthFirmware));
        sim.SetModel(recsim::MakeKvtMonth());
        sim.Start();
    }
};

// For one benchmark, as the program binds them: settings of their own, the application with the
// KVT template, the kernel and the KVT library started (and ended with the benchmark: the
// program's benchmarks start and end them too), the KVT device type's settings and the
// simulator's port on COM1.
class KvtApp {
public:
    explicit KvtApp(const KvtWorld& world) {
        for (fw::RegRoot root : {fw::RegRoot::CurrentUser, fw::RegRoot::LocalMachine})
            fw::RegistryStore::Replace(root, fw::RegistryStore::MakeInMemory(root));
        KexbaseStart();
        LoadKvtLib();
        kvt::SetRecvDialogRunner([](KvtRecvFields&) { return true; });
        GetKvtDevice()->InitDevice();
        PhWriteProfileString("Communication\\Ports", "COM1", world.sim.SlavePath().c_str());
        app_.AddDocTemplate(new CKexalDocTemplate(IDR_KVT_RECORD, RUNTIME_CLASS(CKvtDoc),
                                                  RUNTIME_CLASS(CPresFrame),
                                                  RUNTIME_CLASS(CTimeTradaView), DEVTYPE_KVT));
    }
    ~KvtApp() {
        EndKvtLib();
        KexbaseEnd();
    }
    KvtApp(const KvtApp&) = delete;
    KvtApp& operator=(const KvtApp&) = delete;

private:
    CWinApp app_{"KvtReceptionBench"};
};

// One reception; the time it took is the benchmark's, the rest is paused.
bool ReceiveMonth(benchmark::State& state, KvtWorld& world, const char* name, int baud,
                  const bench::CountedMessages& messages) {
    state.PauseTiming();
    std::unique_ptr<CZuviDoc> doc = world.NewObject(name, baud);
    CEmeItem* device = doc ? KvtWorld::Device(*doc) : nullptr;
    if (!device || doc->OpenTracSettings(device) != 1) {
        state.SkipWithError("cannot make the object");
        return false;
    }
    world.sim.ClearLog();
    state.ResumeTiming();
    const int result = doc->ReceiveFromTracer(device, 0, 1);
    state.PauseTiming();
    const bool ok = result == 1 && messages.count == 0 && KvtWorld::HoldsMonth(*doc);
    if (!ok) state.SkipWithError("the month received is not the recorder's");
    state.ResumeTiming();
    return ok;
}

void BM_KvtMonthPaced(benchmark::State& state) {
    const int baud = static_cast<int>(state.range(0));
    KvtWorld& world = KvtWorld::Get();
    KvtApp app(world);
    bench::CountedMessages messages;
    world.sim.SetPacing(baud);
    double computedUs = 0;
    for (auto _ : state) {
        if (!ReceiveMonth(state, world, "OBJ1", baud, messages)) break;
        const recsim::LineCounts counts = world.sim.Counts();
        computedUs += static_cast<double>(counts.bytesIn + counts.bytesOut) * 10e6 / baud;
    }
    world.sim.SetPacing(0);
    state.counters["computed_us"] =
        computedUs /
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}
BENCHMARK(BM_KvtMonthPaced)
    ->Arg(115200)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// The frames of the last unpaced reception, for the bare baseline.
std::vector<std::vector<uint8_t>>& ReceptionFrames() {
    static std::vector<std::vector<uint8_t>> frames;
    return frames;
}

void BM_KvtMonthUnpaced(benchmark::State& state) {
    KvtWorld& world = KvtWorld::Get();
    KvtApp app(world);
    bench::CountedMessages messages;
    double msPerRequest = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!ReceiveMonth(state, world, "OBJ1", 115200, messages)) break;
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        msPerRequest = ms / static_cast<double>(std::max<size_t>(world.sim.RequestCount(), 1));
        ReceptionFrames() = world.sim.RawFrames();
    }
    state.counters["ms_per_request"] = msPerRequest;
    state.counters["requests"] = static_cast<double>(world.sim.RequestCount());
}
BENCHMARK(BM_KvtMonthUnpaced)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The frames of an unpaced reception: the last BM_KvtMonthUnpaced's, or one made here.
const std::vector<std::vector<uint8_t>>* MonthFrames(benchmark::State& state, KvtWorld& world) {
    if (ReceptionFrames().empty()) {
        bench::CountedMessages messages;
        std::unique_ptr<CZuviDoc> doc = world.NewObject("OBJ1", 115200);
        CEmeItem* device = doc ? KvtWorld::Device(*doc) : nullptr;
        world.sim.ClearLog();
        if (!device || doc->OpenTracSettings(device) != 1 ||
            doc->ReceiveFromTracer(device, 0, 1) != 1) {
            state.SkipWithError("no reception to take the frames from");
            return nullptr;
        }
        ReceptionFrames() = world.sim.RawFrames();
    }
    return &ReceptionFrames();
}

// Reads an answer frame (node, length byte n, n - 1 more bytes) from `fd`; false on a time-out.
bool ReadAnswer(int fd) {
    uint8_t frame[300];
    size_t have = 0;
    size_t need = 2;
    while (have < need) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0) return false;
        const ssize_t n = ::read(fd, frame + have, need - have);
        if (n <= 0) return false;
        have += static_cast<size_t>(n);
        if (have >= 2 && need == 2) need = size_t{frame[1]} + 1;
    }
    return true;
}

// Writes each frame to the simulator's line and reads its answer, bare.
void ExchangeBare(benchmark::State& state, KvtWorld& world, int baud) {
    const std::vector<std::vector<uint8_t>>* frames = MonthFrames(state, world);
    if (!frames) return;
    const int fd = ::open(world.sim.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) {
        state.SkipWithError("cannot open the pseudo-terminal");
        return;
    }
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
    world.sim.SetPacing(baud);
    double computedUs = 0;
    for (auto _ : state) {
        world.sim.ClearLog();
        for (const std::vector<uint8_t>& frame : *frames) {
            if (::write(fd, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size()) ||
                !ReadAnswer(fd)) {
                state.SkipWithError("a bare exchange failed");
                break;
            }
        }
        const recsim::LineCounts counts = world.sim.Counts();
        if (baud > 0)
            computedUs += static_cast<double>(counts.bytesIn + counts.bytesOut) * 10e6 / baud;
    }
    world.sim.SetPacing(0);
    ::close(fd);
    state.counters["requests"] = static_cast<double>(frames->size());
    if (baud > 0) state.counters["computed_us"] = computedUs;
}

void BM_KvtMonthBareFrames(benchmark::State& state) {
    KvtWorld& world = KvtWorld::Get();
    KvtApp app(world);
    ExchangeBare(state, world, 0);
}
BENCHMARK(BM_KvtMonthBareFrames)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The floor the paced line itself gives here: the same frames, bare, at 115,200 Bd.
void BM_KvtMonthBarePaced(benchmark::State& state) {
    KvtWorld& world = KvtWorld::Get();
    KvtApp app(world);
    ExchangeBare(state, world, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_KvtMonthBarePaced)
    ->Arg(115200)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
