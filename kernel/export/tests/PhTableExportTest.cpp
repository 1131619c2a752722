// The table export of a presentation's values: the coordinate columns of each kernel class and
// column-name mode, the value columns (power factors, bit sets, missing samples, names), the
// exported span, more values than a table holds, and an export that fails or is cancelled
// leaving the file as it was.
//
// With KEX_DBF_CHECK_DIR set (the ctest of check_tables.py), some tables are left in that folder
// with what an independent dBase reader must find in them.

#include "kernel/export/PhTableExport.h"

#include "framework/core/MessageService.h"
#include "framework/core/Resources.h"
#include "framework/testsupport/MemorySettings.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "framework/testsupport/TempDir.h"
#include "kernel/base/DbFile.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/base/PhModlMsg.h"
#include "kernel/base/PhProfile.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/model/PhEventSignal.h"
#include "kernel/model/PhTimeGraph.h"
#include "kernel/model/PhTlgSignal.h"
#include "kernel/model/PhValueGraph.h"
#include "kernel/testsupport/LocalTime.h"
#include "kernel/testsupport/PhPresentationTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <vector>

using namespace phtest;

namespace {

// Exports presentations built in memory to dBase files in a temporary folder and reads them back
// through CDbFile, comparing names, column types and raw field text. The fixture registers the
// classes and strings, then Export writes a table and returns it as a Table; tests that expect
// another result than 1 call ExportValues themselves. Cancelled and failed exports are checked by
// comparing the earlier file byte for byte and listing the folder. Some tables are also copied out
// with their expected contents for a reader that does not share CDbFile's code.
constexpr const char* kModule = "PhTableExportTest";
// The axis step is in milliseconds: 15 * 60000 = 900,000 for a quarter of an hour.
constexpr int64_t kQuarter = 15 * 60000;

using phtest::LocalTime;

// Copies at most one character less than the array holds and leaves its last byte alone, so a name
// of full length relies on the zero already there.
void Name(CPhValue* value, const char* name) {
    std::strncpy(value->m_szName, name, sizeof value->m_szName - 1);
}

// A value of these samples named `name`.
CPhValue* Value(const char* name, std::initializer_list<float> samples, DWORD flags = 0) {
    // The shown flag is added to the caller's flags. The tests hand the value to AddValue and do
    // not delete it themselves.
    CPhValue* value = MakeValue(samples, 0, flags | PH_VAL_SHOWN);
    Name(value, name);
    return value;
}

// The presentation's axis: `count` positions, visible first .. last.
template <class T> std::unique_ptr<T> Axis(DWORD count, DWORD first, DWORD last) {
    // The position count and the span are set directly and do not depend on the samples of any
    // value. A test can therefore have positions for which a value has no sample.
    auto prst = std::make_unique<T>();
    prst->AllocEmpty();
    prst->m_dwCount = count;
    prst->m_dwFirst = first;
    prst->m_dwLast = last;
    return prst;
}

std::unique_ptr<CPhTimeGraph> QuarterHours(DWORD count, DWORD first, DWORD last) {
    auto graph = Axis<CPhTimeGraph>(count, first, last);
    // Starts at local midnight of 1 March 2024, so position n falls n quarter hours into that day.
    graph->m_nStart = LocalTime(2024, 3, 1);
    graph->m_nStep = kQuarter;
    return graph;
}

// A table read back through CDbFile: names, types, the header's count and each record's
// fields as they stand.
struct Table {
    std::vector<CString> names;
    std::vector<CString> types;
    DWORD records = 0;
    // The fields keep their padding, because the width and the alignment of the numbers are part
    // of what is tested.
    std::vector<std::vector<std::string>> rows;

