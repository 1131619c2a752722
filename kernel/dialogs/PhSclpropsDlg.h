#pragma once
// CPhSclpropsDlg: the scale properties dialog (template 20103, "Scale properties"). It edits a
// working copy of the scale's range, display range, zone and colour; each number is checked
// against the other end of its pair when its edit loses the focus, and "Set" writes the working
// values into the scale.

#include "framework/core/Resources.h"
#include "framework/core/String.h"
#include "framework/gui/Dialog.h"

#include <array>
#include <optional>
#include <span>

class CPhScale;

inline constexpr UINT IDD_PH_SCLPROPS = 20103;
inline constexpr int IDC_PH_SCL_CLASS = 21009;
// The six edits in pair order: range min, max, display min, max, zone min, max.
inline constexpr int IDC_PH_SCL_RANGEMIN = 21150;
inline constexpr int IDC_PH_SCL_ZONEMAX = 21155;
inline constexpr int IDC_PH_SCL_COLOUR = 21156;
// "Scale properties|Wrong scale range entered"
inline constexpr unsigned IDS_PH_SCL_WRONGRANGE = 22139;

// The kernel string table entries of the scale, for its registration.
std::span<const fw::StringResource> PhScaleStrings();
// Registers template 20103 in the kernel's module.
void AddPhSclpropsTemplate(fw::ResourceModule& module);

namespace ph {

// The dialog's numbers in edit order (index i belongs to edit 21150 + i; even: a minimum).
using SclWorkValues = std::array<float, 6>;

// The number typed into edit `index`, read as "%f" reads (a leading number of the first 32
// characters), when it keeps its pair in order: a minimum strictly below the working maximum, a
// maximum strictly above the working minimum. Nothing for no number, a number that is not finite
// or a pair out of order.
std::optional<float> CheckSclEntry(const SclWorkValues& work, int index, const char* text);
// A working number as its edit shows it: "%.2f".
CString SclValueText(float v);

} // namespace ph

class CPhSclpropsDlg : public CDialog {
public:
    explicit CPhSclpropsDlg(CPhScale* pScale, CWnd* pParentWnd = nullptr);

    BOOL OnInitDialog() override;
    // Checks an edit not yet checked (Enter while it has the focus); then writes the working
    // values into the scale and ends with IDOK. A refused number keeps the dialog open.
    void OnOK() override;
    void OnCancel() override;
    void OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* lpDrawItemStruct) override;

    CPhScale* m_pScale;
    ph::SclWorkValues m_work{};
    int m_nOrder = 0;
    COLORREF m_crColor = 0;

protected:
    void OnEditKillFocus(UINT nID);
    void OnColour();

    DECLARE_MESSAGE_MAP()

private:
    // Takes edit `index`'s text when it is accepted; otherwise tells the user, restores the
    // working value and gives the edit the focus back. False when refused.
    bool CheckEdit(int index);

    bool m_bChecking = false;
    // Set once the dialog ends: focus changes while it closes check nothing.
    bool m_bClosing = false;
};

// The face of a colour button: a one-pixel frame, white top-left and grey (0x808080)
// bottom-right (the other way round while pressed), and a filled circle of the colour inside.
void PaintColourButton(CDC& dc, const RECT& rect, COLORREF colour, bool pressed);
