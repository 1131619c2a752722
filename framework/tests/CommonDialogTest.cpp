// The common dialogs as the system calls them, answered by the test script: what each dialog is
// asked to show, what the caller gets back, and a cancelled dialog changing nothing.
#include "framework/core/Path.h"
#include "framework/gui/ColorDialog.h"
#include "framework/gui/FileDialog.h"
#include "framework/gui/FontDialog.h"
#include "framework/gui/PrintDialog.h"
#include "framework/gui/QtCommonDialogs.h"
#include "framework/gui/QtText.h"
#include "framework/tests/DialogTestKit.h"
#include "framework/testsupport/ScriptedDialogs.h"
#include "framework/testsupport/TempDir.h"

#include <QColorDialog>
#include <QFileDialog>
#include <fstream>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

// The platform's dialogs in place of the test programs' script, for one test.
class PlatformDialogs {
public:
    // The call returns the dialogs installed before, which the destructor needs. qt_ is declared
    // before previous_ and so is fully built when its address is handed over.
    PlatformDialogs() : previous_(fw::SetCommonDialogs(&qt_)) {}
    // Runs on a failed ASSERT as well, so the following tests get their script back. The restoring
    // happens before qt_ is destroyed, so the installed pointer never dangles.
    ~PlatformDialogs() { fw::SetCommonDialogs(previous_); }

private:
    fw::QtCommonDialogs qt_;
    fw::ICommonDialogs* previous_;
};

// A filter text is a row of label and pattern pairs separated by bars; expected holds one Qt
// filter for each complete pair.
struct FilterCase {
    const char* filter;
    QStringList expected;
};

TEST(FileFilter, ConvertsToQtNameFilters) {
    // "*.*" has to become "*": Qt would take the dot literally and hide files that have no
    // extension.
    const FilterCase cases[] = {
        {"Object files|*.kme|All files|*.*|",
         {QStringLiteral("Object files (*.kme)"), QStringLiteral("All files (*)")}},
        {"Objects measured|*.kme|", {QStringLiteral("Objects measured (*.kme)")}},
        // Several patterns, separated by semicolons, with blanks around them.
        {"Setups|*.ksc; *.ksn|", {QStringLiteral("Setups (*.ksc *.ksn)")}},
        // No closing separator: the last pair still counts.
        {"Text file|*.txt", {QStringLiteral("Text file (*.txt)")}},
        // A label without a pattern is dropped, as is an empty filter text.
        {"Files DBF|*.dbf|Dangling|", {QStringLiteral("Files DBF (*.dbf)")}},
        {"", {}},
    };
    for (const FilterCase& c : cases)
        EXPECT_EQ(fw::ToQtNameFilters(c.filter), c.expected) << c.filter;
    EXPECT_TRUE(fw::ToQtNameFilters(nullptr).isEmpty());
}

TEST(FileFilter, KeepsCodePageLabels) {
    // "Soubory měření" in Windows-1250: the label reaches Qt as Unicode.
    const CString filter = CString::FromUtf8("Soubory měření|*.kme|");
    // The filter holds code-page bytes. Reading them as UTF-8 would garble the accented letters of
    // the label.
    EXPECT_EQ(fw::ToQtNameFilters(filter), QStringList{QStringLiteral("Soubory měření (*.kme)")});
}

