/*
 * Checks the printer setups held for each kind of print: their file format, loading and saving,
 * margins in pixels, the exchange with a QPrinter and the setup dialog. GoldenFile and GoldenSetup
 * describe one setup as bytes and as a struct, so each is the expected result for the other. The
 * setups are global; the fixture turns the config folder to a temporary one before InitDevModes
 * loads them, and clears them at the end.
 */
#include "kernel/look/PhDevModes.h"

#include "framework/core/File.h"
#include "framework/core/Path.h"
#include "framework/gui/PainterDC.h"
#include "framework/testsupport/ScriptedDialogs.h"
#include "framework/testsupport/TempDir.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

// GoldenFile and GoldenSetup write the paper id as a plain 8. Should Qt number its page sizes
// differently, the build stops here and the tests don't compare against another paper.
static_assert(QPageSize::A5 == 8);

namespace {

// Lowest byte first, whatever the machine's own order: 1480 = 0x5C8 becomes C8 05 00 00.
void Le32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void Le16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

// A setup file written field by field from its layout: printer "Lab", location "Room 2",
// landscape A5 (QPageSize::A5 = 8, 148 x 210 mm), 3 copies collated, long-side duplex, grey;
// margins 10, 15, 10, 15.
std::vector<uint8_t> GoldenFile() {
    std::vector<uint8_t> b;
    // The explicit length keeps the zeros inside the text, which a plain literal would end at: 3 +
    // 1 + 6 + 1 = 11 bytes.
    const std::string names("Lab\0Room 2\0", 11);
    Le32(b, uint32_t(names.size()));
    b.insert(b.end(), names.begin(), names.end());
    // The length of the mode block, which then starts with its own size again: two 16-bit, three
    // 32-bit and four 16-bit fields make 4 + 12 + 8 = 24 bytes.
    Le32(b, 24);
    Le16(b, 24);
    Le16(b, 2);
    Le32(b, 8);
    // Paper sizes are in tenths of a millimetre, so 148 mm is 1480. The margins further down are
    // in whole millimetres.
    Le32(b, 1480);
    Le32(b, 2100);
    Le16(b, 3);
    Le16(b, 1);
    Le16(b, 1);
    Le16(b, 1);
    for (uint32_t m : {10u, 15u, 10u, 15u}) Le32(b, m);
    return b;
}

PhPrinterSetup GoldenSetup() {
    PhPrinterSetup s;
    s.names = PhDevNames{"Lab", "Room 2"};
    PhDevMode m;
    m.orientation = 2;
    m.paperId = 8;
    m.paperWidth = 1480;
    m.paperHeight = 2100;
    m.copies = 3;
    m.collate = true;
    m.duplex = 1;
    m.color = 1;
    s.mode = m;
    s.margins = {10, 15, 10, 15};
    return s;
}

// The user's config folder in a fresh temporary folder; setups forgotten before and after.
class PhDevModesFixture : public testing::Test {
protected:
    // The variable has to be changed before InitDevModes, otherwise the load would look in the
    // real user's config folder.
    void SetUp() override {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) oldConfig_ = old;
        setenv("XDG_CONFIG_HOME", config_.Path().c_str(), 1);
        InitDevModes();
    }
    void TearDown() override {
        // An unset variable and an empty one are different states. The optional keeps them apart,
        // so a variable that was not set is removed again and not left as an empty text.
        if (oldConfig_)
            setenv("XDG_CONFIG_HOME", oldConfig_->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        ReleaseDevModes();
        for (int k = 0; k < PH_PRINTER_KINDS; ++k) GetDevSetup(k).margins = {};
    }
    void WriteFile(int kind, const std::vector<uint8_t>& bytes) {
        fw::ReplaceFileContents(GetDevModesPath(kind), bytes.data(), bytes.size());
    }

    fw::test::TempDir config_;
    std::optional<std::string> oldConfig_;
};

// Absent names or modes on both sides count as equal, so two empty setups with the same margins
// are the same.
bool SameSetup(const PhPrinterSetup& a, const PhPrinterSetup& b) {
    return a.names == b.names && a.mode == b.mode && a.margins == b.margins;
}

} // namespace

TEST(PhDevModes, GoldenFileDecodesAndEncodesBack) {
    const auto setup = ph::DecodeDevFile(GoldenFile());
    ASSERT_TRUE(setup);
    EXPECT_TRUE(SameSetup(*setup, GoldenSetup()));
    EXPECT_EQ(ph::EncodeDevFile(GoldenSetup()), GoldenFile());
}

