#include "tools/objtest/TestDevice.h"

#include "framework/core/Archive.h"
#include "framework/gui/MDIFrameWnd.h"
#include "framework/gui/View.h"
#include "framework/gui/WinApp.h"
#include "kernel/records/EmeItem.h"
#include "kernel/records/KexalDocTemplate.h"

#include <cstring>

IMPLEMENT_SERIAL(CTestRecordDoc, CTradaDoc, 0)
IMPLEMENT_SERIAL(CTestSettingsDoc, CKexalDoc, 0)

namespace {

// The record window's view: it shows nothing.
class CTestRecordView : public CView {
    DECLARE_DYNCREATE(CTestRecordView)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CTestRecordView, CView)

} // namespace

void CTestRecordDoc::Serialize(CArchive& ar) {
    CTradaDoc::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<long long>(m_tBegin) << static_cast<unsigned>(m_payload.size());
        if (!m_payload.empty()) ar.Write(m_payload.data(), static_cast<unsigned>(m_payload.size()));
    } else {
        long long begin = 0;
        unsigned size = 0;
        ar >> begin >> size;
        ar.CheckBytesLeft(size);
        m_tBegin = begin;
        m_payload.resize(size);
        if (size) ar.Read(m_payload.data(), size);
    }
}

void CTestRecordDoc::OnSetHeader(char* pszName, int& nIcon, int64_t& tBegin, uint16_t& nObjNum) {
    if (pszName) {
        std::memset(pszName, 0, 64);
        std::strncpy(pszName, m_strName, 63);
    }
    nIcon = 138;
    tBegin = m_tBegin;
    nObjNum = m_wObjNum;
}

int64_t CTestRecordDoc::GetEndTime(int which) {
    return which ? m_tBegin : m_tBegin + static_cast<int64_t>(m_payload.size()) * 60000;
}

void CTestSettingsDoc::Serialize(CArchive& ar) {
    CKexalDoc::Serialize(ar);
    if (ar.IsStoring())
        ar << m_strText;
    else
        ar >> m_strText;
}

CTestDeviceType::CTestDeviceType() {
    m_nTypeId = TESTDEV_TYPE;
    m_pDocClass = RUNTIME_CLASS(CTestRecordDoc);
    m_pSettingsDocClass = RUNTIME_CLASS(CTestSettingsDoc);
    m_nTemplateId = TESTDEV_TEMPLATE;
    m_pszName = "TESTDEV";
}

namespace testdev {

void RegisterClasses() {
    fw::RegisterClasses({RUNTIME_CLASS(CTestRecordDoc), RUNTIME_CLASS(CTestSettingsDoc)});
}

void AddTemplates(CWinApp& app) {
    app.AddDocTemplate(new CKexalDocTemplate(TESTDEV_TEMPLATE, RUNTIME_CLASS(CTestRecordDoc),
                                             RUNTIME_CLASS(CMDIChildWnd),
                                             RUNTIME_CLASS(CTestRecordView), TESTDEV_TYPE));
}

std::vector<uint8_t> Payload(size_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    uint32_t x = seed * 2654435761u + 1;
    for (uint8_t& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    return bytes;
}

CEmeItem* NewRecord(const char* name, int64_t begin, size_t payload, uint32_t seed) {
    auto* doc = new CTestRecordDoc;
    doc->m_strName = name;
    doc->m_tBegin = begin;
    doc->m_payload = Payload(payload, seed);
    auto* item = new CEmeItem;
    item->m_nDevType = TESTDEV_TYPE;
    int icon = 0;
    doc->OnSetHeader(item->m_szName, icon, item->m_tBegin, item->m_wObjNum);
    item->m_dwIcon = static_cast<DWORD>(icon);
    item->CreateWorkName();
    item->m_pDoc = doc;
    return item;
}

CEmeItem* NewDevice(const char* name, const char* text) {
    auto* doc = new CTestSettingsDoc;
    doc->m_strText = text;
    auto* item = new CEmeItem;
    item->m_wFlags = EMEF_DEVICE;
    item->m_nDevType = TESTDEV_TYPE;
    item->SetName(name);
    item->m_dwIcon = 137;
    item->CreateWorkName();
    item->m_pDoc = doc;
    return item;
}

} // namespace testdev
