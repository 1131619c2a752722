// Object file storage on a disk (files in the build folder, not in a memory folder), each against
// the plain file work it cannot avoid, in the same run:
//   BM_AppendMonth/6 and /60: a month of one-minute data (30 values x 43,200 samples, 5.2 MB)
//     stored in an object file of 6 MB and of 60 MB (30 records each), the file put back between
//     the appends (the appended record deleted again, untimed); the counter "fsyncs" gives the
//     flushes of one append. Against BM_WriteMonthOnce: the same record serialised into memory,
//     one write() into a new file and one fsync. Targets: within 1.5x, the 60 MB append within
//     1.2x of the 6 MB one.
//   BM_CompactYear: a year's file (12 such records, 63 MB) compacted by deleting a middle record
//     (a fresh copy of the file each time, untimed). Against BM_CopyYearBytes: read() of the bytes
//     that stay and write() of them into a new file, one fsync. Target: within 1.5x.
#include "framework/core/Archive.h"
#include "framework/core/ChangeSeam.h"
#include "framework/core/File.h"
#include "framework/core/ObArray.h"
#include "framework/core/Object.h"
#include "framework/core/Resources.h"
#include "kernel/records/EmeItem.h"
#include "kernel/records/ZuviDoc.h"
#include "tools/objtest/ObjFileCheck.h"
#include "tools/objtest/TestDevice.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint32_t kMonth = 43'200;
constexpr int kValues = 30;
constexpr int kYearRecords = 12;

// A folder of the run's own in the build folder, removed at the end (kept for the run's whole
// life, so that the removal at exit still has its name).
const std::string& Folder() {
    static const std::string* folder = [] {
        auto* f = new std::string(std::string(KEX_BENCH_BUILD_DIR) + "/objfiles-XXXXXX");
        if (!::mkdtemp(f->data())) *f = KEX_BENCH_BUILD_DIR;
        return f;
    }();
    static const bool removal = [] {
        std::atexit([] {
            std::error_code ignored;
            if (*folder != KEX_BENCH_BUILD_DIR) std::filesystem::remove_all(*folder, ignored);
        });
        return true;
    }();
    (void)removal;
    return *folder;
}

std::string Node(const std::string& name) {
    return Folder() + "/" + name;
}

// The recorder type, the classes and strings the object files need, once for the run.
void Prepare() {
    static const bool once = [] {
        fw::RegisterFrameworkClasses();
        fw::RegisterClasses({RUNTIME_CLASS(CEmeItem), RUNTIME_CLASS(CZuviDoc)});
        testdev::RegisterClasses();
        fw::RegisterResourceModule("ObjectFileBench").AddStrings(EmeItemStrings());
        static CTestDeviceType type;
        return true;
    }();
    (void)once;
}

// "R<i>", the name of record i of a made object file.
std::string RecordName(int i) {
    std::string name(1, 'R');
    name += std::to_string(i);
    return name;
}

// A record document of `samples` one-minute samples of 30 values.
std::unique_ptr<CTestRecordDoc> Record(const char* name, int64_t begin, uint32_t samples,
                                       uint32_t seed) {
    auto doc = std::make_unique<CTestRecordDoc>();
    doc->m_strDocTitle = name;
    doc->m_pTimeGraph = testdev::MakeGraph(begin, samples, kValues, seed);
    return doc;
}

CEmeItem* EntryOf(CTestRecordDoc& doc) {
    auto* item = new CEmeItem;
    item->m_nDevType = TESTDEV_TYPE;
    int icon = 0;
    doc.OnSetHeader(item->m_szName, icon, item->m_tBegin, item->m_wObjNum);
    item->m_pDoc = &doc;
    return item;
}

// An object file of `records` records of `samples` samples each, made once in the run.
void MakeObject(const std::string& node, int records, uint32_t samples) {
    if (std::filesystem::exists(node + ".kme")) return;
    CZuviDoc doc;
    doc.m_strNodePath = node.c_str();
    doc.CreateNewFile(nullptr, 0);
    for (int i = 0; i < records; ++i) {
        auto record = Record(RecordName(i).c_str(), int64_t{i + 1} * kMonth * 60000, samples,
                             static_cast<uint32_t>(i));
        CEmeItem* item = EntryOf(*record);
        doc.SaveNewTracData(item);
        item->m_pDoc = nullptr;
    }
}

int SelectedIndex(CZuviDoc& doc, const char* name) {
    for (int i = 0; i < doc.GetEmeCount(); ++i)
        if (std::strcmp(doc.GetEme(i)->GetName(), name) == 0) return i;
    return -1;
}

