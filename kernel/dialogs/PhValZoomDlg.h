#pragma once
// CPhValZoomDlg: the manual zoom dialog of a value graph (template 20107, "Manual zoom"). It
// shows the span's start and end values; "Execute" reads them back, rewrites a field that holds
// no number and closes only when both were read, the span held within the graph's values.

#include "framework/core/Resources.h"
#include "framework/core/String.h"
#include "framework/gui/Dialog.h"
#include "kernel/model/PhValueGraph.h"

inline constexpr UINT IDD_PH_VALZOOM = 20107;
inline constexpr int IDC_PH_VALZOOM_START = 21038;
inline constexpr int IDC_PH_VALZOOM_END = 21040;

// Registers template 20107 in the kernel's module.
void AddPhValZoomTemplate(fw::ResourceModule& module);

namespace ph {

// A value as its field shows it: "%.1f".
CString ValZoomFieldText(float v);
// "Execute": reads the start field, then the end field (at most 30 characters each, a leading
// number as "%f" reads it; a number that is not finite counts as none). A start without a number
// is rewritten with `from`, the one read becomes `from` at once; an end without a number is
// rewritten with `to`. true when both were read: `to` is then set, `from` raised to at least
// `smallest` and `to` lowered to at most `largest`; false: the dialog stays open.
bool ValZoomReadFields(CString& start, CString& end, ValZoomValues& values);

// Runs the dialog modally on the values; true with the values updated when it ended with
// "Execute". The value graph's manual zoom runs it (InstallValZoomDialog).
bool RunValZoomDialog(ValZoomValues& values);

} // namespace ph

class CPhValZoomDlg : public CDialog {
public:
    explicit CPhValZoomDlg(const ph::ValZoomValues& values, CWnd* pParentWnd = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    ph::ValZoomValues m_values;
};
