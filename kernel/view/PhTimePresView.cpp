/*
 * Turns three menu commands into zoom marks on a time graph. A command handler passes its kind to
 * SetTimeZoom, which has the graph set the marks and then zooms the view by them. The matching
 * update handler goes through UpdateCut, which asks the same graph whether that kind of cut can be
 * made and enables the menu item accordingly.
 */
#include "kernel/view/PhTimePresView.h"

#include "framework/gui/CmdTarget.h"
#include "framework/gui/CmdUI.h"
#include "kernel/model/PhTimeGraph.h"

namespace {

inline constexpr UINT ID_PH_MON_CUT = 48116;
inline constexpr UINT ID_PH_WEEK_CUT = 48117;
inline constexpr UINT ID_PH_DAY_CUT = 48118;

inline constexpr int kCutDay = 0;
inline constexpr int kCutWeek = 1;
inline constexpr int kCutMonth = 2;

const fw::StringResource kTimePresViewStrings[] = {
    {ID_PH_MON_CUT, "Set zoom to month cut"},
    {ID_PH_WEEK_CUT, "Set zoom to week cut"},
    {ID_PH_DAY_CUT, "Set zoom to day cut"},
};

} // namespace

IMPLEMENT_DYNCREATE(CPhTimePresView, CPhPresView)

std::span<const fw::StringResource> ph::TimePresViewStrings() {
    return kTimePresViewStrings;
}

int CPhTimePresView::GetGraphSubMenuNo() {
    return 3;
}

void CPhTimePresView::SetTimeZoom(int kind) {
    auto* graph = dynamic_cast<CPhTimeGraph*>(m_pPres);
    if (!graph) return;
    {
        // The wait cursor covers only the graph's work and ends with this block, before the view
        // zooms.
        CWaitCursor wait;
        graph->SetTimeZoom(kind, 0); // days begin at hour 0
    }
    // Comes last, because it zooms by the marks the graph has just been told to set.
    SetZoomViaMarks();
}

void CPhTimePresView::OnSetDayCut() {
    SetTimeZoom(kCutDay);
}

void CPhTimePresView::OnSetWeekCut() {
    SetTimeZoom(kCutWeek);
}

void CPhTimePresView::OnSetMonCut() {
    SetTimeZoom(kCutMonth);
}

void CPhTimePresView::UpdateCut(CCmdUI* ui, int kind) const {
    // A null presentation or one of another class gives null here, which disables the item.
    const auto* graph = dynamic_cast<const CPhTimeGraph*>(m_pPres);
    ui->Enable(graph && graph->CanTimeZoom(kind) != 0);
}

void CPhTimePresView::OnUpdateSetDayCut(CCmdUI* ui) {
    UpdateCut(ui, kCutDay);
}

void CPhTimePresView::OnUpdateSetWeekCut(CCmdUI* ui) {
    UpdateCut(ui, kCutWeek);
}

void CPhTimePresView::OnUpdateSetMonCut(CCmdUI* ui) {
    UpdateCut(ui, kCutMonth);
}

BEGIN_MESSAGE_MAP(CPhTimePresView, CPhPresView)
ON_COMMAND(ID_PH_MON_CUT, OnSetMonCut)
ON_UPDATE_COMMAND_UI(ID_PH_MON_CUT, OnUpdateSetMonCut)
ON_COMMAND(ID_PH_WEEK_CUT, OnSetWeekCut)
ON_UPDATE_COMMAND_UI(ID_PH_WEEK_CUT, OnUpdateSetWeekCut)
ON_COMMAND(ID_PH_DAY_CUT, OnSetDayCut)
ON_UPDATE_COMMAND_UI(ID_PH_DAY_CUT, OnUpdateSetDayCut)
END_MESSAGE_MAP()