    std::vector<std::string> Column(size_t i) const {
        std::vector<std::string> out;
        // A row with too few fields throws here instead of being read past its end.
        for (const auto& row : rows) out.push_back(row.at(i));
        return out;
    }
};

Table ReadTable(const std::string& path) {
    Table t;
    CDbFile file(path.c_str(), CFile::modeRead);
    int count = 0;
    // The struct must be read before the records, as it gives the field count the loop below
    // needs.
    EXPECT_EQ(file.GetDbStruct(t.names, t.types, &count, 0), 1);
    t.records = file.GetNRecs();
    for (DWORD r = 0; r < t.records; ++r) {
        // Each call reads the record after the previous one, so the loop needs no seek, and the
        // file position ends up behind the last record.
        EXPECT_EQ(file.GetRecord(), 1);
        std::vector<std::string> row;
        for (int f = 0; f < count; ++f) row.push_back(file.GetRawField(f).str());
        t.rows.push_back(row);
    }
    EXPECT_EQ(file.GetPosition(), file.GetLength()); // nothing after the last record
    return t;
}

// Leaves a copy of the table for the independent readers with `expected`: a JSON object of
// "fields" ([name, type letter, width, decimals] each), "records" (the header's count) and,
// when given, "rows" (each field's value as a reader gives it: numbers, texts, dates as
// "YYYY-MM-DD").
void LeaveForReaders(const std::string& table, const char* name, const std::string& expected) {
    const char* folder = std::getenv("KEX_DBF_CHECK_DIR");
    // Without the folder variable nothing is copied, so an ordinary run leaves no files behind.
    if (!folder || !*folder) return;
    const std::filesystem::path out = std::filesystem::path(folder) / name;
    // Overwriting lets the same folder be used for repeated runs.
    std::filesystem::copy_file(table, out.string() + ".dbf",
                               std::filesystem::copy_options::overwrite_existing);
    std::ofstream(out.string() + ".json") << expected << "\n";
}

std::vector<CString> Names(std::initializer_list<const char*> names) {
    return std::vector<CString>(names.begin(), names.end());
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
}

class TableExport : public testing::Test {
protected:
    void SetUp() override {
        RegisterPresentationClasses();
        fw::RegisterClasses({RUNTIME_CLASS(CPhValueGraph), RUNTIME_CLASS(CPhEventSignal),
                             RUNTIME_CLASS(CPhTlgSignal)});
        // Two sets of strings are needed: the export's own for the progress line, and the file
        // strings for the message that a file cannot be written.
        fw::ResourceModule& module = fw::RegisterResourceModule(kModule);
        module.AddStrings(PhTableExportStrings());
        module.AddStrings(PhFileFilterStrings());
    }
    void TearDown() override { fw::UnregisterResourceModule(kModule); }

    // Exports and reads the table back.
    Table Export(CPhPresentation& prst) {
        // Accepts 1 alone, so a table that had to leave values out, with result 2, fails here.
        EXPECT_EQ(ph::ExportValues(prst, path.c_str(), 0), 1);
        return ReadTable(path);
    }
    // The export reads the mode from the profile on each run, so a mode stays in force until the
    // test writes another.
    void SetMode(const char* mode) { PhWriteProfileString("Globals", "Time export", mode); }

    fw::test::MemorySettings settings;
    fw::test::TempDir dir;
    // Built from `dir`, which therefore has to be declared before it.
    std::string path = dir.File("values.dbf");
};

// Counts UserTrack calls, cancels at call `cancelAt` (0: never) and records the texts.
class RecordingSink final : public CPhModlMsg {
public:
    // Makes itself the current sink and remembers the one before, which the destructor puts back.
    // Sinks that overlap must therefore end in reverse order of their making.
    explicit RecordingSink(int cancelAt) : m_cancelAt(cancelAt), m_previous(PhSetModlMsg(this)) {}
    ~RecordingSink() override { PhSetModlMsg(m_previous); }
    // The counter is raised before it is compared, so the first call is number 1 and a `cancelAt`
    // of 0 is never met.
    int UserTrack() override { return ++tracks == m_cancelAt ? 1 : 0; }
    void SetText(const char* text, int field) override {
        // The text is kept behind its field number, as in "0:Export to DBF  0 %", so one
        // comparison covers both.
        texts.push_back(std::to_string(field) + ":" + text);
    }
    int tracks = 0;
    std::vector<std::string> texts;

private:
    int m_cancelAt;
    CPhModlMsg* m_previous;
};

} // namespace

