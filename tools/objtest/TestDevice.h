#pragma once
// A recorder type for tests of object files and reception. Its record document holds a begin
// time, a name and free payload bytes after the record part; its settings document a text.
//
// Record archive: the record part, then i64 begin time, u32 payload size, the payload.
// Settings archive: the text as a framework string.

#include "framework/core/String.h"
#include "kernel/records/DeviceType.h"
#include "kernel/records/KexalDoc.h"
#include "kernel/records/TradaDoc.h"

#include <cstdint>
#include <vector>

class CWinApp;
class CEmeItem;

inline constexpr int32_t TESTDEV_TYPE = 99;
inline constexpr uint32_t TESTDEV_TEMPLATE = 29901;

class CTestRecordDoc : public CTradaDoc {
    DECLARE_SERIAL(CTestRecordDoc)
public:
    void Serialize(CArchive& ar) override;
    void OnSetHeader(char* pszName, int& nIcon, int64_t& tBegin, uint16_t& nObjNum) override;
    int64_t GetEndTime(int which) override;

    CString m_strName;
    int64_t m_tBegin = 0;
    uint16_t m_wObjNum = 0;
    std::vector<uint8_t> m_payload;
};

class CTestSettingsDoc : public CKexalDoc {
    DECLARE_SERIAL(CTestSettingsDoc)
public:
    void Serialize(CArchive& ar) override;
    CString m_strText;
};

class CTestDeviceType : public CDeviceType {
public:
    CTestDeviceType();
};

namespace testdev {

// The type's classes by name, and its record template in the application (which owns it).
void RegisterClasses();
void AddTemplates(CWinApp& app);

// A record entry of the type with a new open record document (owned by the caller until the
// object document stores it): name, begin time, `payload` bytes made from `seed`.
CEmeItem* NewRecord(const char* name, int64_t begin, size_t payload, uint32_t seed = 1);
// A device entry with a new settings document holding `text`.
CEmeItem* NewDevice(const char* name, const char* text);
// The payload NewRecord makes.
std::vector<uint8_t> Payload(size_t size, uint32_t seed);

} // namespace testdev