TEST(FileDialog, ScriptedOpenGivesPathAndRecordsRequest) {
    fw::test::ScriptedDialogs dialogs;
    // The filter index counts from 1, so 2 means "All files", the pair found at filters[1] below.
    dialogs.AnswerFile("/data/objects/Station 12.kme", 2);

    CFileDialog dlg(TRUE, "kme", "*.kme", OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                    "Objects measured|*.kme|All files|*.*|");
    // These fields are set before DoModal because the request is made up from them when the dialog
    // runs.
    dlg.m_ofn.lpstrInitialDir = "/data/objects";
    dlg.m_ofn.lpstrTitle = "Open object";
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetPathName(), CString("/data/objects/Station 12.kme"));
    // Name, extension and title are all cut from the chosen path: the extension comes without its
    // dot, the title without the extension.
    EXPECT_EQ(dlg.GetFileName(), CString("Station 12.kme"));
    EXPECT_EQ(dlg.GetFileExt(), CString("kme"));
    EXPECT_EQ(dlg.GetFileTitle(), CString("Station 12"));
    EXPECT_EQ(dlg.m_ofn.nFilterIndex, 2u);

    ASSERT_EQ(dialogs.FileRequests().size(), 1u);
    const fw::FileDialogRequest& asked = dialogs.FileRequests().front();
    EXPECT_TRUE(asked.open);
    EXPECT_EQ(asked.title, CString("Open object"));
    EXPECT_EQ(asked.initialDir, CString("/data/objects"));
    EXPECT_EQ(asked.fileName, CString("*.kme"));
    EXPECT_EQ(asked.defExt, CString("kme"));
    EXPECT_EQ(asked.filterText, CString("Objects measured|*.kme|All files|*.*|"));
    ASSERT_EQ(asked.filters.size(), 2u);
    EXPECT_EQ(asked.filters[1].label, CString("All files"));
    EXPECT_EQ(asked.flags, DWORD(OFN_HIDEREADONLY | OFN_FILEMUSTEXIST));
}

TEST(FileDialog, CancelKeepsTheNameGiven) {
    fw::test::ScriptedDialogs dialogs;
    dialogs.CancelFile();
    // FALSE makes it a save dialog. After a cancel the path is still the name passed in, here a
    // pattern, so callers must look at the result before using it.
    CFileDialog dlg(FALSE, nullptr, "*.txt", OFN_OVERWRITEPROMPT, "Text file|*.txt|");
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.GetPathName(), CString("*.txt"));
    ASSERT_EQ(dialogs.FileRequests().size(), 1u);
    EXPECT_FALSE(dialogs.FileRequests().front().open);
}

// With the platform's dialog installed it gets the converted filters and the folder,
// and the chosen file comes back as system text.
TEST(FileDialog, QtDialogShowsFiltersAndFolderAndGivesChoice) {
    PlatformDialogs platform;
    fw::test::TempDir dir;
    const std::string file = dir.File("Stanice č. 5.kme");
    // OFN_FILEMUSTEXIST lets the dialog accept existing files only, so the file is created first.
    // The temporary stream closes it at the end of the statement.
    std::ofstream(file) << "x";
    const CString folder = fw::FromFsPath(dir.Path());
    CFileDialog dlg(TRUE, "kme", "*.kme", OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                    "Objects measured|*.kme|All files|*.*|");
    dlg.m_ofn.lpstrInitialDir = folder;
    // DoModal blocks until the dialog closes, so the checks and the answer are passed as a step to
    // run while it is open.
    const INT_PTR result = fw::test::RunModal(
        [&] { return static_cast<INT_PTR>(dlg.DoModal()); }, {[&] {
            auto* qt = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // A failed ASSERT leaves only this lambda, not the test, which is why the result is
            // asserted again after RunModal.
            ASSERT_NE(qt, nullptr);
            EXPECT_EQ(qt->nameFilters(), (QStringList{QStringLiteral("Objects measured (*.kme)"),
                                                      QStringLiteral("All files (*)")}));
            EXPECT_EQ(qt->directory().absolutePath(), QString::fromStdString(dir.Path()));
            EXPECT_EQ(qt->acceptMode(), QFileDialog::AcceptOpen);
            qt->selectFile(QString::fromStdString(file));
            // QFileDialog keeps accept() protected, so it is invoked by name through the
            // meta-object.
            QMetaObject::invokeMethod(qt, "accept"); // the Open button
        }});
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(dlg.GetPathName(), fw::FromFsPath(file));
    EXPECT_EQ(dlg.GetFileName().ToUtf8(), "Stanice č. 5.kme");
}

