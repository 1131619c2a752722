#pragma once
// Test support for receptions: the object tests' application with the communication layer's
// strings and transfer windows, object files with a reception mode for the test recorder type,
// and the stored records read back and held against the recorder's image: every sample at its
// recorded time, none twice.

#include "framework/testsupport/MemorySettings.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/comm/HwInfo.h"
#include "kernel/comm/HwStatusMsg.h"
#include "kernel/model/PhTimeGraph.h"
#include "kernel/model/PhValue.h"
#include "kernel/records/KexalDocTemplate.h"
#include "kernel/records/ObjectFile.h"
#include "kernel/records/TraseDlg.h"
#include "kernel/records/tests/ZuviTestSupport.h"
#include "kernel/testsupport/LocalTime.h"
#include "tools/objtest/RecorderImage.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace zuvitest {

inline constexpr uint16_t kObjectNumber = 0x1234;

using phtest::LocalTime;

// A record of the image from `begin` to `end`, a sample every `step`.
inline testdev::ImageRecord Span(const char* name, int64_t begin, int64_t end, int64_t step,
                                 uint32_t seed = 1, int values = 2) {
    testdev::ImageRecord r;
    r.name = name;
    r.begin = begin;
    r.step = step;
    r.samples = static_cast<uint32_t>((end - begin) / step);
    r.seed = seed;
    r.values = values;
    return r;
}

// A stored record as read back from the file.
struct StoredRecord {
    std::string name;
    int64_t begin = 0; // the entry's
    int64_t start = 0; // the time graph's
    int64_t end = 0;   // GetEndTime(0)
    WORD flags = 0;
    int depth = 0;
    uint32_t positions = 0;
};

class ReceiveTest : public ZuviTest {
protected:
    void SetUp() override {
        ZuviTest::SetUp();
        fw::ResourceModule* module = fw::FindResourceModule("ZuviTest");
        module->AddStrings(TraseDlgStrings());
        module->AddStrings(HwInfoStrings());
        hw::RegisterHwStatusDialogs(*module);
    }
    void TearDown() override {
        testdev::SetStepHook({});
        ZuviTest::TearDown();
    }

    // A new object file whose reception mode for the test type is set, opened in a document.
    CZuviDoc& ObjectWithMode(WORD modes, WORD hour, const char* name = "4711") {
        {
            CZuviDoc creator;
            creator.m_bAutoDelete = FALSE;
            creator.m_strNodePath = Node(name).c_str();
            EXPECT_EQ(creator.CreateNewFile(nullptr, 0), 1);
        }
        SetMode(modes, hour, name);
        return Open(name);
    }
    // The table's first place for the test type, written into the file (not open elsewhere).
    void SetMode(WORD modes, WORD hour, const char* name = "4711") {
        Bytes bytes = ReadBytes(Path(name));
        const uint16_t place[4] = {static_cast<uint16_t>(TESTDEV_TYPE), modes, 0, hour};
        for (int i = 0; i < 4; ++i) {
            bytes[236 + 2 * i] = static_cast<uint8_t>(place[i]);
            bytes[237 + 2 * i] = static_cast<uint8_t>(place[i] >> 8);
        }
        bytes[18] = 1;
        bytes[19] = 0;
        WriteBytes(Path(name), bytes);
    }

    // The record entries of the test type, each read back from the file.
    std::vector<StoredRecord> Records(const char* name = "4711") {
        CZuviDoc doc;
        doc.m_bAutoDelete = FALSE;
        std::vector<StoredRecord> out;
        if (!doc.OnOpenDocument(Path(name).c_str())) {
            ADD_FAILURE() << "cannot open " << Path(name);
            return out;
        }
        for (int i = 0; i < doc.GetEmeCount(); ++i) {
            CEmeItem* e = doc.GetEme(i);
            if (e->IsDevice() || e->IsGroup() || e->IsHeading() || e->m_nDevType != TESTDEV_TYPE)
                continue;
            StoredRecord r;
            r.name = e->GetName();
            r.begin = e->m_tBegin;
            r.flags = e->m_wFlags;
            r.depth = e->m_nDepth;
            if (e->m_pDoc || doc.OpenTracData(i, 0) != 1) {
                ADD_FAILURE() << "record " << r.name << " cannot be loaded";
                continue;
            }
            auto* record = dynamic_cast<CTestRecordDoc*>(e->m_pDoc);
            if (record && record->m_pTimeGraph) {
                r.start = record->m_pTimeGraph->m_nStart;
                r.positions = record->m_pTimeGraph->m_dwCount;
                r.end = record->GetEndTime(0);
                samples_.push_back(Samples(*record));
            }
            doc.DeleteSlaveDoc(e);
            out.push_back(r);
        }
        return out;
    }

