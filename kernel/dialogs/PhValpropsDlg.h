#pragma once
// CPhValpropsDlg: the value properties dialog (template 20102, "Curve properties"): the pen
// width of a value (not of a bit set) and its colour, kept as working copies until "Execute".

#include "framework/core/Resources.h"
#include "framework/gui/Dialog.h"

#include <optional>

class CPhValue;

inline constexpr UINT IDD_PH_VALPROPS = 20102;
inline constexpr int IDC_PH_VAL_WIDTH = 21137;
inline constexpr int IDC_PH_VAL_COLOUR = 21138;
inline constexpr int IDC_PH_VAL_CLASS = 21009;

// Registers template 20102 in the kernel's module.
void AddPhValpropsTemplate(fw::ResourceModule& module);

namespace ph {

// The widest pen the dialog accepts.
inline constexpr int kMaxPenWidth = 30;
// The pen width typed into 21137: an unsigned number of at most kMaxPenWidth; nothing for no
// number or a wider one.
std::optional<int> CheckPenWidth(const char* text);

} // namespace ph

class CPhValpropsDlg : public CDialog {
public:
    explicit CPhValpropsDlg(CPhValue* pValue, CWnd* pParentWnd = nullptr);

    BOOL OnInitDialog() override;
    // A refused width keeps the dialog open and the value unchanged.
    void OnOK() override;
    void OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* lpDrawItemStruct) override;

    CPhValue* m_pValue;
    COLORREF m_crColor = 0;

protected:
    void OnColour();

    DECLARE_MESSAGE_MAP()
};
