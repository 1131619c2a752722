/*
 * Drives the printers tab of the setup sheet and checks how far each edit travels: into the
 * control, into the shared device setups, or into the stored files and profile. A chosen printer
 * changes the device setup at once, typed margins change it when the tab is left, and only OK on
 * the sheet writes the device files. The setups outlive a sheet, so tests that open it twice
 * depend on what the first run left behind.
 */
#include "kernel/dialogs/PhEnvPrintersPage.h"

#include "kernel/dialogs/tests/SetenvTestKit.h"

#include <gtest/gtest.h>

namespace {

using namespace setenv_test;

// Both tables run left, top, right, bottom, the order of the four numbers in PhMargins, so one
// index serves a control and its margin.
constexpr int kGraphMargins[4] = {IDC_ENV_GRAPH_LEFT, IDC_ENV_GRAPH_TOP, IDC_ENV_GRAPH_RIGHT,
                                  IDC_ENV_GRAPH_BOTTOM};
constexpr int kTextMargins[4] = {IDC_ENV_TEXT_LEFT, IDC_ENV_TEXT_TOP, IDC_ENV_TEXT_RIGHT,
                                 IDC_ENV_TEXT_BOTTOM};

class PrintersPageTest : public SetenvFixture {
protected:
    // Gives the graph printer a name, a mode and four different margins, so a swapped pair would
    // show; the text printer stays without a device.
    static void GiveGraphPrinter() {
        PhPrinterSetup& s = GetDevSetup(PH_PRINTER_GRAPH);
        s.names = PhDevNames{"Lab", "Room 2"};
        s.mode = PhDevMode{};
        s.margins = {10, 15, 20, 25};
    }
};

TEST_F(PrintersPageTest, ShowsEachPrinterOrNotSelectedAndPropertiesRefreshesIt) {
    GiveGraphPrinter();
    fw::PrintDialogAnswer ok;
    ok.result = IDOK;
    // Answers are used in order: the first click on the setup button is accepted, the second is
    // cancelled.
    dialogs_.AnswerPrint(ok);
    dialogs_.CancelPrint();
    Run(0, {[&] {
            ASSERT_TRUE(ShowTab(SETENV_PAGE_PRINTERS));
            EXPECT_EQ(Text(IDC_ENV_GRAPH_PRINTER).str(), "Lab -> Room 2");
            EXPECT_EQ(Text(IDC_ENV_TEXT_PRINTER).str(), "Not selected");
            const char* shown[4] = {"10", "15", "20", "25"};
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(Text(kGraphMargins[i]).str(), shown[i]);
                EXPECT_EQ(Text(kTextMargins[i]).str(), "0");
            }
            Click(Sheet(), IDC_ENV_TEXT_PRINTER_SETUP);
            // The text controls belong to PH_PRINTER_REPORT, whose label read "Not selected" until
            // the accepted dialog gave it device names.
            ASSERT_NE(GetDevNames(PH_PRINTER_REPORT), nullptr);
            EXPECT_EQ(Text(IDC_ENV_TEXT_PRINTER), GetDevPrinterText(PH_PRINTER_REPORT));
            EXPECT_NE(Text(IDC_ENV_TEXT_PRINTER).str(), "Not selected");
            const CString chosen = Text(IDC_ENV_TEXT_PRINTER);
            Click(Sheet(), IDC_ENV_TEXT_PRINTER_SETUP); // cancelled: as it was
            EXPECT_EQ(Text(IDC_ENV_TEXT_PRINTER), chosen);
            Click(Sheet(), IDCANCEL);
        }});
    ASSERT_EQ(dialogs_.PrintRequests().size(), 2u);
    EXPECT_TRUE(dialogs_.PrintRequests()[0].setupOnly);
    // The choice stays for the run, but only a later OK writes it.
    EXPECT_NE(GetDevNames(PH_PRINTER_REPORT), nullptr);
    EXPECT_FALSE(CFile::Exists(GetDevModesPath(PH_PRINTER_REPORT)));
}

TEST_F(PrintersPageTest, AMarginOutOfRangeKeepsTheUserOnThePageAndTheSetupsAsTheyWere) {
    GiveGraphPrinter();
    Run(0, {[&] {
            ASSERT_TRUE(ShowTab(SETENV_PAGE_PRINTERS));
            Type(IDC_ENV_GRAPH_LEFT, "30");
            // One past the upper limit of 1000. The graph margin 30 typed just before is valid,
            // yet it must not be taken either: the page stores all its margins or none, so the
            // graph setup keeps 10, 15, 20, 25.
            Type(IDC_ENV_TEXT_BOTTOM, "1001");
            messages_.Answer(IDOK);
            EXPECT_FALSE(ShowTab(SETENV_PAGE_OTHER));
            ASSERT_EQ(messages_.Count(), 1u);
            EXPECT_EQ(messages_.Last().TextUtf8(), "Please enter an integer between 0 and 1000.");
            EXPECT_EQ(GetDevSetup(PH_PRINTER_GRAPH).margins, (PhMargins{10, 15, 20, 25}));
            messages_.Answer(IDOK);
            Click(Sheet(), IDOK); // refused as well
            EXPECT_EQ(messages_.Count(), 2u);
            Type(IDC_ENV_TEXT_BOTTOM, "1000");
            Click(Sheet(), IDCANCEL);
        }});
    EXPECT_EQ(GetDevSetup(PH_PRINTER_GRAPH).margins, (PhMargins{10, 15, 20, 25}));
}

