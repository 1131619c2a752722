// Text reports: composing line by line, the text export, the archive of a line and the
// report's goodbye to the document that made it.

#include "kernel/export/PhReportDoc.h"

#include "framework/core/File.h"
#include "framework/core/Resources.h"
#include "framework/testsupport/ScriptedDialogs.h"
#include "framework/testsupport/ScriptedMessages.h"
#include "framework/testsupport/TempDir.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/base/PhProfile.h"
#include "kernel/testsupport/PhArchiveBytes.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

// Composes text reports through the print-line interface and checks what comes out: the lines and
// their tab stops, the exported text, the archived bytes and the messages shown. SetTab puts stops
// on an open line and PrintText fills and closes it; later lines without stops use those of the
// nearest earlier line that has some. The export tests work in a temporary folder and count its
// files afterwards, so a leftover temporary file would fail them. Dialogs and message boxes get
// their answers queued beforehand.
std::vector<uint16_t> Tabs(const CPhReportLine* line) {
    return {line->GetTabs().begin(), line->GetTabs().end()};
}

std::string ReadText(const std::string& path) {
    const std::vector<uint8_t> bytes = fw::ReadWholeFile(path.c_str());
    return {bytes.begin(), bytes.end()};
}

// A report as a presentation composes it, through the print-line interface.
void Compose(IPhPrintLine& out) {
    out.PrintText("Report@without@stops", 1); // no stops yet: "@" stays
    out.SetTab(0, 10);
    out.SetTab(1, 25);
    out.PrintText("Voltage@230 V@ok", 2);
    out.PrintText("Current@12 A@high", 2); // stops still in force
    // The new line gets its own array with the single stop 6, so the earlier stop 25 no longer
    // applies. "Transformer" is cut to "Transf" and "T1" follows at column 6.
    out.SetTab(0, 6);
    out.PrintText("Transformer@T1", 0); // new stop cuts the long first part
    // A null text still makes a line, which is exported as a bare CR LF.
    out.PrintText(nullptr, 0);
}

// Stands for the document that made a report. It is reached through its message map alone, so
// `closed` counts the close commands that were really routed to it.
class CreatorDoc final : public CDocument {
public:
    int closed = 0;
    void OnReportClosed() { ++closed; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CreatorDoc, CDocument)
ON_COMMAND(ID_PH_REPORT_CLOSED, OnReportClosed)
END_MESSAGE_MAP()

} // namespace

TEST(PhReport, SetTabOpensALineThatPrintTextCloses) {
    CPhReportDoc doc;
    doc.SetTab(0, 8);
    doc.SetTab(1, 20);
    ASSERT_EQ(doc.GetLineCount(), 1);
    EXPECT_TRUE(doc.GetLine(0)->IsOpen());
    doc.PrintText("a@b@c", 3);
    ASSERT_EQ(doc.GetLineCount(), 1);
    const CPhReportLine* line = doc.GetLine(0);
    EXPECT_FALSE(line->IsOpen());
    EXPECT_EQ(line->GetIndent(), 3);
    EXPECT_EQ(line->GetText(), "a@b@c");
    EXPECT_EQ(Tabs(line), (std::vector<uint16_t>{8, 20}));

    doc.PrintText("second", 0);
    doc.PrintText("third", 1);
    ASSERT_EQ(doc.GetLineCount(), 3);
    EXPECT_FALSE(doc.GetLine(1)->HasTabs());

    // A stop after a closed line opens a new one; the array grows to the index.
    doc.SetTab(2, 30);
    ASSERT_EQ(doc.GetLineCount(), 4);
    EXPECT_EQ(Tabs(doc.GetLine(3)), (std::vector<uint16_t>{0, 0, 30}));
    doc.SetTab(0, 5);
    // The line is still open, so the stop is changed in place and no further line appears.
    EXPECT_EQ(Tabs(doc.GetLine(3)), (std::vector<uint16_t>{5, 0, 30}));
    EXPECT_EQ(doc.GetLineCount(), 4);

    // Stops in force: the nearest line at or before with its own.
    EXPECT_EQ(doc.GetTabsInForce(2).size(), 2u);
    EXPECT_EQ(doc.GetTabsInForce(3).size(), 3u);
    EXPECT_TRUE(doc.GetTabsInForce(-1).empty());
    EXPECT_EQ(doc.GetLine(9), nullptr);
}