TEST_F(TableExport, TimeGraphGivesDateAndTimeColumnsByMode) {
    auto graph = QuarterHours(5, 0, 4);
    graph->AddValue(Value("U1", {230.0f, 231.5f, 229.25f, 228.0f, 1.0f}));
    struct Case {
        const char* mode;
        std::vector<CString> names;
    };
    // The case without a mode must come first, because a mode once written is not taken back. "EN"
    // shows that the mode is compared with regard to case: it gives the default names, not the
    // English ones, and not those of "vse" before it either.
    const Case cases[] = {
        {nullptr, Names({"DATUM", "CAS", "U1"})}, {"cz", Names({"DATUM", "CAS", "U1"})},
        {"en", Names({"DATE", "TIME", "U1"})},    {"vse", Names({"DAT", "CAS", "U1"})},
        {"EN", Names({"DATUM", "CAS", "U1"})},
    };
    for (const Case& c : cases) {
        if (c.mode) SetMode(c.mode);
        const Table t = Export(*graph);
        EXPECT_EQ(t.names, c.names) << (c.mode ? c.mode : "default");
        // A date column, a text column of 8 characters and a numeric one, which is 8 wide with 2
        // decimals.
        EXPECT_EQ(t.types, Names({"D", "A8", "N"}));
        // The last visible position is not exported.
        EXPECT_EQ(t.records, 4u);
        EXPECT_EQ(t.Column(0), std::vector<std::string>(4, "20240301"));
        EXPECT_EQ(t.Column(1),
                  (std::vector<std::string>{"00:00:00", "00:15:00", "00:30:00", "00:45:00"}));
        EXPECT_EQ(t.Column(2),
                  (std::vector<std::string>{"  230.00", "  231.50", "  229.25", "  228.00"}));
        // All modes write to the same path, so the copy has to be made within the round whose
        // names it expects.
        if (c.mode && std::string(c.mode) == "en") {
            LeaveForReaders(path, "time_graph_en",
                            R"({"fields": [["DATE", "D", 8, 0], ["TIME", "C", 8, 0],
                                           ["U1", "N", 8, 2]],
                                "records": 4,
                                "rows": [["2024-03-01", "00:00:00", 230.0],
                                         ["2024-03-01", "00:15:00", 231.5],
                                         ["2024-03-01", "00:30:00", 229.25],
                                         ["2024-03-01", "00:45:00", 228.0]]})");
        }
    }
}