void BM_WriteMonthOnce(benchmark::State& state) {
    Prepare();
    auto record = Record("Month", 99 * int64_t{kMonth} * 60000, kMonth, 77);
    const std::string path = Node("plain.bin");
    for (auto _ : state) {
        CMemFile mem;
        {
            CArchive ar(&mem, CArchive::store);
            record->Serialize(ar);
            ar.Close();
        }
        const std::vector<uint8_t>& bytes = mem.Data();
        const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0 ||
            ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
            ::fsync(fd) != 0) {
            state.SkipWithError("cannot write the plain file");
        }
        if (fd >= 0) ::close(fd);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
}

void BM_AppendMonth(benchmark::State& state) {
    Prepare();
    const int megabytes = static_cast<int>(state.range(0));
    const std::string node = Node("object" + std::to_string(megabytes));
    // 30 records of 30 values whose samples make up the file's size.
    const auto samples = static_cast<uint32_t>(int64_t{megabytes} * 1'000'000 / 30 / (kValues * 4));
    MakeObject(node, 30, samples);
    CZuviDoc doc;
    if (!doc.OnOpenDocument((node + ".kme").c_str())) {
        state.SkipWithError("cannot open the object file");
        return;
    }
    auto record = Record("Month", 99 * int64_t{kMonth} * 60000, kMonth, 77);
    uint32_t flushes = 0;
    for (auto _ : state) {
        fw::ArmChangeSeam(0, fw::SeamAction::exit);
        CEmeItem* item = EntryOf(*record);
        if (!doc.SaveNewTracData(item)) {
            state.SkipWithError("the append failed");
            delete item;
            break;
        }
        flushes = fw::ChangeSeamFlushes();
        state.PauseTiming();
        item->m_pDoc = nullptr;
        item->m_wFlags |= EMEF_SELECTED;
        const bool removed = doc.DeleteSelectedItems() == 1;
        state.ResumeTiming();
        if (!removed) {
            state.SkipWithError("the appended record could not be removed");
            break;
        }
    }
    state.counters["fsyncs"] = flushes;
}

// The year's file and what compacting it leaves: every byte but the middle record's.
struct Year {
    std::string node;
    uint64_t staying = 0;
};

const Year& YearFile() {
    static const Year year = [] {
        Year y;
        y.node = Node("year");
        MakeObject(y.node, kYearRecords, kMonth);
        const objcheck::Layout layout = objcheck::CheckObjectFile(y.node + ".kme");
        y.staying =
            std::filesystem::file_size(y.node + ".kme") - layout.blocks[kYearRecords / 2].size;
        return y;
    }();
    return year;
}

void BM_CopyYearBytes(benchmark::State& state) {
    Prepare();
    const Year& year = YearFile();
    const std::string copy = Node("yearcopy.bin");
    std::vector<uint8_t> piece(1u << 20);
    for (auto _ : state) {
        const int in = ::open((year.node + ".kme").c_str(), O_RDONLY | O_CLOEXEC);
        const int out = ::open(copy.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
        uint64_t left = year.staying;
        bool ok = in >= 0 && out >= 0;
        while (ok && left > 0) {
            const size_t want = static_cast<size_t>(std::min<uint64_t>(left, piece.size()));
            ok = ::read(in, piece.data(), want) == static_cast<ssize_t>(want) &&
                 ::write(out, piece.data(), want) == static_cast<ssize_t>(want);
            left -= want;
        }
        ok = ok && ::fsync(out) == 0;
        if (in >= 0) ::close(in);
        if (out >= 0) ::close(out);
        if (!ok) state.SkipWithError("cannot copy the year's bytes");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * year.staying));
}

void BM_CompactYear(benchmark::State& state) {
    Prepare();
    const Year& year = YearFile();
    const std::string node = Node("yearwork");
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::copy_file(year.node + ".kme", node + ".kme",
                                   std::filesystem::copy_options::overwrite_existing);
        auto doc = std::make_unique<CZuviDoc>();
        const bool opened = doc->OnOpenDocument((node + ".kme").c_str());
        const std::string middle = RecordName(kYearRecords / 2);
        const int index = opened ? SelectedIndex(*doc, middle.c_str()) : -1;
        if (index >= 0) doc->GetEme(index)->m_wFlags |= EMEF_SELECTED;
        state.ResumeTiming();
        if (index < 0 || doc->DeleteSelectedItems() != 1) {
            state.SkipWithError("the middle record could not be deleted");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * year.staying));
}

} // namespace

BENCHMARK(BM_WriteMonthOnce)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AppendMonth)->Arg(6)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyYearBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompactYear)->Unit(benchmark::kMillisecond)->UseRealTime();