TEST(PhReport, ExportWritesAlignedColumnsWithCrLf) {
    fw::test::TempDir dir;
    const std::string path = dir.File("report.txt");
    CPhReportDoc doc;
    Compose(doc);
    ASSERT_TRUE(doc.ExportToFile(path.c_str()));
    // The first line was printed before any stop was set, so its "@" stay. The third line has no
    // stops of its own and is aligned by those of the second.
    const std::string expected = " Report@without@stops\r\n"
                                 "  Voltage 230 V          ok\r\n"
                                 "  Current 12 A           high\r\n"
                                 "TransfT1\r\n"
                                 "\r\n";
    EXPECT_EQ(ReadText(path), expected);

    // A second export replaces the file whole and leaves nothing beside it.
    CPhReportDoc shorter;
    // The second report is shorter than the first, so any rest of the old text after "one" would
    // show.
    shorter.PrintText("one", 0);
    ASSERT_TRUE(shorter.ExportToFile(path.c_str()));
    EXPECT_EQ(ReadText(path), "one\r\n");
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        ++files;
    EXPECT_EQ(files, 1);
}

TEST(PhReport, ExportThatCannotWriteTellsTheUserAndKeepsTheOldFile) {
    constexpr const char* kModule = "PhReportWriteTest";
    // The caption and the text of the failure message come from these strings, so they must be
    // registered before the export runs.
    fw::RegisterResourceModule(kModule).AddStrings(PhFileFilterStrings());
    fw::test::TempDir dir;
    fw::test::ScriptedMessages messages;
    CPhReportDoc doc;
    // 1000 lines of 40 characters and CR LF make 42,000 bytes, well past the 4096-byte limit set
    // below, so the write fails part of the way.
    for (int i = 0; i < 1000; ++i) doc.PrintText("a line of the report that is long enough", 0);

    const std::string missing = dir.File("no-such-folder/report.txt");
    // The answer is queued first because the export shows its message before it returns.
    messages.Answer(IDOK);
    EXPECT_FALSE(doc.ExportToFile(missing.c_str()));
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().CaptionUtf8(), "Export");
    EXPECT_EQ(messages.Last().TextUtf8(), "Cannot write the file " + missing);
    EXPECT_FALSE(CFile::Exists(missing.c_str()));

    // The disk fills up (a file-size limit) while an earlier export is replaced.
    const std::string path = dir.File("report.txt");
    fw::ReplaceFileContents(path.c_str(), "old report\r\n", 12);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the file-size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored the write fails with an error the export can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    // Only the soft limit is lowered; the hard limit stays, so the process may raise the soft one
    // again.
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    messages.Answer(IDOK);
    const BOOL written = doc.ExportToFile(path.c_str());
    // The limit and the handler are put back before the results are checked, so that a failing
    // check cannot leave them in force for the tests that follow.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(messages.Last().TextUtf8(), "Cannot write the file " + path);
    EXPECT_EQ(ReadText(path), "old report\r\n");
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        ++files;
    // One file means that the partly written text was removed as well.
    EXPECT_EQ(files, 1);
    fw::UnregisterResourceModule(kModule);
}

TEST(PhReport, ExportCommandAsksForATextFileInTheExportFolder) {
    constexpr const char* kModule = "PhReportExportTest";
    fw::RegisterResourceModule(kModule).AddStrings(PhFileFilterStrings());
    fw::test::TempDir dir;
    const std::string path = dir.File("chosen.txt");
    {
        fw::test::ScriptedDialogs dialogs;
        // The answers are used in order: the first export command gets the path and the second is
        // cancelled.
        dialogs.AnswerFile(path.c_str());
        dialogs.CancelFile();
        CPhReportDoc doc;
        doc.PrintText("a@b", 0);
        // The command goes through OnCmdMsg, as from a menu, so the document's message map is
        // tested together with the export.
        EXPECT_TRUE(doc.OnCmdMsg(ID_PH_REPORT_EXPORT, CN_COMMAND, nullptr, nullptr));
        EXPECT_EQ(ReadText(path), "a@b\r\n");
        ASSERT_EQ(dialogs.FileRequests().size(), 1u);
        const fw::FileDialogRequest& request = dialogs.FileRequests()[0];
        EXPECT_FALSE(request.open);
        EXPECT_EQ(request.initialDir, PhGetProfilePath(PH_PATH_EXPORT));
        ASSERT_EQ(request.filters.size(), 1u);
        EXPECT_EQ(request.filters[0].label, "Text file");

        // Cancelled: nothing written.
        CFile::Remove(path.c_str());
        doc.OnCmdMsg(ID_PH_REPORT_EXPORT, CN_COMMAND, nullptr, nullptr);
        EXPECT_FALSE(CFile::Exists(path.c_str()));
    }
    fw::UnregisterResourceModule(kModule);
}

