// The object document's reception: the connection of a device entry, the survey of the
// recorder's records, the record loop, and the continuation of a stored record with the cutting
// of what came into pieces.
//
// What a reception makes lives in a CReceiver until it is stored, shown or given up: record
// documents made or loaded here, entries not yet in the list, the recorder captured. However the
// reception ends (a refusal, a failed step, an exception from a plug-in's step) the receiver's
// clean-up closes the transfer window, releases the recorder, deletes those documents (their
// entries' links cleared) and those entries.

#include "kernel/records/ZuviDoc.h"

#include "framework/core/WindowHooks.h"
#include "kernel/base/PhMessages.h"
#include "kernel/base/PhTime.h"
#include "kernel/comm/HwInfo.h"
#include "kernel/comm/HwLayer.h"
#include "kernel/records/KexalDocTemplate.h"
#include "kernel/records/TradaDoc.h"
#include "kernel/records/TraseDlg.h"
#include "kernel/records/TraseDoc.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr unsigned kRefusal = MB_OK | MB_ICONEXCLAMATION;
constexpr int64_t kHourMs = 3'600'000;

// The NextDate kind a store mode cuts by (0 day, 1 week, 2 month, 3 year); -1: stored whole
// (whole record, and three months, which has no boundary of its own).
int CutKind(int storeMode) {
    switch (storeMode) {
    case EME_STORE_DAYS:
        return 0;
    case EME_STORE_WEEKS:
        return 1;
    case EME_STORE_MONTHS:
        return 2;
    case EME_STORE_YEARS:
        return 3;
    default:
        return -1;
    }
}

// A text shown as the reception's message.
void ReceptionMessage(const char* text) {
    CString message;
    message.Format(LoadChars(IDS_ZUVI_RECEIVE_FAILED), text);
    PropsMsg(message, kRefusal);
}

// A status (or data) window of the connection, closed again however the step ends.
class TransferWindow {
public:
    TransferWindow(CHwInfo& conn, bool data) : conn_(conn) {
        if (data)
            conn_.CreateRecdataModl();
        else
            conn_.CreateStatusModl(0);
    }
    ~TransferWindow() { conn_.DestroyNotify(); }
    TransferWindow(const TransferWindow&) = delete;
    TransferWindow& operator=(const TransferWindow&) = delete;

private:
    CHwInfo& conn_;
};

} // namespace

class CZuviDoc::CReceiver {
public:
    CReceiver(CZuviDoc& doc, int devType, CHwInfo& conn, int profile, int noWindow)
        : doc_(doc), state_(doc.m_recv), conn_(conn), devType_(devType), profile_(profile != 0),
          noWindow_(noWindow != 0) {}
    ~CReceiver() { Cleanup(); }
    CReceiver(const CReceiver&) = delete;
    CReceiver& operator=(const CReceiver&) = delete;

    int Run();
    // Closes the window, releases the recorder, deletes what was not stored or shown.
    void Cleanup() noexcept;

private:
    // A record document for the entry through its type's template (the entry links it), named
    // after the object; null without a template.
    CTradaDoc* MakeDoc(CEmeItem& entry, CKexalDocTemplate** pTemplate = nullptr);
    CEmeItem* NewEntry();
    // Deletes a document made or loaded here; links to it are cleared.
    void Drop(CTradaDoc* record);
    void DropEntry(CEmeItem* entry);
    // The entry went into the list (its document is still ours).
    void Stored(CEmeItem* entry);
    // The document went into a window, which owns it now.
    void Handed(CTradaDoc* record);
    // A stored entry's document, deleted through the object document.
    void DropStored(CEmeItem* entry);

    // Capture and identification: the recorder of the type, its type and firmware words copied
    // into the document. false when the capture or the identification failed or another type
    // answered (told, and released then).
    bool Identify(CTradaDoc& record);
    void Release();
    // The entry fields from the document: name, icon, begin, object number, sub-kind, text.
    static void FillHeader(CEmeItem& entry, CTradaDoc& record);
    // An entry of the object with that begin time, object number and device type (of that depth
    // unless it is negative).
    bool IsStored(int64_t begin, WORD objNum, int depth) const;
    // The store of an entry below a parent; false after its message.
    bool Store(CEmeItem* entry, int parent);
    // The parent index of an entry (by depth), or -1.
    int ParentOf(int index) const;
    int FindTarget(const CEmeItem& temp) const;

