#pragma once
// CKvtDoc: one record of a KVT, QDA, QDB or QDC recorder. Beside the time record it keeps
// KVTINFO, the description of the record's channels and times, and in the record's information
// block one voltage group record and one outlet record (model/KvtInfo.h).
//
// Archive after the time record's part (CTimeTradaDoc):
//   184  KVTINFO
//   u16  type word
//   u16  firmware word
// A loaded record's counts must fit its information block; a record stored with as many samples
// as its graph has positions (older writers) loads with one sample less.
//
// The reception (KvtDocReceive.cpp) reads the recorder's notebook, status, installation block,
// sample rows and power-off list through the connection the object document hands over.

#include "framework/core/WindowHooks.h"
#include "kernel/records/TimeTradaDoc.h"
#include "plugins/kvt/model/KvtAnswers.h"
#include "plugins/kvt/model/KvtInfo.h"
#include "plugins/kvt/model/KvtRow.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class CKvtTgraph;

// What the receive dialog shows and the user confirms.
struct KvtRecvFields {
    CString objectCode;
    CString name;           // at most 31 characters
    uint32_t ctPrimary = 0; // bit 31: a 5 A secondary
    uint32_t vtPrimary = 0;
    int16_t nominalPower = 0; // kW
};

namespace kvt {

// Runs the receive dialog on the fields; true with them confirmed, false for Cancel. The
// reception runs CKvtRecvDlg unless another runner is set (tests; an empty one restores it).
using RecvDialogRunner = std::function<bool(KvtRecvFields&)>;
void SetRecvDialogRunner(RecvDialogRunner runner);
bool RunRecvDialog(KvtRecvFields& fields);

// The name of the first profile of a reception, remembered for the second profile of the same
// recorder.
void ForgetProfileName();

} // namespace kvt

class CKvtDoc : public CTimeTradaDoc {
    DECLARE_SERIAL(CKvtDoc)
public:
    CKvtDoc();
    ~CKvtDoc() override;

    void Serialize(CArchive& ar) override;
    using CTimeTradaDoc::Create;
    // A copy of the source (its visible part unless whole) with a KVT graph; the begin and the
    // samples follow the copied graph.
    int Create(CTradaDoc* pSource, int bWhole) override;
    void SetImplicite() override;
    // 1 when the other record has the same layout: counts of records, channels of every
    // quantity, their kinds, sampling mode, power kind and flags, harmonics word, connection,
    // contact and interval.
    int IsEqualStruct(CTradaDoc* pOther) override;
    // which 0: begin + samples x interval (the record's last position); else the begin.
    int64_t GetEndTime(int which) override;
    void OnSetHeader(char* pszName, int& nIcon, int64_t& tBegin, uint16_t& nObjNum) override;
    // The object code of the recorder's notebook page 0 (9 bytes with the terminator).
    int OnReceiveNotbk(CHwInfo* pConn, void* pBuffer) override;
    // Prepares the record; 1 for a record, 2 for the daily profiles, 0 on failure or refusal.
    int OnReceiveStatus(CHwInfo* pConn, int index, int interactive) override;
    // Reads the record's rows (from tFrom on when it lies in the record) and power-off list.
    int OnReceiveData(CHwInfo* pConn, int index, int64_t tFrom) override;
    int OnAddOtherData(CTradaDoc* pOther) override;
    // The piece [tFrom, tTo) of the source: as this record (flag 1) or appended to it.
    int CopyAddTracData(CTradaDoc* pSource, int64_t tFrom, int64_t tTo, int flag) override;

    // The next sample row of the recorder into `row` (the row size); 0 when a request fails.
    int ReadRec(CHwInfo* pConn, uint8_t* row);

    // The records of the information block (none where the counts have none).
    std::optional<KvtVoltGroup> GetVoltGroup() const;
    std::optional<KvtOutlet> GetOutlet() const;
    // Writes the records into a block sized for them (KVTINFO's counts decide what goes where).
    void SetInfoRecords(const std::optional<KvtVoltGroup>& group,
                        const std::optional<KvtOutlet>& outlet);
    // The record's layout for decoding and building.
    kvt::RecordLayout GetLayout() const;
    // The graph tells its record (after loading and copying).
    void SetSgiPtrs();

    CKvtTgraph* GetKvtGraph() const;
    void GetDevTypeString(CString& text) const;
    // "Konfigurace:@3U(stř)+3I(stř)+...": the record's quantities and their kinds.
    void GetDevConfString(CString& text) const;
    // The sampling-mode line.
    void GetDevCutString(CString& text, uint16_t mode) const;

    KVTINFO m_info;

protected:
    // The common start and the two paths of OnReceiveStatus.
    int ReceiveOrdinary(CHwInfo* pConn, bool interactive, std::optional<CWaitCursor>& wait);
    int ReceiveProfile(CHwInfo* pConn, bool interactive, std::optional<CWaitCursor>& wait);
    // Request 38 into KVTINFO and the records.
    bool ReceiveInstallation(CHwInfo* pConn, KvtVoltGroup* group);
    // The channel comments from notebook pages 1 and on.
    bool ReceiveComments(CHwInfo* pConn, bool interactive, int channels);
    // The ring and the rows of a request from the row size.
    void PrepareRows(int rowSize);
    void ReceivePowerOffs(CHwInfo* pConn);
    // The rows read so far into progress field 3 (at the last row always).
    void ShowRowsRead(bool last);

    // Reception state (not stored).
    kvt::KvtNotebookPage0 m_page0;
    int m_nPages = 0;
    std::vector<char> m_comments; // 32 bytes a channel
    int m_nPowerOffs = 0;
    uint32_t m_nReadPos = 0;
    uint32_t m_nCapacity = 0;
    int m_nRowSize = 0;
    int m_nRowsPerBlock = 1;
    int m_nRowsLeft = 0;
    size_t m_nBlockOffset = 0;
    std::vector<uint8_t> m_block;
    uint32_t m_nRowsRead = 0;
    uint64_t m_nProgressShown = 0;
};
