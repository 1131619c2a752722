#pragma once
// CPhTimeZoomDlg: the "Manual zoom" dialog of a time graph (template 20106): the start and end of
// the span to show, each as a date and a time of day. The reading of the fields is
// ph::TimeZoomReadFields (PhTimeGraph.h); a field that does not parse is rewritten and the dialog
// stays open.

#include "framework/core/Resources.h"
#include "framework/gui/Dialog.h"
#include "kernel/model/PhTimeGraph.h"

inline constexpr UINT IDD_PH_TIMEZOOM = 20106;
inline constexpr int IDC_PH_TZ_STARTDATE = 21038;
inline constexpr int IDC_PH_TZ_STARTTIME = 21039;
inline constexpr int IDC_PH_TZ_ENDDATE = 21040;
inline constexpr int IDC_PH_TZ_ENDTIME = 21041;

// Registers template 20106 in the kernel's module.
void AddPhTimeZoomTemplate(fw::ResourceModule& module);

class CPhTimeZoomDlg : public CDialog {
public:
    explicit CPhTimeZoomDlg(const ph::TimeZoomTimes& times, CWnd* pParentWnd = nullptr);

    BOOL OnInitDialog() override;
    // "Execute": reads the four fields; closes with IDOK only when all of them parsed.
    void OnOK() override;

    ph::TimeZoomTimes m_times;
};

namespace ph {

// Runs the dialog modally on the times; true with the times updated when it ended with
// "Execute". The time graph's manual zoom runs it (InstallTimeZoomDialog) unless
// SetTimeZoomDialog put another in place.
bool RunTimeZoomDialog(TimeZoomTimes& times);

} // namespace ph