    int Survey();
    int Loop();
    int Continue(CTradaDoc* received);
    int Result() const { return failed_ ? 0 : 1; }

    CZuviDoc& doc_;
    ReceptionState& state_;
    CHwInfo& conn_;
    const int devType_;
    const bool profile_;
    const bool noWindow_;
    bool captured_ = false;
    bool keepCaptured_ = false; // the survey found nothing: the line ways release on Close
    bool failed_ = false;       // a step failed in the loop, which still runs to its end
    std::vector<CTradaDoc*> docs_;
    std::vector<CEmeItem*> loose_;
};

void CZuviDoc::CReceiver::Cleanup() noexcept {
    try {
        conn_.DestroyNotify();
    } catch (...) {
    }
    if (captured_ && !keepCaptured_) {
        captured_ = false;
        try {
            conn_.CaptureDevice(0);
        } catch (...) {
            // The transport has told its failure; the connection's Close releases again.
        }
    }
    while (!docs_.empty()) Drop(docs_.back());
    while (!loose_.empty()) DropEntry(loose_.back());
}

CTradaDoc* CZuviDoc::CReceiver::MakeDoc(CEmeItem& entry, CKexalDocTemplate** pTemplate) {
    CKexalDocTemplate* tmpl = doc_.CreateNewTracData(&entry);
    if (!tmpl) return nullptr;
    auto* record = dynamic_cast<CTradaDoc*>(entry.m_pDoc);
    if (!record) {
        // Not a record document: not one the reception can fill.
        auto* other = dynamic_cast<CKexalDoc*>(entry.m_pDoc);
        entry.m_pDoc = nullptr;
        if (other) other->DetachManagerDoc();
        delete other;
        return nullptr;
    }
    docs_.push_back(record);
    record->m_strObjName = doc_.m_strDocTitle;
    record->m_nProfileKind = entry.IsProfile() ? entry.GetProfileKind() : 0;
    if (pTemplate) *pTemplate = tmpl;
    return record;
}

CEmeItem* CZuviDoc::CReceiver::NewEntry() {
    auto entry = std::make_unique<CEmeItem>();
    entry->m_nDevType = devType_;
    loose_.push_back(entry.get());
    return entry.release();
}

void CZuviDoc::CReceiver::Drop(CTradaDoc* record) {
    docs_.erase(std::remove(docs_.begin(), docs_.end(), record), docs_.end());
    if (!record) return;
    for (CEmeItem* entry : loose_)
        if (entry->m_pDoc == record) entry->m_pDoc = nullptr;
    doc_.UnlinkDoc(record, nullptr);
    if (record->GetManagerDoc() == &doc_) record->DetachManagerDoc();
    delete record;
}

void CZuviDoc::CReceiver::DropEntry(CEmeItem* entry) {
    loose_.erase(std::remove(loose_.begin(), loose_.end(), entry), loose_.end());
    delete entry;
}

void CZuviDoc::CReceiver::Stored(CEmeItem* entry) {
    loose_.erase(std::remove(loose_.begin(), loose_.end(), entry), loose_.end());
}

void CZuviDoc::CReceiver::Handed(CTradaDoc* record) {
    docs_.erase(std::remove(docs_.begin(), docs_.end(), record), docs_.end());
}

void CZuviDoc::CReceiver::DropStored(CEmeItem* entry) {
    Handed(dynamic_cast<CTradaDoc*>(entry->m_pDoc));
    doc_.DeleteSlaveDoc(entry);
}

bool CZuviDoc::CReceiver::Identify(CTradaDoc& record) {
    CWaitCursor wait;
    if (!conn_.CaptureDevice(1)) return false;
    captured_ = true;
    TRACTYPE type;
    if (!conn_.AskForDeviceEx(&type)) return false;
    if (static_cast<int64_t>(type.dwDevType) != devType_) {
        PropsMsg(IDS_TRASE_WRONG_DEVICE, kRefusal);
        Release();
        return false;
    }
    record.m_wTracType = type.wTypeWord;
    record.m_wTracFirmware = type.wFirmware;
    return true;
}

void CZuviDoc::CReceiver::Release() {
    if (!captured_) return;
    captured_ = false;
    conn_.CaptureDevice(0);
}

