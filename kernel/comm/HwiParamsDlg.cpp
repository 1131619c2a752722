/*
 * Builds the sheet for choosing and setting up a connection way and manages the objects behind its
 * pages. The constructor makes and fills one object per way, adds the pages in way order and
 * spreads one shared word over the first ways. The array slot is the way index throughout, so a
 * slot stays in place even when it holds null.
 */
#include "kernel/comm/HwiParamsDlg.h"

#include "framework/core/Object.h"
#include "kernel/comm/HwCanInfo.h"
#include "kernel/comm/HwInfo.h"
#include "kernel/comm/HwLayer.h"

namespace {

constexpr fw::StringResource kStrings[] = {
    {hw::kStrGeneralSetup, "General communication setup"},
    {hw::kStrDeviceSetup, "Device communication setup"},
};

// Ways 0 to 3 share the shared word; the handheld keeps its own.
constexpr int kSharedWays = 4;
constexpr int kCanWay = 2;

// A new object of the way's class, or null when that class is not available.
CHwInfo* MakeWayObject(int way) {
    const CRuntimeClass* cls = CRuntimeClass::FromName(hw::WayClassName(way));
    // The derivation check is what makes the static_cast below valid, since the class is looked up
    // by name only.
    if (!cls || !cls->IsDerivedFrom(RUNTIME_CLASS(CHwInfo)) || !cls->m_pfnCreateObject)
        return nullptr;
    return static_cast<CHwInfo*>(cls->CreateObject());
}

} // namespace

std::span<const fw::StringResource> HwiParamsStrings() {
    return kStrings;
}

CHwiParamsDlg::CHwiParamsDlg(CHwInfo* pCurrent, UINT nIDCaption, CWnd* pParentWnd, int nStartPage)
    : CPropertySheet(nIDCaption, pParentWnd, 0), m_comPage(*this), m_modemPage(*this),
      m_canPage(*this), m_cardPage(*this), m_palmPage(*this), m_pCurrent(pCurrent) {
    int start = nStartPage;
    bool matched = false;
    try {
        for (int way = 0; way < hw::kWayCount; ++way) {
            CHwInfo* info = MakeWayObject(way);
            // Added before it is filled, so that the catch block also deletes it when Create or
            // Init throws. A null is added too, which keeps slot and way index equal.
            m_arrWays.Add(info);
            if (!info) continue;
            // Exactly the current object's class: a modem object is no serial-port object.
            if (pCurrent && !matched && pCurrent->GetRuntimeClass() == info->GetRuntimeClass()) {
                info->Create(pCurrent);
                start = way;
                matched = true;
            } else {
                info->Init();
            }
        }
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the objects made so far
        // are deleted here.
        fw::DeleteElements(m_arrWays);
        throw;
    }
    for (CHwParamsPage* page : std::initializer_list<CHwParamsPage*>{
             &m_comPage, &m_modemPage, &m_canPage, &m_cardPage, &m_palmPage})
        AddPage(page);

    // With a match on way 1 and a shared word of 5, the sheet opens on page 1 and the ways get 5;
    // without a match, nStartPage 2 serves as both.
    const int shared = matched ? pCurrent->GetSharedWord() : nStartPage;
    for (int way = 0; way < kSharedWays; ++way)
        if (CHwInfo* info = GetWayObject(way)) info->SetSharedWord(shared);
    if (auto* can = dynamic_cast<CHwCanInfo*>(GetWayObject(kCanWay))) can->m_nNode = shared;

    m_psh.nStartPage = start >= 0 ? static_cast<UINT>(start) : 0;
    m_nSelectedWay = start;
}

CHwiParamsDlg::~CHwiParamsDlg() {
    fw::DeleteElements(m_arrWays);
}

CHwInfo* CHwiParamsDlg::GetWayObject(int nWay) const {
    if (nWay < 0 || nWay >= m_arrWays.GetSize()) return nullptr;
    return static_cast<CHwInfo*>(m_arrWays[nWay]);
}

CHwInfo* CHwiParamsDlg::RemoveWayObject(int nWay) {
    CHwInfo* info = GetWayObject(nWay);
    // Emptying the slot keeps the later indices unchanged and stops the destructor from deleting
    // an object the caller now owns.
    if (info) m_arrWays.SetAt(nWay, nullptr);
    return info;
}