TEST_F(TableExport, ValueColumnsOfPowerFactorsBitSetsAndMissingSamples) {
    auto graph = QuarterHours(5, 0, 4);
    const float none = PH_NOVALUE;
    // 0.05 gives 1 - 0.05 = 0.95 and -0.05 gives -1 + 0.05 = -0.95. The missing sample counts as 0
    // and so gives 1.00, the same as the real 0 after it.
    graph->AddValue(Value("cos2", {0.05f, -0.05f, none, 0.0f}, PH_VAL_POWERFACTOR | PH_VAL_LC));
    // Without the bipolar flag a value gives its magnitude, so -3.5 is exported as 3.50; the next
    // value has the flag and keeps its sign.
    graph->AddValue(Value("U", {-3.5f, none, 0.0f, 1.0f}));
    // 1e8 and -1e7 both need 9 characters even without decimals. The field has 8 and is filled
    // with asterisks rather than with a cut number.
    graph->AddValue(Value("Ub", {-3.5f, 1e8f, -1e7f, 1.0f}, PH_VAL_BIPOLAR));
    graph->AddValue(Value("cosL", {1.5f, 0.0f, 1.0f, 1.0f}, PH_VAL_POWERFACTOR));
    auto* bits = new CPhValue;
    bits->m_dwFlags = PH_VAL_BITS | PH_VAL_SHOWN;
    ASSERT_EQ(bits->AllocMem(4, 0, 0, 0, 0), 1);
    // A float holds whole numbers exactly only up to 2^24.
    bits->SetBits(0, 255);
    bits->SetBits(1, 1u << 24);
    // 16777217 is the first whole number a float cannot hold, so this row fails if the bits pass
    // through a float on their way. It also fills all 8 places, which is why it is written without
    // decimals.
    bits->SetBits(2, (1u << 24) + 1);
    // 2147483648 has 10 digits and gives asterisks; a signed reading of the top bit would give a
    // negative number instead.
    bits->SetBits(3, 0x80000000u);
    Name(bits, "DI");
    graph->AddValue(bits);

    const Table t = Export(*graph);
    EXPECT_EQ(t.names, Names({"DATUM", "CAS", "cos2", "U", "Ub", "cosL", "DI"}));
    // A missing sample exports as 0, a missing power factor as 1; a power factor beyond 1 reads
    // -1 and gives 0.
    EXPECT_EQ(t.Column(2),
              (std::vector<std::string>{"    0.95", "   -0.95", "    1.00", "    1.00"}));
    EXPECT_EQ(t.Column(3),
              (std::vector<std::string>{"    3.50", "    0.00", "    0.00", "    1.00"}));
    EXPECT_EQ(t.Column(4),
              (std::vector<std::string>{"   -3.50", "********", "********", "    1.00"}));
    EXPECT_EQ(t.Column(5),
              (std::vector<std::string>{"    0.00", "    1.00", "    0.00", "    0.00"}));
    EXPECT_EQ(t.Column(6),
              (std::vector<std::string>{"  255.00", "16777216", "16777217", "********"}));
    // A field of asterisks is no number to a dBase reader, hence the null entries.
    LeaveForReaders(path, "value_columns",
                    R"({"fields": [["DATUM", "D", 8, 0], ["CAS", "C", 8, 0], ["cos2", "N", 8, 2],
                                   ["U", "N", 8, 2], ["Ub", "N", 8, 2], ["cosL", "N", 8, 2],
                                   ["DI", "N", 8, 2]],
                        "records": 4,
                        "rows": [["2024-03-01", "00:00:00", 0.95, 3.5, -3.5, 0.0, 255.0],
                                 ["2024-03-01", "00:15:00", -0.95, 0.0, null, 1.0, 16777216.0],
                                 ["2024-03-01", "00:30:00", 1.0, 0.0, null, 0.0, 16777217.0],
                                 ["2024-03-01", "00:45:00", 1.0, 1.0, 1.0, 0.0, null]]})");
}

TEST_F(TableExport, ColumnNamesAreCutAndKeptUnique) {
    struct Case {
        const char* mode;
        std::vector<CString> names;
    };
    // Cut to 10 characters both "Napeti_fazove" names become "Napeti_faz", so the second gives up
    // two more for its suffix: "Napeti_f_2". "cas" meets the coordinate column CAS and becomes
    // "cas_2". In mode "vse" "cos phi 2" keeps its name from the digit on, "COF2", while "PF" and
    // "pf" have no digit and both start as "COF".
    const Case cases[] = {
        {"cz", Names({"DATUM", "CAS", "cos phi 2", "PF", "pf_2", "Napeti_faz", "Napeti_f_2",
                      "cas_2", "V7", "V7_2"})},
        {"vse", Names({"DAT", "CAS", "COF2", "COF", "COF_2", "Napeti_faz", "Napeti_f_2", "cas_2",
                       "V7", "V7_2"})},
    };
    for (const Case& c : cases) {
        SetMode(c.mode);
        auto graph = QuarterHours(2, 0, 1);
        graph->AddValue(Value("cos phi 2", {0.1f}, PH_VAL_POWERFACTOR));
        graph->AddValue(Value("PF", {0.1f}, PH_VAL_POWERFACTOR));
        graph->AddValue(Value("pf", {0.1f}, PH_VAL_POWERFACTOR));
        graph->AddValue(Value("Napeti_fazove1", {1.0f}));
        graph->AddValue(Value("Napeti_fazove2", {1.0f}));
        graph->AddValue(Value("cas", {1.0f}));
        // A value without a name is named by its number (from 1), before the rule above.
        graph->AddValue(Value("", {1.0f}));
        // The value before has no name and is the seventh, so it already took "V7" and this one
        // becomes "V7_2".
        graph->AddValue(Value("V7", {1.0f}));
        EXPECT_EQ(Export(*graph).names, c.names) << c.mode;
    }
}