void CZuviDoc::CReceiver::FillHeader(CEmeItem& entry, CTradaDoc& record) {
    int icon = static_cast<int>(entry.m_dwIcon);
    char name[EME_NAME_SIZE] = {};
    record.OnSetHeader(name, icon, entry.m_tBegin, entry.m_wObjNum);
    name[EME_NAME_SIZE - 1] = '\0';
    entry.SetName(name);
    entry.m_dwIcon = static_cast<DWORD>(icon);
    entry.m_wSubKind = record.m_wTracType;
    entry.CreateWorkName();
}

bool CZuviDoc::CReceiver::IsStored(int64_t begin, WORD objNum, int depth) const {
    for (int i = 0; i < doc_.GetEmeCount(); ++i) {
        const CEmeItem* e = doc_.GetEme(i);
        if (e->m_tBegin == begin && e->m_wObjNum == objNum && e->m_nDevType == devType_ &&
            (depth < 0 || e->m_nDepth == depth))
            return true;
    }
    return false;
}

bool CZuviDoc::CReceiver::Store(CEmeItem* entry, int parent) {
    CString error;
    if (!doc_.SaveNewTracData(entry, parent, &error)) {
        // A file changed elsewhere was told by the store itself.
        if (!error.IsEmpty()) ReceptionMessage(error);
        return false;
    }
    Stored(entry);
    return true;
}

int CZuviDoc::CReceiver::ParentOf(int index) const {
    const CEmeItem* item = doc_.GetEme(index);
    if (!item) return -1;
    for (int i = index - 1; i >= 0; --i)
        if (doc_.GetEme(i)->m_nDepth < item->m_nDepth) return i;
    return -1;
}

// From the entry after the reference entry: the first entry fixes the depth, a shallower one
// ends the search; of the entries of that depth that hold the same record of the same recorder,
// the one that began last (the first of equals).
int CZuviDoc::CReceiver::FindTarget(const CEmeItem& temp) const {
    int depth = -1;
    int best = -1;
    for (int i = std::max(state_.nReference + 1, 0); i < doc_.GetEmeCount(); ++i) {
        const CEmeItem* e = doc_.GetEme(i);
        if (depth < 0) depth = e->m_nDepth;
        if (e->m_nDepth < depth) break;
        if (e->m_nDepth != depth || !e->IsEqualForLoad(temp)) continue;
        if (best < 0 || e->m_tBegin > doc_.GetEme(best)->m_tBegin) best = i;
    }
    return best;
}

int CZuviDoc::CReceiver::Run() {
    state_ = ReceptionState{};
    doc_.GetDevRecType(devType_, &state_.mode);
    for (int i = 0; i < doc_.GetEmeCount(); ++i) {
        const CEmeItem* e = doc_.GetEme(i);
        if (state_.nRecordsGroup < 0 && e->IsGroup() && !e->IsDevice()) state_.nRecordsGroup = i;
        if (state_.nRecordsGroup >= 0 && (e->m_wFlags & EMEF_SELECTED)) {
            state_.nReference = i;
            break;
        }
    }
    if (state_.nReference < 0) state_.nReference = state_.nRecordsGroup;

    if (profile_) return Loop();
    if (state_.mode.NewOnly() || state_.mode.StoreMode() != EME_STORE_WHOLE) return Survey();
    return Loop();
}

// How many records the recorder holds, and whether any is new; a store mode that cuts, or a
// single running record, goes on to the continuation of record 0.
int CZuviDoc::CReceiver::Survey() {
    CTradaDoc* record = nullptr;
    {
        CEmeItem temp;
        temp.m_nDevType = devType_;
        record = MakeDoc(temp);
        temp.m_pDoc = nullptr;
    }
    if (!record) return 0;
    if (!Identify(*record)) return 0;
    int n = 0;
    {
        TransferWindow window(conn_, false);
        n = record->OnReceiveStatus(&conn_, 0, 0);
    }
    state_.n = n;
    if (n < 1) {
        keepCaptured_ = true;
        Drop(record);
        return 1;
    }
    if (state_.mode.NewOnly() && (n > 1 || record->m_bSeparateRecs)) {
        CEmeItem header;
        FillHeader(header, *record);
        bool anyNew = false;
        for (int i = 0; i < n; ++i)
            if (!IsStored(record->GetRemoteBeg(&conn_, i), header.m_wObjNum, -1)) anyNew = true;
        Drop(record);
        if (!anyNew) {
            Release();
            PropsMsg(IDS_ZUVI_NO_NEW_RECORDS, kRefusal);
            return 0;
        }
        return Loop();
    }
    return Continue(record);
}

