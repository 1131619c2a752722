/*
 * Supplies the record document of a test recorder type and the helpers that build entries and
 * archives for it. Sample values depend on nothing but seed, value number and position, so a test
 * can compute them again with Samples and compare them with what RecordSamples finds in a
 * document. NewRecord and NewDevice make an entry with its open document, and StoreNew then takes
 * it over whatever the outcome. RegisterClasses and AddTemplates introduce the type to the
 * framework.
 */
#include "tools/objtest/TestDevice.h"

#include "framework/core/Archive.h"
#include "framework/gui/MDIFrameWnd.h"
#include "framework/gui/View.h"
#include "framework/gui/WinApp.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/comm/HwCardInfo.h"
#include "kernel/comm/HwComInfo.h"
#include "kernel/model/PhPanel.h"
#include "kernel/model/PhScale.h"
#include "kernel/model/PhTimeGraph.h"
#include "kernel/model/PhValue.h"
#include "kernel/records/EmeItem.h"
#include "kernel/records/KexalDocTemplate.h"
#include "kernel/records/PresFrame.h"
#include "kernel/records/TimeTradaView.h"
#include "kernel/records/TraseDoc.h"
#include "kernel/records/ZuviDoc.h"

#include <cstring>

IMPLEMENT_SERIAL(CTestRecordDoc, CTimeTradaDoc, 0)

namespace {

// Sixteen bits divided by 16 give 0 to 4095.9375 in steps of 1/16, which a float holds exactly, so
// tests may compare for equality. The unsigned arithmetic wraps, so any seed will do.
float Sample(uint32_t seed, int value, uint32_t position) {
    uint32_t x = (seed * 2654435761u) ^ (static_cast<uint32_t>(value) * 40503u) ^ position;
    x = x * 1103515245u + 12345u;
    return static_cast<float>((x >> 8) & 0xFFFF) / 16.0f;
}

} // namespace

void CTestRecordDoc::OnSetHeader(char* pszName, int& nIcon, int64_t& tBegin, uint16_t& nObjNum) {
    if (pszName) {
        // pszName needs room for 64 bytes; a longer title is cut to 63 characters and still ends
        // with a zero.
        std::memset(pszName, 0, 64);
        std::strncpy(pszName, m_strDocTitle, 63);
    }
    nIcon = 138;
    tBegin = m_pTimeGraph ? m_pTimeGraph->m_nStart : m_remote.begin;
    nObjNum = m_wObjNum;
}

void CTestRecordDoc::UpgradeDoc(CArchive& ar) {
    uint32_t seconds = 0, seed = 0;
    uint16_t samples = 0;
    // Order and widths must match what OldRecordArchive writes after the generation bit: 4, 2 and
    // 4 bytes.
    ar >> seconds >> samples >> seed;
    delete m_pTimeGraph;
    m_pTimeGraph = testdev::MakeGraph(UpgradeTime(seconds), samples, 1, seed);
}

int64_t CTestRecordDoc::GetEndTime(int which) {
    if (!m_pTimeGraph) {
        // For 10 samples from begin 1000 at step 60000 the end is 601000, one step after the last
        // sample, where the closing position of the received record will lie.
        return which ? m_remote.begin
                     : m_remote.begin + static_cast<int64_t>(m_remote.samples) * m_remote.step;
    }
    if (which) return m_pTimeGraph->m_nStart;
    // The check keeps an empty graph from wrapping count - 1 to the highest DWORD.
    const DWORD count = m_pTimeGraph->m_dwCount;
    return m_pTimeGraph->GetPosTime(count ? count - 1 : 0);
}

CTestDeviceType::CTestDeviceType() {
    m_nTypeId = TESTDEV_TYPE;
    m_pDocClass = RUNTIME_CLASS(CTestRecordDoc);
    m_pSettingsDocClass = RUNTIME_CLASS(CTraseDoc);
    m_nTemplateId = TESTDEV_TEMPLATE;
    m_pszName = "TESTDEV";
}