TEST_F(TableExport, CoordinateColumnsOfTheOtherKernelClasses) {
    auto values = Axis<CPhValueGraph>(4, 0, 3);
    values->m_fOrigin = 10.0f;
    // The coordinate is origin plus position times step: 10, 10.25 and 10.5 for the three
    // positions exported.
    values->m_fStep = 0.25f;
    // Twelve characters, two more than a column name may have, so the coordinate column is cut as
    // well.
    std::strcpy(values->m_szCoordName, "Proud_fazovy");
    values->AddValue(Value("Rate", {1.0f, 2.0f, 3.0f}));
    Table t = Export(*values);
    EXPECT_EQ(t.names, Names({"Proud_fazo", "Rate"}));
    EXPECT_EQ(t.types, Names({"N", "N"}));
    EXPECT_EQ(t.Column(0), (std::vector<std::string>{"   10.00", "   10.25", "   10.50"}));

    SetMode("en");
    auto event = Axis<CPhEventSignal>(22, 0, 21);
    event->m_dwSamplePeriod = 1000;
    // The pre-trigger spans 20 sample periods of 1000, so the time column starts at -20.00, rises
    // by 1 per position and reads 0.00 at position 20.
    event->m_dwPreTrigger = 20000;
    event->AddValue(Value("I1", {1.0f}));
    t = Export(*event);
    EXPECT_EQ(t.names, Names({"TIME", "I1"}));
    // Stops the test if the count is wrong, because row 20 is read below.
    ASSERT_EQ(t.records, 21u);
    EXPECT_EQ(t.rows[0][0], "  -20.00");
    EXPECT_EQ(t.rows[20][0], "    0.00");

    // A telegram signal and the base have no coordinate columns.
    auto telegram = Axis<CPhTlgSignal>(3, 0, 2);
    telegram->AddValue(Value("T1", {1.0f, 0.0f}));
    t = Export(*telegram);
    EXPECT_EQ(t.names, Names({"T1"}));
    EXPECT_EQ(t.Column(0), (std::vector<std::string>{"    1.00", "    0.00"}));
    auto base = Axis<CPhPresentation>(3, 0, 2);
    t = Export(*base);
    // A table without any column still has a record for each exported position.
    EXPECT_TRUE(t.names.empty());
    EXPECT_EQ(t.records, 2u);
}

TEST_F(TableExport, SpanOfTheExport) {
    struct Case {
        DWORD first, last, flags;
        std::vector<std::string> times;
    };
    // The end is exclusive: 1 to 3 exports positions 1 and 2, and 2 to 2 exports none. With the
    // flag 0 to 3 becomes 1 to 4, which exports the last of the 4 positions as well.
    const Case cases[] = {
        {1, 3, 0, {"00:15:00", "00:30:00"}},
        {2, 2, 0, {}},
        // Flag 0x400: both bounds one later.
        {0, 3, PH_PRST_SHIFTED, {"00:15:00", "00:30:00", "00:45:00"}},
        {3, 3, PH_PRST_SHIFTED, {}},
    };
    for (const Case& c : cases) {
        auto graph = QuarterHours(4, c.first, c.last);
        graph->m_dwFlags = c.flags;
        const Table t = Export(*graph); // no values: only the coordinate columns
        EXPECT_EQ(t.names, Names({"DATUM", "CAS"}));
        EXPECT_EQ(t.records, c.times.size());
        EXPECT_EQ(t.Column(1), c.times) << c.first << ".." << c.last;
        // Two cases are empty; only the one without the flag is left for the readers.
        if (c.times.empty() && !c.flags)
            LeaveForReaders(path, "empty_span",
                            R"({"fields": [["DATUM", "D", 8, 0], ["CAS", "C", 8, 0]],
                                "records": 0, "rows": []})");
    }

    // The rows never pass the position count, whatever the span says.
    struct RowCase {
        DWORD count, first, last, flags;
        ph::ExportRowSpan rows;
    };
    // Both bounds are held to the count, not just the end: 5 to 10 of 3 positions becomes 3 to 3.
    // The span is then empty and the first bound does not lie behind the end, so a row count taken
    // as end minus first cannot wrap.
    const RowCase rowCases[] = {
        {3, 0, 10, 0, {0, 3}},
        {3, 0, 2, PH_PRST_SHIFTED, {1, 3}},
        {3, 5, 10, 0, {3, 3}},
        {0, 0, 0, PH_PRST_SHIFTED, {0, 0}},
    };
    for (const RowCase& c : rowCases) {
        auto graph = QuarterHours(c.count, c.first, c.last);
        graph->m_dwFlags = c.flags;
        EXPECT_EQ(ph::ExportRows(*graph), c.rows) << c.count << ": " << c.first << ".." << c.last;
    }
}

