#pragma once
// A recorder type for tests of object files and reception: its records are time records (a
// CTimeTradaDoc whose name is its title and whose begin is its time graph's start), its
// settings the base settings document.
//
// Its record document receives records from a recorder's memory (RecorderImage.h) through
// memory reads, command 22: request u32 address (big-endian) and u8 count r (at most 247), answer
// the 5 request bytes again and the r bytes. A received record of N samples has N + 1 positions:
// the last, at the record's end time, repeats the one before. The piece [S, P) of a record is
// its positions from the first at or after S to the first at or after P (or the last), that last
// one again repeating the one before; a piece appended at the end time replaces the closing
// position.

#include "kernel/records/DeviceType.h"
#include "kernel/records/TimeTradaDoc.h"

#include <cstdint>
#include <functional>
#include <vector>

class CWinApp;
class CEmeItem;
class CHwInfo;
class CPhTimeGraph;
class CZuviDoc;

inline constexpr int32_t TESTDEV_TYPE = 99;
inline constexpr uint32_t TESTDEV_TEMPLATE = 29901;
// One sample a minute.
inline constexpr int64_t TESTDEV_STEP = 60000;

class CTestRecordDoc : public CTimeTradaDoc {
    DECLARE_SERIAL(CTestRecordDoc)
public:
    // Name (the title), icon, begin, object number; before the data came, the begin the status
    // step read.
    void OnSetHeader(char* pszName, int& nIcon, int64_t& tBegin, uint16_t& nObjNum) override;
    // 0: the time of the last position; else the begin. Before the data came, those of the
    // record the status step read.
    int64_t GetEndTime(int which) override;

    // Same step and number of values (the recorder's record before its data came).
    int IsEqualStruct(CTradaDoc* pOther) override;
    // The directory: the object number, and the title and times of record `index`; the number
    // of records, -1 when it cannot be read.
    int OnReceiveStatus(CHwInfo* pConn, int index, int flag) override;
    // The samples of record `index` at or after tFrom (all for 0).
    int OnReceiveData(CHwInfo* pConn, int index, int64_t tFrom) override;
    // The begin of record `index` (0 when it cannot be read).
    int64_t GetRemoteBeg(CHwInfo* pConn, int index) override;
    // The source's piece [tFrom, tTo) as this record (flag 1: title, numbers and words of the
    // source too) or appended to it (flag 0; at or after its end only).
    int CopyAddTracData(CTradaDoc* pSource, int64_t tFrom, int64_t tTo, int flag) override;

    // The record of the previous file generation (read at the upgrade level), after the record
    // part: u32 begin in seconds of the old clock, u16 samples, u32 seed; one value of
    // Samples(samples, seed).
    void UpgradeDoc(CArchive& ar) override;

    uint16_t m_wObjNum = 0; // as the recorder gives it; not stored

    // The recorder's record of the last status step.
    struct Remote {
        int64_t begin = 0;
        uint32_t samples = 0;
        uint32_t address = 0;
        int64_t step = 0;
        uint16_t values = 0;
    };
    Remote m_remote;

private:
    // The step and value count of the record, or of the recorder's record before its data came.
    void Structure(int64_t* step, int* values) const;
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
// Stores an entry of NewRecord or NewDevice as new in the object document; its document goes
// again afterwards, and with the entry when the store fails. The result of the store.
int StoreNew(CZuviDoc& doc, CEmeItem* item);

// The archive of a record of the previous file generation: the record part (object name, title,
// comment, no information block, the generation bit) and the old form UpgradeDoc reads.
std::vector<uint8_t> OldRecordArchive(const char* title, uint32_t beginSeconds, uint16_t samples,
                                      uint32_t seed);

// Runs at the start of each reception step of the record documents ("status", "begin", "data",
// "copy") with the record index (the flag for "copy"): a test may throw from it, change files,
// or give false to make the step fail. Empty: none.
using StepHook = std::function<bool(const char* step, int index)>;
void SetStepHook(StepHook hook);

} // namespace testdev
