#pragma once
// CPhThdDlg: the "THD values" dialog (template 20174) of a harmonic spectrum: an owner-drawn
// list with one line per shown amplitude value (its THD and the waveform's comment) and OK.
// The THD values (ph::GetFourierThd) are computed when the dialog opens and freed with it.

#include "framework/core/Resources.h"
#include "framework/core/String.h"
#include "framework/gui/Dialog.h"

#include <vector>

class CPhValueGraph;

inline constexpr UINT IDD_PH_THD = 20174;
inline constexpr int IDC_PH_THD_LIST = 21002;

// Registers template 20174 in the kernel's module.
void AddPhThdTemplate(fw::ResourceModule& module);

namespace ph {

// Where one line's texts start, for the widths c of "C" and z of "0" in the item's font:
// "THD" + name at left + c; the THD "%.1f%%" at left + 7c, moved right by z below 100 and by
// 2z below 10 ("?" for a THD below 0 or not a number); the comment at left + 15c.
struct ThdItemLayout {
    int nameX = 0;
    int thdX = 0;
    int commentX = 0;
    CString thdText;
};
ThdItemLayout LayoutThdItem(int left, int c, int z, float thd);

// Runs the THD dialog modally for the spectrum graph.
void ShowFourierThd(CPhValueGraph& graph);

} // namespace ph

class CPhThdDlg : public CDialog {
public:
    explicit CPhThdDlg(CPhValueGraph* graph, CWnd* pParentWnd = nullptr);

    // Computes the THD values and lists the shown amplitude values (item data: value index).
    BOOL OnInitDialog() override;
    // The list's items are one text line of its font high.
    void OnMeasureItem(int nIDCtl, MEASUREITEMSTRUCT* lpMeasureItemStruct) override;
    // One line in the window colours, text drawn transparent (ph::LayoutThdItem).
    void OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* lpDrawItemStruct) override;

    const std::vector<float>& GetThd() const { return m_thd; }

private:
    CPhValueGraph* m_pGraph;
    std::vector<float> m_thd;
};
