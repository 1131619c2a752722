#pragma once
// A recorder type for tests of object files and reception: its records are time records (a
// CTimeTradaDoc whose name is its title and whose begin is its time graph's start), its
// settings the base settings document.

#include "kernel/records/DeviceType.h"
#include "kernel/records/TimeTradaDoc.h"

#include <cstdint>
#include <vector>

class CWinApp;
class CEmeItem;
class CPhTimeGraph;

inline constexpr int32_t TESTDEV_TYPE = 99;
inline constexpr uint32_t TESTDEV_TEMPLATE = 29901;
// One sample a minute.
inline constexpr int64_t TESTDEV_STEP = 60000;

class CTestRecordDoc : public CTimeTradaDoc {
    DECLARE_SERIAL(CTestRecordDoc)
public:
    void OnSetHeader(char* pszName, int& nIcon, int64_t& tBegin, uint16_t& nObjNum) override;
    int64_t GetEndTime(int which) override;
    uint16_t m_wObjNum = 0; // as the recorder gives it; not stored
};

class CTestDeviceType : public CDeviceType {
public:
    CTestDeviceType();
};

namespace testdev {

// The classes the type's documents store, and its record template in the application (which
// owns it).
void RegisterClasses();
void AddTemplates(CWinApp& app);

// A time graph from `begin`, one sample a minute: `values` values of `samples` samples, made
// from the seed.
CPhTimeGraph* MakeGraph(int64_t begin, uint32_t samples, int values, uint32_t seed);
// The samples MakeGraph gives value `value`.
std::vector<float> Samples(uint32_t samples, uint32_t seed, int value = 0);
// The samples of a record's value (empty when it has none).
std::vector<float> RecordSamples(const CTimeTradaDoc& doc, int value = 0);

// A record entry of the type with a new open record document (owned by the caller until the
// object document stores it).
CEmeItem* NewRecord(const char* name, int64_t begin, uint32_t samples, uint32_t seed = 1,
                    int values = 1);
// A device entry with a new settings document of that device name.
CEmeItem* NewDevice(const char* name, const char* deviceName);

} // namespace testdev