    // Every position of every stored record but its closing one holds the image record's sample
    // (by name) of its time, and no sample of the image is stored twice. Gives the rows of each
    // image record that are stored.
    std::map<std::string, std::set<uint32_t>>
    ExpectSamplesOfImage(const std::vector<testdev::ImageRecord>& image,
                         const char* name = "4711") {
        samples_.clear();
        Records(name);
        std::map<std::string, std::set<uint32_t>> rows;
        std::map<std::string, std::vector<std::vector<float>>> expected;
        for (const testdev::ImageRecord& r : image)
            for (int v = 0; v < r.values; ++v)
                expected[r.name].push_back(testdev::Samples(r.samples, r.seed, v));
        for (const Piece& piece : samples_) {
            const testdev::ImageRecord* source = nullptr;
            for (const testdev::ImageRecord& r : image)
                if (r.name == piece.name) source = &r;
            if (!source) {
                ADD_FAILURE() << "a record not in the image: " << piece.name;
                continue;
            }
            for (uint32_t p = 0; p + 1 < piece.positions; ++p) {
                const int64_t t = piece.start + int64_t{p} * piece.step;
                const int64_t offset = t - source->begin;
                if (piece.step != source->step || offset < 0 || offset % source->step != 0 ||
                    offset / source->step >= source->samples) {
                    ADD_FAILURE() << piece.name << ": position " << p << " outside the record";
                    break;
                }
                const uint32_t row = static_cast<uint32_t>(offset / source->step);
                if (!rows[piece.name].insert(row).second)
                    ADD_FAILURE() << piece.name << ": sample " << row << " stored twice";
                for (int v = 0; v < source->values && v < static_cast<int>(piece.values.size());
                     ++v) {
                    const float want = expected[piece.name][v][row];
                    if (piece.values[v][p] != want) {
                        ADD_FAILURE() << piece.name << ": value " << v << " at " << row << " is "
                                      << piece.values[v][p] << ", not " << want;
                        return rows;
                    }
                }
            }
        }
        return rows;
    }
    // All rows of the record are stored (once each, by ExpectSamplesOfImage).
    static bool AllRows(const std::set<uint32_t>& rows, const testdev::ImageRecord& r) {
        return rows.size() == r.samples && (rows.empty() || *rows.rbegin() == r.samples - 1);
    }

    // No working copy or rollback file beside the object file, and its layout holds.
    void ExpectCleanFile(const char* name = "4711") {
        EXPECT_LAYOUT_HOLDS(Path(name));
        const CString node = Node(name).c_str();
        EXPECT_FALSE(Exists(static_cast<const char*>(kex::ObjectCopyPath(node))));
        EXPECT_FALSE(Exists(static_cast<const char*>(kex::ObjectRollbackPath(node))));
    }

    // The record documents alive (each is in its template's list).
    int LiveRecordDocs() const {
        CKexalDocTemplate* tmpl = CKexalDoc::GetDeviceTemplate(TESTDEV_TYPE);
        int n = 0;
        for (POSITION pos = tmpl ? tmpl->GetFirstDocPosition() : nullptr; pos;) {
            tmpl->GetNextDoc(pos);
            ++n;
        }
        return n;
    }

    // "caption|text" of each message shown.
    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> out;
        for (const fw::test::RecordedMessage& m : messages_.Messages())
            out.push_back(m.CaptionUtf8() + "|" + m.TextUtf8());
        return out;
    }

    fw::test::MemorySettings settings_;
    fw::test::ScriptedMessages messages_;

private:
    struct Piece {
        std::string name;
        int64_t start = 0;
        int64_t step = 0;
        uint32_t positions = 0;
        std::vector<std::vector<float>> values;
    };
    static Piece Samples(const CTestRecordDoc& record) {
        Piece piece;
        piece.name = static_cast<const char*>(record.m_strDocTitle);
        const CPhTimeGraph& graph = *record.m_pTimeGraph;
        piece.start = graph.m_nStart;
        piece.step = graph.m_nStep;
        piece.positions = graph.m_dwCount;
        for (int v = 0; v < graph.GetValueCount(); ++v) {
            const CPhValue* value = graph.GetValue(v);
            std::vector<float> samples;
            for (DWORD i = 0; i < value->GetSampleCount(); ++i)
                samples.push_back(value->m_pValues[i]);
            piece.values.push_back(std::move(samples));
        }
        return piece;
    }

    std::vector<Piece> samples_;
};

} // namespace zuvitest
