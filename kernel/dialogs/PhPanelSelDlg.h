#pragma once
// CPhPanelSelDlg: the panel choice of the presentation view: one panel for a shown slot
// (template 20100 "Display panel") or up to the free places among the four shown panels
// (template 20101 "Display panels", with the text that says how many are accepted). The list
// holds, in list order, the presentation's panels that are not shown.

#include "framework/core/Resources.h"
#include "framework/gui/Dialog.h"

#include <span>
#include <vector>

class CPhPresentation;

inline constexpr UINT IDD_PH_PANEL_SEL = 20100;
inline constexpr UINT IDD_PH_PANELS_SEL = 20101;
inline constexpr int IDC_PH_PANEL_LIST = 21031;
inline constexpr int IDC_PH_PANEL_TEXT = 21032;
inline constexpr UINT IDS_PH_ONE_PANEL = 22132;
inline constexpr UINT IDS_PH_MAX_PANELS = 22133;

namespace ph {

// The panels the dialog lists: every panel of the presentation that is not shown, in order.
std::vector<int> PanelChoiceItems(const CPhPresentation& pres);
// Places free among the four shown panels (0 .. 4).
int PanelFreePlaces(const CPhPresentation& pres);
// The text of the multiple choice for that many free places.
CString PanelChoiceText(int freePlaces);
// Appends the chosen panels (at most the free places, panels already shown skipped) to the
// shown panels, selected, and shows their values; every earlier selection is cleared.
// Returns how many were appended.
int AppendShownPanels(CPhPresentation& pres, std::span<const int> chosen);
// The panel in `slot` gives way to `chosen`: its values hidden, the new one's shown.
bool ReplaceShownPanel(CPhPresentation& pres, int slot, int chosen);

} // namespace ph

void AddPhPanelSelTemplates(fw::ResourceModule& module);

class CPhPanelSelDlg : public CDialog {
public:
    CPhPanelSelDlg(CPhPresentation* pres, bool multiple, CWnd* pParentWnd = nullptr);

    // The chosen panel indexes (valid after IDOK).
    const std::vector<int>& Chosen() const { return m_chosen; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnListDblClk();
    DECLARE_MESSAGE_MAP()

private:
    CPhPresentation* m_pPres;
    bool m_bMultiple;
    int m_nFree = 0;
    std::vector<int> m_chosen;
};