// EXPECT_NONFATAL_FAILURE wants exactly one failure containing the given text. An EXPECT that
// failed inside a block would therefore fail the test too.
TEST(ScriptedDialogs, UnscriptedOrMismatchedDialogFailsAndCancels) {
    // No answer queued: the test fails clearly and the dialog is cancelled, never waited on.
    EXPECT_NONFATAL_FAILURE(
        {
            fw::test::ScriptedDialogs dialogs;
            CFileDialog dlg(TRUE, nullptr, nullptr, 0, "All files|*.*|");
            EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        },
        "unexpected file dialog");
    // An answer for another kind of dialog is not used for this one.
    EXPECT_NONFATAL_FAILURE(
        {
            fw::test::ScriptedDialogs dialogs;
            dialogs.AnswerFile("/tmp/a.ksc");
            CColorDialog dlg(RGB(1, 2, 3));
            EXPECT_EQ(dlg.DoModal(), IDCANCEL);
            EXPECT_EQ(dlg.GetColor(), RGB(1, 2, 3));
            CFileDialog file(TRUE); // still there for the file dialog that follows
            EXPECT_EQ(file.DoModal(), IDOK);
            EXPECT_EQ(file.GetPathName(), CString("/tmp/a.ksc"));
        },
        "the next answer is for a file dialog");
    // The leftover answer is reported when the script object goes out of scope, hence the block
    // around it.
    EXPECT_NONFATAL_FAILURE(
        {
            fw::test::ScriptedDialogs dialogs;
            dialogs.CancelFont();
        },
        "never asked for");
}

TEST(ColorDialog, GivesColourAndWritesCustomColoursBack) {
    fw::test::ScriptedDialogs dialogs;
    fw::CustomColors edited{};
    edited.fill(0x00C0C0C0);
    edited[3] = RGB(0x12, 0x34, 0x56);
    // Answers are used up in the order queued: this one for the first dialog, the cancel for the
    // second.
    dialogs.AnswerColor(RGB(255, 0, 0), edited);
    dialogs.CancelColor();

    COLORREF custom[16];
    // Each slot gets its own value, so a shifted or unwritten slot would show up.
    for (int i = 0; i < 16; ++i) custom[i] = static_cast<COLORREF>(i);
    CColorDialog dlg(RGB(0, 0, 255), CC_FULLOPEN);
    dlg.m_cc.lpCustColors = custom;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetColor(), 0x000000FFu); // 0x00BBGGRR
    // Red is the lowest byte, so RGB(0x12, 0x34, 0x56) reads 0x00563412.
    EXPECT_EQ(custom[3], 0x00563412u);
    EXPECT_EQ(custom[15], 0x00C0C0C0u);
    ASSERT_EQ(dialogs.ColorRequests().size(), 1u);
    EXPECT_EQ(dialogs.ColorRequests()[0].initial, 0x00FF0000u);
    // The caller's slot 5 has been overwritten with 0x00C0C0C0 by now, so the request must have
    // kept its own copy of the colours.
    EXPECT_EQ(dialogs.ColorRequests()[0].custom[5], 5u);

    // Cancelled: the colour stays.
    CColorDialog again(RGB(9, 9, 9));
    EXPECT_EQ(again.DoModal(), IDCANCEL);
    EXPECT_EQ(again.GetColor(), RGB(9, 9, 9));
}

TEST(ColorDialog, QtDialogTakesAndGivesBackCustomColours) {
    PlatformDialogs platform;
    COLORREF custom[16];
    for (int i = 0; i < 16; ++i) custom[i] = RGB(i, 0, 0);
    CColorDialog dlg(RGB(0x10, 0x20, 0x30));
    dlg.m_cc.lpCustColors = custom;
    const INT_PTR result = fw::test::RunModal(
        [&] { return static_cast<INT_PTR>(dlg.DoModal()); }, {[&] {
            auto* qt = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(qt, nullptr);
            EXPECT_EQ(qt->currentColor(), QColor(0x10, 0x20, 0x30));
            // Qt keeps its custom colours for the whole application, not per dialog. They have to
            // be filled from the caller's array before the dialog opens and read back afterwards.
            EXPECT_EQ(QColorDialog::customColor(7), QColor(7, 0, 0));
            QColorDialog::setCustomColor(7, QColor(0, 0xFF, 0)); // the user keeps one
            qt->setCurrentColor(QColor(0xAB, 0xCD, 0xEF));
            qt->accept();
        }});
    ASSERT_EQ(result, IDOK);
    // 0xAB is red and lands in the low byte, giving 0x00EFCDAB.
    EXPECT_EQ(dlg.GetColor(), 0x00EFCDABu);
    EXPECT_EQ(custom[7], RGB(0, 0xFF, 0));
    EXPECT_EQ(custom[8], RGB(8, 0, 0));
}