TEST(PhReport, DestructionTellsTheCreator) {
    CreatorDoc creator;
    // Made with new so that the test chooses the moment of destruction. The creator is declared
    // first and is still alive when the report sends its command.
    auto* report = new CPhReportDoc;
    report->SetCreator(&creator);
    report->PrintText("x", 0);
    EXPECT_EQ(creator.closed, 0);
    delete report;
    EXPECT_EQ(creator.closed, 1);

    // A report without a creator goes quietly.
    delete new CPhReportDoc;
    EXPECT_EQ(creator.closed, 1);
}

TEST(PhReport, NeverModifiedNeverSaved) {
    fw::test::TempDir dir;
    CPhReportDoc doc;
    doc.PrintText("x", 0);
    // Composing a report does not mark it as modified, and DoSave refuses without making a file.
    EXPECT_FALSE(doc.IsModified());
    const std::string path = dir.File("report.bin");
    EXPECT_FALSE(doc.DoSave(path.c_str()));
    EXPECT_FALSE(CFile::Exists(path.c_str()));
}

TEST(PhReport, LineArchiveGoldenBytesRoundTripAndDamage) {
    // Loading finds the class by the name in the archive, so it must be registered first.
    fw::RegisterClasses({RUNTIME_CLASS(CPhReportLine)});
    CPhReportLine line("ab", 3);
    line.SetTab(0, 10);
    // The two bytes of 0x1234 differ, so a stop stored in the wrong byte order would show.
    line.SetTab(1, 0x1234);
    // The exact bytes are fixed here because a round trip alone would not notice a change made to
    // storing and loading alike.
    const phtest::Bytes expected = phtest::ByteBuilder{}
                                       .NewClass("CPhReportLine", 0)
                                       .U32(0) // flags
                                       .I32(3) // indent
                                       .U8(2)  // text length
                                       .U8('a')
                                       .U8('b')
                                       .U16(2) // tab stops
                                       .U16(10)
                                       .U16(0x1234)
                                       .bytes;
    const phtest::Bytes stored = phtest::StoreObject(&line);
    EXPECT_EQ(stored, expected);

    auto loaded = phtest::LoadObject<CPhReportLine>(RUNTIME_CLASS(CPhReportLine), stored);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetText(), "ab");
    EXPECT_EQ(loaded->GetIndent(), 3);
    EXPECT_EQ(Tabs(loaded.get()), (std::vector<uint16_t>{10, 0x1234}));

    // A tab-stop count past the end of the data is refused before anything is made of it.
    phtest::Bytes damaged(expected.begin(), expected.end() - 4);
    damaged[damaged.size() - 2] = 0xFF;
    damaged[damaged.size() - 1] = 0xFF;
    EXPECT_THROW(phtest::LoadObject<CPhReportLine>(RUNTIME_CLASS(CPhReportLine), damaged),
                 CArchiveException);
}

TEST(PhReport, DocumentArchiveHoldsTitleAndOwnedLines) {
    fw::RegisterClasses({RUNTIME_CLASS(CPhReportLine)});
    CPhReportDoc doc;
    doc.Title(PH_REPORT_PRINT_TITLE) = "Record report";
    Compose(doc);
    const phtest::Bytes bytes = phtest::StoreSerialized(doc);

    CPhReportDoc back;
    phtest::LoadSerialized(back, bytes);
    EXPECT_EQ(back.Title(PH_REPORT_PRINT_TITLE), "Record report");
    // The export text depends on the texts, indents and stops together, so equal texts compare
    // them all at once.
    EXPECT_EQ(back.MakeExportText(), doc.MakeExportText());

    // The second line written as a reference to the first: not an owned line.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CPhReportLine one("x", 0);
        // The order is that of the document's archive: the title, the line count, then the lines.
        ar << CString("t");
        ar.WriteCount(2);
        ar.WriteObject(&one);
        // An archive stores an object it has met before as a reference to the first. Loaded as two
        // lines, both would point to one object and it would be deleted twice.
        ar.WriteObject(&one);
        ar.Close();
    }
    CPhReportDoc shared;
    EXPECT_THROW(phtest::LoadSerialized(shared, file.Detach()), CArchiveException);
    // A failed load leaves no half-filled report behind.
    EXPECT_EQ(shared.GetLineCount(), 0);
}