TEST_F(PrintersPageTest, TypedMarginsReachTheSetupsOnLeavingAndTheFilesOnlyOnOk) {
    GiveGraphPrinter();
    // The cancelled run comes first because it must leave no device file. The second run relies on
    // that when it checks, before its OK, that the file is still absent.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "ok" : "cancel");
        Run(0, {[&] {
                ASSERT_TRUE(ShowTab(SETENV_PAGE_PRINTERS));
                for (int i = 0; i < 4; ++i) {
                    Type(kGraphMargins[i], std::to_string(i + 1).c_str());
                    Type(kTextMargins[i], std::to_string(100 * (i + 1)).c_str());
                }
                ASSERT_TRUE(ShowTab(SETENV_PAGE_OTHER));
                EXPECT_EQ(GetDevSetup(PH_PRINTER_GRAPH).margins, (PhMargins{1, 2, 3, 4}));
                EXPECT_EQ(GetDevSetup(PH_PRINTER_REPORT).margins, (PhMargins{100, 200, 300, 400}));
                EXPECT_FALSE(CFile::Exists(GetDevModesPath(PH_PRINTER_GRAPH)));
                Click(Sheet(), ok ? IDOK : IDCANCEL);
            }});
        EXPECT_EQ(GetDevSetup(PH_PRINTER_GRAPH).margins, (PhMargins{1, 2, 3, 4}));
        EXPECT_EQ(CFile::Exists(GetDevModesPath(PH_PRINTER_GRAPH)), ok);
    }
    // After the OK run has left a file, initialising the setups again must still give the saved
    // margins and the device name.
    InitDevModes();
    EXPECT_EQ(GetDevSetup(PH_PRINTER_GRAPH).margins, (PhMargins{1, 2, 3, 4}));
    EXPECT_EQ(GetDevNames(PH_PRINTER_GRAPH)->device, "Lab");
}

TEST_F(PrintersPageTest, PrintTitlesAreTakenOnlyWhenConfirmed) {
    PhWriteProfileString("Printers", "Graph title", "#NN");
    // Builds the step that answers the titles dialog: it expects the stored title on the first
    // line, types the replacement text and presses the given button.
    auto titles = [](const char* templates, int button) {
        return [templates, button] {
            CWnd* dlg = CWnd::FromHandle(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            CString shown;
            dlg->GetDlgItemText(IDC_PH_PT_TEMPLATES, shown);
            EXPECT_EQ(shown.str().substr(0, shown.str().find_first_of("\r\n")), "#NN");
            dlg->SetDlgItemText(IDC_PH_PT_TEMPLATES, templates);
            Click(*dlg, button);
        };
    };
    // The cancelled round presses OK on the sheet as well, so the confirmed round finding "#NN"
    // again proves that the dropped text was not saved with the sheet.
    for (const bool confirmed : {false, true}) {
        SCOPED_TRACE(confirmed ? "confirmed" : "cancelled");
        Run(0, {[&] {
                ASSERT_TRUE(ShowTab(SETENV_PAGE_PRINTERS));
                // The click does not return until the titles dialog closes, so the step that
                // answers it has to be handed to a nested modal run.
                fw::test::RunModal(
                    [] {
                        Click(Sheet(), IDC_ENV_PRINT_TITLES);
                        return INT_PTR(0);
                    },
                    {titles("Cut\r\nTitle #NN\r\n\r\n\r\n\r\n\r\n\r\n\r\nMax",
                            confirmed ? IDOK : IDCANCEL)});
                auto& page = dynamic_cast<CSetenvSheet&>(Sheet()).m_printers;
                EXPECT_EQ(page.m_headers[0].str(), confirmed ? "Cut" : "#NN");
                Click(Sheet(), IDOK);
            }});
    }
    // Each line of the typed text has its own profile entry: the first goes to the title, the
    // second to the cut title and the last to "Prn_graph.dev".
    EXPECT_EQ(StoredText("Printers", "Graph title"), "Cut");
    EXPECT_EQ(StoredText("Printers", "Graph cut"), "Title #NN");
    EXPECT_EQ(StoredText("Printers", "Prn_graph.dev"), "Max");
}

} // namespace