TEST(FontDialog, StartsFromLogFontAndGivesPointSize) {
    fw::test::ScriptedDialogs dialogs;
    dialogs.AnswerFont("Liberation Serif", 12, 700);
    dialogs.CancelFont();

    LOGFONT lf{};
    // A negative height is the character height, without internal leading, in pixels.
    lf.lfHeight = -9;
    std::strcpy(lf.lfFaceName, "Helv");
    CFontDialog dlg(&lf, CF_BOTH);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // The size is in tenths of a point: 12 points give 120.
    EXPECT_EQ(dlg.GetSize(), 120);
    EXPECT_EQ(dlg.GetFaceName(), CString("Liberation Serif"));
    EXPECT_TRUE(dlg.IsBold());
    LOGFONT chosen{};
    dlg.GetCurrentFont(&chosen);
    EXPECT_EQ(chosen.lfHeight, fw::ScreenFontHeight(12));
    EXPECT_LT(chosen.lfHeight, 0);
    ASSERT_EQ(dialogs.FontRequests().size(), 1u);
    EXPECT_TRUE(dialogs.FontRequests()[0].initFromLogFont);
    EXPECT_STREQ(dialogs.FontRequests()[0].logFont.lfFaceName, "Helv");
    // The request still shows the font the dialog started from, not the one chosen.
    EXPECT_EQ(dialogs.FontRequests()[0].logFont.lfHeight, -9);

    CFontDialog cancelled(&lf);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    // The second dialog starts from the same lf, so this also shows that the first one did not
    // write its choice back into the caller's structure.
    EXPECT_STREQ(cancelled.m_lf.lfFaceName, "Helv");
}

TEST(PrintDialog, SetupModeTakesPrinterAndCopies) {
    fw::test::ScriptedDialogs dialogs;
    fw::PrintDialogAnswer answer;
    answer.result = IDOK;
    answer.printerName = "Office laser";
    answer.copies = 3;
    // The two flags are what PrintRange and PrintCollate report below; the page numbers travel
    // separately.
    answer.flags = PD_PAGENUMS | PD_COLLATE;
    answer.fromPage = 2;
    answer.toPage = 4;
    dialogs.AnswerPrint(answer);
    dialogs.CancelPrint();

    // TRUE asks for the printer setup instead of the full print dialog.
    CPrintDialog setup(TRUE);
    ASSERT_EQ(setup.DoModal(), IDOK);
    EXPECT_EQ(setup.GetDeviceName(), CString("Office laser"));
    EXPECT_EQ(setup.GetCopies(), 3);
    EXPECT_TRUE(setup.PrintRange());
    EXPECT_TRUE(setup.PrintCollate());
    EXPECT_EQ(setup.GetFromPage(), 2);
    EXPECT_EQ(setup.GetToPage(), 4);
    ASSERT_EQ(dialogs.PrintRequests().size(), 1u);
    EXPECT_TRUE(dialogs.PrintRequests()[0].setupOnly);
    EXPECT_NE(dialogs.PrintRequests()[0].printer, nullptr);

    // A cancelled dialog leaves the printer as chosen before.
    setup.m_pd.nCopies = 1;
    EXPECT_EQ(setup.DoModal(), IDCANCEL);
    EXPECT_EQ(setup.GetDeviceName(), CString("Office laser"));
    // The second request is filled from what the first one left behind, so the user would find the
    // printer chosen earlier preselected.
    EXPECT_EQ(dialogs.PrintRequests()[1].printerName, CString("Office laser"));
}

} // namespace