namespace testdev {

void RegisterClasses() {
    fw::RegisterFrameworkClasses();
    fw::RegisterClasses({RUNTIME_CLASS(CTestRecordDoc), RUNTIME_CLASS(CPhTimeGraph),
                         RUNTIME_CLASS(CPhPresentation), RUNTIME_CLASS(CPhValue),
                         RUNTIME_CLASS(CPhScale), RUNTIME_CLASS(CPhPanel), RUNTIME_CLASS(CTraseDoc),
                         RUNTIME_CLASS(CHwInfo), RUNTIME_CLASS(CHwRemoteInfo),
                         RUNTIME_CLASS(CHwComInfo), RUNTIME_CLASS(CHwCardInfo)});
}

void AddTemplates(CWinApp& app) {
    app.AddDocTemplate(new CKexalDocTemplate(TESTDEV_TEMPLATE, RUNTIME_CLASS(CTestRecordDoc),
                                             RUNTIME_CLASS(CPresFrame),
                                             RUNTIME_CLASS(CTimeTradaView), TESTDEV_TYPE));
}

CPhTimeGraph* MakeGraph(int64_t begin, uint32_t samples, int values, uint32_t seed) {
    auto* graph = new CPhTimeGraph;
    graph->AllocEmpty();
    graph->m_nStart = begin;
    graph->m_nStep = TESTDEV_STEP;
    graph->m_dwCount = samples;
    graph->m_dwFirst = 0;
    graph->m_dwLast = samples ? samples - 1 : 0;
    for (int v = 0; v < values; ++v) {
        auto* value = new CPhValue;
        std::snprintf(value->m_szName, CPhValue::kNameSize, "U%d", v + 1);
        std::strncpy(value->m_szClass, "Voltage", CPhValue::kClassSize - 1);
        std::strncpy(value->m_szUnit, "V", CPhValue::kUnitSize - 1);
        value->AllocMem(samples, 0, 0, 0, 0);
        // v counts from 0, so the value named U1 holds what Samples gives for value 0.
        for (uint32_t p = 0; p < samples; ++p) value->Set(p, Sample(seed, v, p));
        graph->AddValue(value);
    }
    return graph;
}

std::vector<float> Samples(uint32_t samples, uint32_t seed, int value) {
    std::vector<float> out(samples);
    for (uint32_t p = 0; p < samples; ++p) out[p] = Sample(seed, value, p);
    return out;
}

std::vector<float> RecordSamples(const CTimeTradaDoc& doc, int value) {
    std::vector<float> out;
    const CPhValue* v = doc.m_pTimeGraph ? doc.m_pTimeGraph->GetValue(value) : nullptr;
    if (!v) return out;
    for (DWORD p = 0; p < v->GetSampleCount(); ++p) out.push_back(v->Get(p));
    return out;
}

CEmeItem* NewRecord(const char* name, int64_t begin, uint32_t samples, uint32_t seed, int values) {
    auto* doc = new CTestRecordDoc;
    doc->m_strDocTitle = name;
    doc->m_pTimeGraph = MakeGraph(begin, samples, values, seed);
    auto* item = new CEmeItem;
    item->m_nDevType = TESTDEV_TYPE;
    int icon = 0;
    // Title and graph must be in place before this call, which takes the entry's name and begin
    // from them. The icon goes through a local because the parameter is an int reference and the
    // field a DWORD.
    doc->OnSetHeader(item->m_szName, icon, item->m_tBegin, item->m_wObjNum);
    item->m_dwIcon = static_cast<DWORD>(icon);
    item->CreateWorkName();
    item->m_pDoc = doc;
    return item;
}

std::vector<uint8_t> OldRecordArchive(const char* title, uint32_t beginSeconds, uint16_t samples,
                                      uint32_t seed) {
    CMemFile mem;
    {
        CArchive ar(&mem, CArchive::store);
        ar << CString("Old object") << CString(title);
        char comment[TRADA_POZN_SIZE] = {};
        ar.Write(comment, sizeof comment);
        ar << TRADA_OLD_SIZE_GEN_BIT << beginSeconds << samples << seed;
        // Closing writes out what the archive still buffers, so it must come before Detach takes
        // the bytes.
        ar.Close();
    }
    return mem.Detach();
}

CEmeItem* NewDevice(const char* name, const char* deviceName) {
    auto* doc = new CTraseDoc;
    doc->SetDeviceName(deviceName);
    auto* item = new CEmeItem;
    item->m_wFlags = EMEF_DEVICE;
    item->m_nDevType = TESTDEV_TYPE;
    item->SetName(name);
    item->m_dwIcon = IDI_DEVTYPE_DEVICE;
    item->CreateWorkName();
    item->m_pDoc = doc;
    return item;
}

int StoreNew(CZuviDoc& doc, CEmeItem* item) {
    // After a successful store the entry stays with the object document and its open document
    // alone is let go. On 0 the entry was not taken, so it is deleted here with its document, and
    // the caller must not touch item again.
    const int result = doc.SaveNewTracData(item);
    if (result) {
        doc.DeleteSlaveDoc(item);
    } else {
        delete item->m_pDoc;
        delete item;
    }
    return result;
}

} // namespace testdev