TEST(PhDevModes, DamagedFilesGiveNoSetup) {
    const std::vector<uint8_t> good = GoldenFile();
    // Returns a copy of the good file with the four bytes from "at" replaced by v, lowest byte
    // first. The position must leave four bytes before the end.
    auto patched = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> b = good;
        for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
        return b;
    };
    // Skips the name size field (4 bytes) and the names (11), which puts the mode size at offset
    // 15.
    const size_t modeSizeAt = 4 + 11;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The good file has 4 + 11 + 4 + 24 + 16 = 59 bytes, so a name size of 60 runs past its end. A
    // name size of 3 leaves just "Lab" without an ending zero, and a mode size of 23 disagrees
    // with the 24 bytes expected.
    const Case cases[] = {
        {"empty", {}},
        {"name size cut", std::vector<uint8_t>(good.begin(), good.begin() + 3)},
        {"huge name size", patched(0, 0xFFFFFFFF)},
        {"name size past the mode", patched(0, 60)},
        {"mode size past the end", patched(modeSizeAt, 0x7FFFFFF0)},
        {"margins cut", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"mode of another size", patched(modeSizeAt, 23)},
        {"name without its zeros", patched(0, 3)},
    };
    for (const Case& c : cases) EXPECT_FALSE(ph::DecodeDevFile(c.bytes)) << c.what;
    std::vector<uint8_t> longer = good;
    longer.push_back(0); // bytes after the margins are ignored
    EXPECT_TRUE(ph::DecodeDevFile(longer));
}

TEST_F(PhDevModesFixture, FilesLoadSaveAndKeepTheFileOfAKindWithoutSetup) {
    EXPECT_EQ(GetDevNames(PH_PRINTER_GRAPH), nullptr);
    EXPECT_EQ(GetDevMode(PH_PRINTER_REPORT), nullptr);
    WriteFile(PH_PRINTER_GRAPH, GoldenFile());
    std::vector<uint8_t> damaged = GoldenFile();
    // Cuts off the last two margins only. Names and mode are still whole, yet the file is refused
    // as a unit.
    damaged.resize(damaged.size() - 8);
    WriteFile(PH_PRINTER_REPORT, damaged);
    // Margins other than zero before the load show that a refused file also resets them.
    GetDevSetup(PH_PRINTER_REPORT).margins = {1, 2, 3, 4};

    InitDevModes();
    EXPECT_TRUE(SameSetup(GetDevSetup(PH_PRINTER_GRAPH), GoldenSetup()));
    EXPECT_EQ(GetDevNames(PH_PRINTER_REPORT), nullptr);
    EXPECT_EQ(GetDevSetup(PH_PRINTER_REPORT).margins, (PhMargins{0, 0, 0, 0}));
    EXPECT_EQ(GetDevPrinterText(PH_PRINTER_GRAPH), "Lab -> Room 2");
    EXPECT_EQ(GetDevPrinterText(PH_PRINTER_REPORT), "");

    GetDevSetup(PH_PRINTER_GRAPH).margins[3] = 25;
    // The report kind has no setup at this point, so saving passes over it and neither rewrites
    // nor deletes its file.
    SaveDevModes();
    EXPECT_EQ(fw::ReadWholeFile(GetDevModesPath(PH_PRINTER_REPORT)), damaged); // untouched
    ReleaseDevModes();
    EXPECT_EQ(GetDevNames(PH_PRINTER_GRAPH), nullptr);
    InitDevModes();
    EXPECT_EQ(GetDevSetup(PH_PRINTER_GRAPH).margins, (PhMargins{10, 15, 10, 25}));
    EXPECT_EQ(GetDevNames(PH_PRINTER_GRAPH)->device, "Lab");
}

TEST_F(PhDevModesFixture, MarginsInPixelsOfA600DpiPrinter) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(config_.File("m.pdf")));
    printer.setResolution(600);
    fw::PrinterDC dc(printer);
    GetDevSetup(PH_PRINTER_REPORT).margins = {10, 15, 10, 15};
    RECT r{};
    GetDevRect(&dc, PH_PRINTER_REPORT, &r);
    // Each field of the rectangle holds the width of a margin, not a coordinate: right is 236 like
    // left. 10 mm at 600 dpi is 10 / 25.4 * 600 = 236.2 pixels and 15 mm is 354.3; the tolerance
    // of 2 leaves room for rounding.
    EXPECT_NEAR(r.left, 236, 2);
    EXPECT_NEAR(r.top, 354, 2);
    EXPECT_NEAR(r.right, 236, 2);
    EXPECT_NEAR(r.bottom, 354, 2);
    // 4960 pixels across 210 mm: 10 * 4960 / 210 = 236.2, rounded to 236.
    EXPECT_EQ(ph::MarginToPixels(10, 4960, 210), 236);
    EXPECT_EQ(ph::MarginToPixels(10, 4960, 0), 0); // a device without a size: no margin
}