int CZuviDoc::CReceiver::Loop() {
    const int referenceDepth =
        doc_.GetEme(state_.nReference) ? doc_.GetEme(state_.nReference)->m_nDepth : -1;
    bool firstRound = true;
    for (int k = 0;; ++k) {
        state_.k = k;
        CEmeItem* entry = NewEntry();
        if (profile_) {
            entry->m_wFlags = static_cast<WORD>(entry->m_wFlags | EMEF_PROFILE |
                                                (state_.nProfile << EMEF_PROFKIND_SHIFT));
            ++state_.nProfile;
        }
        CKexalDocTemplate* tmpl = nullptr;
        CTradaDoc* record = MakeDoc(*entry, &tmpl);
        if (!record) return 0;

        int n = 0;
        bool skipped = false;
        if (Identify(*record)) {
            record->m_strDocTitle = state_.strTitle;
            {
                TransferWindow window(conn_, false);
                n = record->OnReceiveStatus(&conn_, k, 1);
            }
            if (firstRound) state_.strTitle = record->m_strDocTitle;
            if (state_.mode.NewOnly()) {
                FillHeader(*entry, *record);
                entry->m_tBegin = record->GetRemoteBeg(&conn_, k);
                skipped = IsStored(entry->m_tBegin, entry->m_wObjNum, referenceDepth + 1);
            }
            if (!skipped && n > k) {
                TransferWindow window(conn_, true);
                if (!record->OnReceiveData(&conn_, k, 0)) {
                    n = 0;
                    failed_ = true;
                }
            }
            Release();
        } else {
            failed_ = true;
        }
        firstRound = false;
        state_.n = n;

        if (skipped) {
            Drop(record);
            DropEntry(entry);
            if (n > k + 1) continue;
            return Result();
        }
        if (n > k) {
            FillHeader(*entry, *record);
            if (!Store(entry, doc_.ParentForNew(*entry))) return 0;
            if (k >= n - 1 && !noWindow_) {
                if (!CKexalDoc::CreateDocFrame(tmpl, record)) return 0;
                Handed(record);
            } else {
                DropStored(entry);
            }
            if (n > k + 1) continue;
            return Result();
        }
        Drop(record);
        DropEntry(entry);
        // The second profile is tried also when the first gave nothing.
        if (profile_ && state_.nProfile == 2) {
            k = 0;
            continue;
        }
        return Result();
    }
}