TEST_F(TableExport, ValuesBeyondTheTableAreLeftOut) {
    auto graph = QuarterHours(3, 0, 2);
    for (int i = 0; i < 300; ++i) graph->AddValue(Value("V", {float(i), float(i) + 0.5f}));
    // Two coordinate columns leave room for 254 values of the 300, so 46 do not fit.
    EXPECT_EQ(ph::ValuesLeftOut(*graph), 46);
    // The result 2 still means that a whole table was written, which is why it can be read back
    // next.
    EXPECT_EQ(ph::ExportValues(*graph, path.c_str(), 0), 2);
    const Table t = ReadTable(path);
    ASSERT_EQ(t.names.size(), 256u);
    EXPECT_EQ(t.names[2], "V");
    // The last column holds the 254th value "V", and the suffix counts up with each repeat. Its
    // samples are 253 and 253.5, so the second record proves that names and numbers belong to the
    // same value.
    EXPECT_EQ(t.names[255], "V_254");
    EXPECT_EQ(t.rows.at(1).at(255), "  253.50");

    std::string fields = R"([["DATUM", "D", 8, 0], ["CAS", "C", 8, 0])";
    for (size_t i = 2; i < t.names.size(); ++i)
        fields += R"(, [")" + t.names[i].str() + R"(", "N", 8, 2])";
    LeaveForReaders(path, "columns_256", R"({"fields": )" + fields + R"(], "records": 2})");
}

TEST_F(TableExport, ProgressAndCancelThroughTheCurrentSink) {
    // 4096 + 904 = 5000 records, enough to pass the tracking interval once but not twice.
    const DWORD rows = ph::kExportTrackRows + 904;
    auto graph = QuarterHours(rows + 1, 0, rows);
    graph->AddValue(Value("U1", {1.0f}));
    {
        RecordingSink sink(0);
        ASSERT_EQ(ph::ExportValues(*graph, path.c_str(), 0), 1);
        EXPECT_EQ(sink.tracks, 2); // before the first record and after 4096
        // After 4096 of 5000 records the share is 81.92, shown as 81 because it is cut and not
        // rounded. The empty text at the end clears the progress line.
        EXPECT_EQ(sink.texts,
                  (std::vector<std::string>{"0:Export to DBF  0 %", "0:Export to DBF 81 %", "0:"}));
    }
    EXPECT_EQ(ReadTable(path).records, rows);
    const std::vector<uint8_t> good = fw::ReadWholeFile(path.c_str());

    // Cancelled: the earlier table stays, and nothing is left beside it.
    graph->m_dwFirst = 1;
    // The second call comes after 4096 records, so the export is cancelled with part of the new
    // table already written.
    RecordingSink sink(2);
    EXPECT_EQ(ph::ExportValues(*graph, path.c_str(), 0), 0);
    EXPECT_EQ(sink.tracks, 2);
    EXPECT_EQ(fw::ReadWholeFile(path.c_str()), good);
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"values.dbf"});
}

