/*
 * Takes the time zoom dialog through a refused and an accepted OK: the held times fill two date
 * and two time fields, a field that cannot be read is rewritten from its held time, and readable
 * fields close the dialog and end up in m_times.
 */
#include "kernel/dialogs/PhTimeZoomDlg.h"

#include "framework/tests/DialogTestKit.h"
#include "kernel/base/PhTimeFunc.h"
#include "kernel/testsupport/LocalTime.h"

#include <gtest/gtest.h>

namespace {

using phtest::LocalTime;

CString Text(const CDialog& dlg, int id) {
    CString text;
    dlg.GetDlgItemText(id, text);
    return text;
}

} // namespace

TEST(PhTimeZoomDlg, RewritesABadFieldAndClosesOnGoodOnes) {
    fw::test::TemplateModule module("PhTimeZoomTest");
    AddPhTimeZoomTemplate(*module);
    const ph::TimeZoomTimes times{LocalTime(2024, 3, 1, 8), LocalTime(2024, 3, 2, 20),
                                  LocalTime(2024, 3, 1, 8), LocalTime(2024, 3, 2, 20)};
    CPhTimeZoomDlg dlg(times);
    ASSERT_TRUE(dlg.Create(IDD_PH_TIMEZOOM));
    EXPECT_EQ(Text(dlg, IDC_PH_TZ_STARTDATE), "1.3.2024");
    EXPECT_EQ(Text(dlg, IDC_PH_TZ_STARTTIME), "08:00:00");
    EXPECT_EQ(Text(dlg, IDC_PH_TZ_ENDDATE), "2.3.2024");
    EXPECT_EQ(Text(dlg, IDC_PH_TZ_ENDTIME), "20:00:00");

    // Hour 25: the end time comes back as the held one, the dialog stays open.
    dlg.SetDlgItemText(IDC_PH_TZ_STARTTIME, "9:15");
    dlg.SetDlgItemText(IDC_PH_TZ_ENDTIME, "25:00");
    dlg.OnOK();
    EXPECT_EQ(dlg.GetEndCode(), 0);
    EXPECT_EQ(Text(dlg, IDC_PH_TZ_ENDTIME), "20:00:00");
    // The readable field stays as typed and is not rewritten as 09:15:00, so the user corrects
    // just the bad one.
    EXPECT_EQ(Text(dlg, IDC_PH_TZ_STARTTIME), "9:15");

    dlg.SetDlgItemText(IDC_PH_TZ_ENDTIME, "12:30");
    dlg.OnOK();
    EXPECT_EQ(dlg.GetEndCode(), IDOK);
    // The date fields were not touched, so each typed time is combined with the day already shown.
    EXPECT_EQ(dlg.m_times.from, LocalTime(2024, 3, 1, 9, 15));
    EXPECT_EQ(dlg.m_times.to, LocalTime(2024, 3, 2, 12, 30));
    dlg.DestroyWindow();
}
