#pragma once
// CTimeTradaDoc: the record document of the time-series recorders (their plug-ins derive from
// it). It owns the record's time graph, a ripple-control telegram presentation and an event
// list (telegram, power-off and other events), each of them optional. The telegram signal reads
// its telegrams' names from the event list, which it refers to without owning it. One event at
// a time carries the selection flag (PH_EVENT_SELECTED); it is stored with the event but
// replaced by event 0 after every load.
//
// Archive after the record part (CTradaDoc):
//   u8      presence: bit 0 time graph, bit 1 telegram signal, bit 2 event list (others ignored)
//   object  time graph (a CPhTimeGraph or subclass), when present
//   object  telegram signal (a CPhTlgSignal or subclass), when present
//   object  event list (a CObArray of CPhEvent objects, kex::ReadEventList), when present
// An archive read at an upgrade level goes to UpgradeDoc after the record part.

#include "kernel/records/TradaDoc.h"

#include <cstdint>

class CCmdUI;
class CObArray;
class CPhTimeGraph;
class CPhTlgSignal;
class CTimeEventView;
class CTlgTradaView;

// Presence bits of the archive.
inline constexpr uint8_t TIMETRADA_HAS_GRAPH = 0x01;
inline constexpr uint8_t TIMETRADA_HAS_TLGSIGNAL = 0x02;
inline constexpr uint8_t TIMETRADA_HAS_EVENTS = 0x04;

// Commands of the time records.
inline constexpr unsigned ID_TRADA_OPEN_TLGSIG = 48004;
inline constexpr unsigned ID_TRADA_OPEN_TLGLIST = 48005;
inline constexpr unsigned ID_TRADA_COMPUTE_INTE = 48006;

// The report kind of the energy calculation.
inline constexpr int TRADA_REPORT_ENERGY = 256;

class CTimeTradaDoc : public CTradaDoc {
    DECLARE_SERIAL(CTimeTradaDoc)
public:
    CTimeTradaDoc();
    ~CTimeTradaDoc() override;

    void Serialize(CArchive& ar) override;
    using CTradaDoc::Create;
    // The record part, then a copy of the time graph and of the telegram signal (plain
    // CPhTimeGraph and CPhTlgSignal objects) and of the event list, each event of its own class;
    // the copied signal refers to the copied list. 0 when the record part failed.
    int Create(CTradaDoc* pSource, int bWhole) override;
    void SetImplicite() override;
    // The record part, then the presentations' value comments.
    void OnDocFileMoved(int32_t distance) override;
    // The energy calculation report for a parameter block (INTEZPRPARAM), whatever the kind;
    // nothing without a block.
    void OnCreateReport(int kind, void* param) override;
    // Reads an older record format after the record part (upgrade level set); the base reads
    // nothing.
    virtual void UpgradeDoc(CArchive& ar);

    // Kind 0 the telegram window, any other the event list window; a window of that kind that
    // shows the document already is repainted and brought forward.
    void OpenEventWnd(int kind);
    // Repaints the first telegram view at once.
    void UpdateSigView();
    // The first event list view shows the selected event.
    void UpdateEventView();
    // Selects the event of that index alone; an index outside the list selects none.
    void SelectEvent(int index);
    // The first selected event's index; 0 for none and without a list.
    int GetSelectedEvent() const;
    // kex::NearestEvent over the list.
    int GetNearestEvent(int64_t time) const;
    // Non-zero for a time graph with a step above 0 and a value of class "Power".
    int CanCreateInteZpr() const;
    // Asks for the interval (dialog 20172) and makes the energy report; 1 when made, else 0.
    int CreateInteZpr();

    CTlgTradaView* GetTlgView() const;
    CTimeEventView* GetEventView() const;

    CPhTimeGraph* m_pTimeGraph = nullptr;
    CPhTlgSignal* m_pTlgSignal = nullptr;
    CObArray* m_pEventList = nullptr;

protected:
    void OnOpenTlgSig();
    void OnOpenTlgList();
    void OnComputeInte();
    void OnUpdateOpenTlgSig(CCmdUI* pCmdUI);
    void OnUpdateOpenTlgList(CCmdUI* pCmdUI);
    void OnUpdateComputeInte(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()

private:
    void FreeParts();
};