TEST_F(PhDevModesFixture, StoredModeGoesOntoAPrinterAndBack) {
    GetDevSetup(PH_PRINTER_GRAPH) = GoldenSetup();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    ApplyDevMode(PH_PRINTER_GRAPH, printer);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A5);
    EXPECT_EQ(printer.copyCount(), 3);
    EXPECT_TRUE(printer.collateCopies());
    EXPECT_EQ(printer.colorMode(), QPrinter::GrayScale);

    // Reads the printer back into the other kind, which had no mode, so the values below can only
    // have come from the printer. The device name is the one passed in.
    TakeDevMode(PH_PRINTER_REPORT, printer, "Lab");
    const PhDevMode* m = GetDevMode(PH_PRINTER_REPORT);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->orientation, 2);
    EXPECT_EQ(m->paperId, 8);
    // The paper size stays that of the upright sheet even for landscape; the turn is held in the
    // orientation alone.
    EXPECT_EQ(m->paperWidth, 1480);
    EXPECT_EQ(m->paperHeight, 2100);
    EXPECT_EQ(m->copies, 3);
    EXPECT_EQ(m->color, 1);
    EXPECT_EQ(GetDevNames(PH_PRINTER_REPORT)->device, "Lab");
}

TEST_F(PhDevModesFixture, SetupOfAGonePrinterDropsOnlyThatKind) {
    GetDevSetup(PH_PRINTER_GRAPH) = GoldenSetup();
    GetDevSetup(PH_PRINTER_GRAPH).names->device = "Printer that is gone";
    GetDevSetup(PH_PRINTER_REPORT) = GoldenSetup(); // a choice not saved yet
    SaveDevModes();
    ASSERT_TRUE(CFile::Exists(GetDevModesPath(PH_PRINTER_GRAPH)));

    fw::test::ScriptedDialogs dialogs;
    fw::PrintDialogAnswer answer;
    answer.result = IDOK;
    // The answer has to be queued before PhPrintSetup runs, since the dialog is answered from the
    // script.
    dialogs.AnswerPrint(answer);
    // A stored printer that no longer exists makes the call drop this kind's setup and delete its
    // file before the dialog is shown with another name. OK then fills the setup in memory; the
    // file is still absent afterwards, so writing it is left to SaveDevModes.
    EXPECT_EQ(PhPrintSetup(PH_PRINTER_GRAPH, nullptr), IDOK);
    ASSERT_EQ(dialogs.PrintRequests().size(), 1u);
    EXPECT_TRUE(dialogs.PrintRequests()[0].setupOnly);
    EXPECT_EQ(dialogs.PrintRequests()[0].printerName.Find("gone"), -1);
    EXPECT_FALSE(CFile::Exists(GetDevModesPath(PH_PRINTER_GRAPH)));
    ASSERT_NE(GetDevNames(PH_PRINTER_GRAPH), nullptr); // the dialog's choice
    EXPECT_TRUE(SameSetup(GetDevSetup(PH_PRINTER_REPORT), GoldenSetup()));
}

TEST_F(PhDevModesFixture, CancelledSetupKeepsTheKind) {
    PhPrinterSetup s = GoldenSetup();
    // An empty device name stands for the default printer and is not taken for a missing one, so
    // the stored mode reaches the dialog with its 3 copies.
    s.names->device.clear(); // the default printer
    s.names->location.clear();
    GetDevSetup(PH_PRINTER_REPORT) = s;
    fw::test::ScriptedDialogs dialogs;
    dialogs.CancelPrint();
    EXPECT_EQ(PhPrintSetup(PH_PRINTER_REPORT, nullptr), IDCANCEL);
    ASSERT_EQ(dialogs.PrintRequests().size(), 1u);
    EXPECT_EQ(dialogs.PrintRequests()[0].copies, 3);
    EXPECT_TRUE(SameSetup(GetDevSetup(PH_PRINTER_REPORT), s));
}
