#pragma once
// CPhTimePresView: the presentation view of time graphs. Its plot menu is "Time graphs", with
// three commands that cut the record into day, week or month pages (zoom via marks).

#include "framework/core/Resources.h"
#include "kernel/view/PhPresView.h"

#include <span>

class CPhTimePresView : public CPhPresView {
    DECLARE_DYNCREATE(CPhTimePresView)
public:
    CPhTimePresView() = default;

    // 3 "Time graphs".
    int GetGraphSubMenuNo() override;

    // Zoom marks at the record's day (0), week (1) or month (2) boundaries, then the first page.
    // The presentation must be a CPhTimeGraph; nothing happens otherwise.
    void SetTimeZoom(int kind);

    void OnSetDayCut();
    void OnSetWeekCut();
    void OnSetMonCut();
    void OnUpdateSetDayCut(CCmdUI* ui);
    void OnUpdateSetWeekCut(CCmdUI* ui);
    void OnUpdateSetMonCut(CCmdUI* ui);

protected:
    DECLARE_MESSAGE_MAP()

private:
    void UpdateCut(CCmdUI* ui, int kind) const;
};

namespace ph {
// The prompts of the three cut commands (48116 .. 48118).
std::span<const fw::StringResource> TimePresViewStrings();
} // namespace ph