TEST_F(TableExport, ReplacesAnExistingFileKeepingItsPermissions) {
    {
        // The inner block closes the file before its permissions are changed and the export
        // replaces it.
        CFile old(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        old.Write("old table", 9);
    }
    // Since the table is written to another file first, that file has to take over these
    // permissions; otherwise the replacement would bring its own.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
    auto graph = QuarterHours(2, 0, 1);
    EXPECT_EQ(Export(*graph).records, 1u);
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"values.dbf"});
}

TEST_F(TableExport, FailuresAreShownAndLeaveTheFileAsItWas) {
    fw::test::ScriptedMessages messages;
    auto graph = QuarterHours(3, 0, 2);

    // No such folder; a folder in the file's place; no name at all.
    const std::string missing = dir.File("no/such/folder/values.dbf");
    const std::string folder = dir.File("folder.dbf");
    std::filesystem::create_directory(folder);
    // The three targets fail for different reasons, yet each must give the result 0 and exactly
    // one message. For the empty name the message ends after "file ".
    for (const std::string& target : {missing, folder, std::string()}) {
        messages.Answer(IDOK);
        EXPECT_EQ(ph::ExportValues(*graph, target.c_str(), 0), 0) << target;
        ASSERT_EQ(messages.Count(), 1u);
        EXPECT_EQ(messages.Last().CaptionUtf8(), "Export");
        EXPECT_EQ(messages.Last().TextUtf8(), "Cannot write the file " + target);
        EXPECT_EQ(messages.Last().style, MB_OK | MB_ICONEXCLAMATION);
        // Emptied after each target, so that the count of 1 holds for each of them.
        messages.Clear();
    }
    EXPECT_FALSE(std::filesystem::exists(missing));
    // The folder in the file's place is neither removed nor replaced.
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"folder.dbf"});
}

TEST_F(TableExport, WriteFailureLeavesTheEarlierTable) {
    fw::test::ScriptedMessages messages;
    auto graph = QuarterHours(3, 0, 2);
    ASSERT_EQ(ph::ExportValues(*graph, path.c_str(), 0), 1);
    const std::vector<uint8_t> good = fw::ReadWholeFile(path.c_str());

    // A file-size limit makes the writes of a larger table fail (EFBIG) part of the way.
    auto big = QuarterHours(5001, 0, 5000);
    for (int i = 0; i < 20; ++i) big->AddValue(Value("V", {1.0f}));
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // The signal would end the test process by default; ignored, it lets the write return its
    // error to the export.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    messages.Answer(IDOK);
    const int result = ph::ExportValues(*big, path.c_str(), 0);
    // Put back before the checks, which read files and may report failures of their own.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(result, 0);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().TextUtf8(), "Cannot write the file " + path);
    EXPECT_EQ(fw::ReadWholeFile(path.c_str()), good);
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"values.dbf"});
}

TEST(TableExportNames, UniqueNamesWithinTenCharacters) {
    struct Case {
        std::vector<CString> in;
        std::vector<CString> out;
    };
    // In the first case "a" becomes "a_2". The third name cannot take "A_2", which differs from it
    // in case alone, and goes on to "A_3"; the given "A_2" is then a repeat itself and becomes
    // "A_2_2". In the second case the 10-character name is cut to 8 to make room for "_2". The
    // first empty name stays empty, and the next is the suffix alone.
    const Case cases[] = {
        {Names({"A", "a", "A", "A_2"}), Names({"A", "a_2", "A_3", "A_2_2"})},
        {Names({"ABCDEFGHIJK", "ABCDEFGHIJ"}), Names({"ABCDEFGHIJ", "ABCDEFGH_2"})},
        {Names({"", ""}), Names({"", "_2"})},
    };
    for (const Case& c : cases) {
        // The names are changed in place, so each case works on a copy.
        std::vector<CString> names = c.in;
        ph::MakeUniqueColumnNames(names);
        EXPECT_EQ(names, c.out);
    }
}