// Record 0 continues the latest stored record of the same recorder when it begins within it:
// only what follows the stored end is read and appended to that record; what is left is stored
// as new records, cut at the store mode's boundaries.
int CZuviDoc::CReceiver::Continue(CTradaDoc* received) {
    int target = -1;
    if (state_.mode.NewOnly()) {
        CEmeItem temp;
        temp.m_nDevType = devType_;
        FillHeader(temp, *received);
        target = FindTarget(temp);
    }
    CTradaDoc* targetDoc = nullptr;
    bool loadedHere = false;
    int64_t from = 0;
    if (target >= 0) {
        CEmeItem* entry = doc_.GetEme(target);
        if (!entry->m_pDoc && doc_.OpenTracData(target, 0)) {
            loadedHere = true;
            if (auto* loaded = dynamic_cast<CTradaDoc*>(entry->m_pDoc)) docs_.push_back(loaded);
        }
        targetDoc = dynamic_cast<CTradaDoc*>(entry->m_pDoc);
        if (targetDoc && received->IsEqualStruct(targetDoc) &&
            received->GetEndTime(1) <= targetDoc->GetEndTime(0)) {
            from = targetDoc->GetEndTime(0);
        } else {
            if (loadedHere) Drop(targetDoc);
            targetDoc = nullptr;
            target = -1;
        }
    }
    if (received->GetEndTime(0) <= from) {
        PropsMsg(IDS_ZUVI_NO_NEW_RECORDS, kRefusal);
        return 0;
    }

    if (!conn_.CaptureDevice(1)) return 0;
    captured_ = true;
    if (from == 0) {
        int n = 0;
        {
            TransferWindow window(conn_, false);
            n = received->OnReceiveStatus(&conn_, 0, 1);
        }
        state_.n = n;
        if (n < 1) return 0;
    }
    {
        TransferWindow window(conn_, true);
        if (!received->OnReceiveData(&conn_, 0, from)) return 0;
    }
    Release();

    const int kind = CutKind(state_.mode.StoreMode());
    const int hour = state_.mode.dayBegin;
    const int64_t end = received->GetEndTime(0);
    int64_t running = received->GetEndTime(1);
    int64_t start = from;
    bool first = true;
    while (start < end) {
        int64_t piece = end;
        if (kind >= 0) {
            running += kHourMs;
            piece = CPhTime(running).NextDate(kind, nullptr, hour);
            running = piece;
        }
        // A boundary at or before the piece's start holds nothing (a record that began before
        // the time it was read from).
        if (piece <= start) continue;

        if (first && targetDoc) {
            // The stored record grows by the first piece and is stored again in its place.
            if (!targetDoc->CopyAddTracData(received, start, piece, 0)) {
                PropsMsg(IDS_ZUVI_NOT_ADDED, kRefusal);
                return 0;
            }
            CEmeItem* targetEntry = doc_.GetEme(target);
            const int parent = ParentOf(target);
            CEmeItem* entry = NewEntry();
            entry->Set(*targetEntry);
            if (!Store(entry, parent >= 0 ? parent : doc_.ParentForNew(*entry))) return 0;
            // The replaced entry's document is the new entry's.
            entry->m_pDoc = targetDoc;
            if (targetDoc->GetManagerDoc() != &doc_) targetDoc->AttachManagerDoc(&doc_);
            if (loadedHere)
                DropStored(entry);
            else
                targetDoc->UpdateAllViews(nullptr);
        } else {
            CEmeItem* entry = NewEntry();
            CTradaDoc* record = MakeDoc(*entry);
            if (!record) return 0;
            if (!record->CopyAddTracData(received, start, piece, 1)) {
                PropsMsg(IDS_ZUVI_NOT_ADDED, kRefusal);
                return 0;
            }
            FillHeader(*entry, *record);
            if (!Store(entry, doc_.ParentForNew(*entry))) return 0;
            DropStored(entry);
        }
        first = false;
        start = piece;
    }
    Drop(received);
    return 1;
}

int CZuviDoc::ReceiveData(int nDevType, CHwInfo* pConn, int bProfile, int bNoWindow) {
    if (!pConn) return 0;
    CReceiver receiver(*this, nDevType, *pConn, bProfile, bNoWindow);
    try {
        return receiver.Run();
    } catch (const std::exception& e) {
        receiver.Cleanup();
        ReceptionMessage(e.what());
        return 0;
    }
}

int CZuviDoc::ReceiveFromTracer(CEmeItem* pDevice, int bProfile, int bNoWindow) {
    auto* settings = pDevice ? dynamic_cast<CTraseDoc*>(pDevice->m_pDoc) : nullptr;
    if (!settings) return 0;
    const int devType = pDevice->m_nDevType;
    const WORD objNum = pDevice->m_wObjNum;

    // The connection kept open by the Connect command, else a copy for this reception.
    std::unique_ptr<CHwInfo> copy;
    CHwInfo* conn = IsGlobalConnected();
    try {
        if (!conn) {
            copy.reset(settings->OnGetNewHwInfo());
            conn = copy.get();
        }
    } catch (const std::exception& e) {
        DeleteSlaveDoc(pDevice);
        ReceptionMessage(e.what());
        return 0;
    }
    DeleteSlaveDoc(pDevice);
    if (!conn) return 0;

    bool opened = false;
    int result = 0;
    CString failure;
    try {
        conn->SetSetMode(0);
        opened = conn->Open() != 0;
        if (opened && conn->FindDevice(devType, objNum) >= 0)
            result = ReceiveData(devType, conn, bProfile, bNoWindow);
    } catch (const std::exception& e) {
        failure = e.what();
        result = 0;
    }
    if (opened) {
        try {
            conn->Close();
        } catch (const std::exception& e) {
            if (failure.IsEmpty()) failure = e.what();
            result = 0;
        }
    }
    copy.reset();
    if (!failure.IsEmpty()) ReceptionMessage(failure);
    return result;
}
