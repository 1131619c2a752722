// The KVT reception end to end: an object file with one KVT 331/N on the serial way to the
// recorder simulator, whose KVT recorder holds a month of one-minute rows. The record is
// received, stored, opened again and held against our own decoding of the recorder's rows,
// shown in its window (saved as a PNG under the build folder), continued after the recorder
// went on recording, cut into days; and faults on the line: repeats that hold, a link cut
// midway, a Cancel in the data window.

#include "framework/core/File.h"
#include "framework/core/ObArray.h"
#include "framework/gui/FrameWnd.h"
#include "framework/gui/MDIFrameWnd.h"
#include "framework/gui/StdIds.h"
#include "framework/gui/WinApp.h"
#include "framework/testsupport/TempDir.h"
#include "kernel/base/PhDlgModlMsg.h"
#include "kernel/base/PhProfile.h"
#include "kernel/comm/HwComInfo.h"
#include "kernel/model/PhPwoffEvent.h"
#include "kernel/model/PhValue.h"
#include "kernel/records/EmeItem.h"
#include "kernel/records/EmeModItem.h"
#include "kernel/records/KexalDocTemplate.h"
#include "kernel/records/PresFrame.h"
#include "kernel/records/TimeTradaView.h"
#include "kernel/records/TraseDoc.h"
#include "kernel/records/ZuviDoc.h"
#include "plugins/kvt/KvtTgraph.h"
#include "plugins/kvt/tests/KvtTestSupport.h"
#include "tools/objtest/ObjFileCheck.h"
#include "tools/recsim/KvtMonth.h"
#include "tools/recsim/RecorderSim.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using kvttest::At;
using kvttest::Bytes;

constexpr int64_t kMinute = 60000;
const int64_t kBegin = At(2025, 3, 1);

// Our decoding of a row of the month (3 U of 8 bits measured directly, 3 I of a 400/1 A
// transformer, 3 power factors, f at firmware 112, T of a KVT).
std::vector<float> Decode(const std::vector<uint8_t>& r) {
    const float none = PH_NOVALUE;
    std::vector<float> v;
    for (int i = 0; i < 3; ++i) v.push_back(r[i] == 0xFF ? none : r[i] == 0 ? 0.0f : r[i] + 50.0f);
    for (int i = 0; i < 3; ++i) {
        const auto raw = static_cast<uint16_t>(r[3 + 2 * i] << 8 | r[4 + 2 * i]);
        v.push_back(raw == 0x7FFF
                        ? none
                        : static_cast<float>(static_cast<int16_t>(raw) * 400 * 5 / 16000.0));
    }
    for (int i = 0; i < 3; ++i) {
        const auto c = static_cast<int8_t>(r[9 + i]);
        const double f = c * 0.01;
        v.push_back(c > 100 || c < -100 ? none
                    : c == -100         ? 0.0f
                                        : static_cast<float>(f >= 0 ? 1 - f : -1 - f));
    }
    const int b = r[12] > 178 ? 178 + (r[12] - 178) * 5 : r[12];
    v.push_back(r[12] == 0xFF ? none : static_cast<float>(b * 0.1 + 37.2));
    v.push_back(r[13] == 0x7F ? none : static_cast<float>(static_cast<int8_t>(r[13])));
    return v;
}

bool Same(float got, float want) {
    if (want == PH_NOVALUE) return got == PH_NOVALUE;
    return std::fabs(got - want) <= 1e-4f * std::max(1.0f, std::fabs(want));
}

class KvtLine : public kvttest::KvtLibrary {
protected:
    void SetUp() override {
        KvtLibrary::SetUp();
        // The record's window is shown and closed: that ends no later test's event loop.
        quitOnClose_ = QGuiApplication::quitOnLastWindowClosed();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        app_ = std::make_unique<CWinApp>("KvtLineTest");
        app_->AddDocTemplate(new CKexalDocTemplate(IDR_KVT_RECORD, RUNTIME_CLASS(CKvtDoc),
                                                   RUNTIME_CLASS(CPresFrame),
                                                   RUNTIME_CLASS(CTimeTradaView), DEVTYPE_KVT));
        main_ = new CMDIFrameWnd;
        ASSERT_TRUE(main_->LoadFrame(0));
        app_->m_pMainWnd = main_;
        sim_.SetIdentification(hwtest::IdentificationAnswer(DEVTYPE_KVT, recsim::kKvtMonthSerial,
                                                            recsim::kKvtMonthType,
                                                            recsim::kKvtMonthFirmware));
        sim_.SetModel(model_);
        sim_.Start();
        PhWriteProfileString("Communication\\Ports", "COM1", sim_.SlavePath().c_str());
        // The receive dialog confirms what the notebook says.
        kvt::SetRecvDialogRunner([this](KvtRecvFields&) {
            ++dialogs_;
            return true;
        });
        SetPhClock([] { return At(2025, 3, 31, 12); });
    }
    void TearDown() override {
        sim_.Stop();
        docs_.clear();
        app_->CloseAllDocuments(TRUE);
        // Not as the main window: its end would end every later event loop of the program.
        app_->m_pMainWnd = nullptr;
        main_->DestroyWindow();
        fw::FlushDestroyedWindows();
        app_.reset();
        QCoreApplication::processEvents();
        QGuiApplication::setQuitOnLastWindowClosed(quitOnClose_);
        KvtLibrary::TearDown();
    }

    std::string Node(const char* name) const { return dir_.File(name); }
    std::string Path(const char* name = "OBJ1") const { return Node(name) + ".kme"; }
    Bytes FileBytes(const char* name = "OBJ1") const {
        return fw::ReadWholeFile(Path(name).c_str());
    }

    // A new object file with the reception mode for the KVT type and the device on COM1.
    void MakeObject(WORD modes, WORD hour, const char* name = "OBJ1") {
        {
            CZuviDoc creator;
            creator.m_bAutoDelete = FALSE;
            creator.m_strNodePath = Node(name).c_str();
            ASSERT_EQ(creator.CreateNewFile(nullptr, 0), 1);
        }
        // The first place of the reception-mode table (offset 236), one place in use (head 18).
        Bytes bytes = FileBytes(name);
        const uint16_t place[4] = {static_cast<uint16_t>(DEVTYPE_KVT), modes, 0, hour};
        for (int i = 0; i < 4; ++i) {
            bytes[236 + 2 * i] = static_cast<uint8_t>(place[i]);
            bytes[237 + 2 * i] = static_cast<uint8_t>(place[i] >> 8);
        }
        bytes[18] = 1;
        bytes[19] = 0;
        CFile out(Path(name).c_str(), CFile::modeCreate | CFile::modeWrite);
        out.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        out.Close();

        CZuviDoc& doc = Open(name);
        auto* settings = new CTraseDoc;
        settings->SetDeviceName("KVT");
        auto* com = new CHwComInfo;
        com->m_nPort = 0;
        com->m_nBaudRate = 115200;
        com->m_nRepeat = 3;
        settings->SetHwInfo(com);
        auto* device = new CEmeItem;
        device->m_wFlags = EMEF_DEVICE;
        device->m_nDevType = DEVTYPE_KVT;
        device->m_wSubKind = recsim::kKvtMonthType;
        device->SetName("Dev");
        device->m_dwIcon = IDI_KVT_DEVICE;
        device->CreateWorkName();
        device->m_pDoc = settings;
        ASSERT_EQ(doc.SaveNewTracData(device), 1);
        doc.DeleteSlaveDoc(device);
    }
    CZuviDoc& Open(const char* name = "OBJ1") {
        docs_.push_back(std::make_unique<CZuviDoc>());
        docs_.back()->m_bAutoDelete = FALSE;
        EXPECT_TRUE(docs_.back()->OnOpenDocument(Path(name).c_str()));
        return *docs_.back();
    }
    int Receive(const char* name = "OBJ1") {
        CZuviDoc& doc = Open(name);
        CEmeItem* device = nullptr;
        for (int i = 0; i < doc.GetEmeCount(); ++i)
            if (doc.GetEme(i)->IsDevice() && !doc.GetEme(i)->IsGroup()) device = doc.GetEme(i);
        EXPECT_NE(device, nullptr);
        if (!device || doc.OpenTracSettings(device) != 1) return -1;
        return doc.ReceiveFromTracer(device, 0, 1);
    }
    // The stored KVT records of the object, loaded (owned by the returned object document).
    std::vector<CKvtDoc*> Records(CZuviDoc& doc) {
        std::vector<CKvtDoc*> out;
        for (int i = 0; i < doc.GetEmeCount(); ++i) {
            CEmeItem* e = doc.GetEme(i);
            if (e->IsDevice() || e->IsGroup() || e->IsHeading() || e->m_nDevType != DEVTYPE_KVT)
                continue;
            if (!e->m_pDoc && doc.OpenTracData(i, 0) != 1) {
                ADD_FAILURE() << "record " << e->GetName() << " cannot be loaded";
                continue;
            }
            out.push_back(dynamic_cast<CKvtDoc*>(e->m_pDoc));
        }
        return out;
    }
    // Every sample but the closing one at its minute holds our decoding of that minute's row;
    // the rows so covered, each once.
    static void ExpectRows(const CKvtDoc& record, std::vector<int>& seen) {
        const CPhTimeGraph& g = *record.m_pTimeGraph;
        ASSERT_EQ(g.GetValueCount(), 11);
        ASSERT_EQ(g.m_nStep, kMinute);
        for (DWORD p = 0; p + 1 < g.m_dwCount; ++p) {
            const int64_t minute = (g.GetPosTime(p) - kBegin) / kMinute;
            ASSERT_GE(minute, 0);
            ASSERT_LT(static_cast<size_t>(minute), seen.size());
            ++seen[static_cast<size_t>(minute)];
            const std::vector<float> want =
                Decode(recsim::KvtMonthRow(static_cast<uint64_t>(minute)));
            for (int v = 0; v < 11; ++v) {
                const float got = g.GetValue(v)->m_pValues[p];
                if (!Same(got, want[static_cast<size_t>(v)])) {
                    ADD_FAILURE() << "value " << v << " of minute " << minute << " is " << got
                                  << ", not " << want[static_cast<size_t>(v)];
                    return;
                }
            }
        }
        for (int v = 0; v < 11; ++v) {
            const CPhValue& value = *g.GetValue(v);
            EXPECT_EQ(value.m_pValues[g.m_dwCount - 1], value.m_pValues[g.m_dwCount - 2]);
        }
    }
    void ExpectLayoutHolds(const char* name = "OBJ1") {
        const objcheck::Layout layout = objcheck::CheckObjectFile(Path(name));
        EXPECT_TRUE(layout.problems.empty()) << objcheck::Problems(layout);
    }
    size_t RowRequests() const {
        size_t n = 0;
        for (const recsim::Request& r : sim_.Requests()) n += r.command == 22 ? 1 : 0;
        return n;
    }

    fw::test::TempDir dir_;
    std::unique_ptr<CWinApp> app_;
    CMDIFrameWnd* main_ = nullptr;
    std::shared_ptr<recsim::KvtModel> model_ = recsim::MakeKvtMonth();
    recsim::RecorderSim sim_;
    std::vector<std::unique_ptr<CZuviDoc>> docs_;
    fw::test::ScriptedMessages messages_;
    int dialogs_ = 0;
    bool quitOnClose_ = true;
};

// Processes events until `done` holds or five seconds have passed.
bool WaitFor(const std::function<bool()>& done) {
    QDeadlineTimer deadline(5000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

TEST_F(KvtLine, AMonthReceivedStoredShownAndContinued) {
    MakeObject(EMEMODITEM::MakeModes(1, EME_STORE_WHOLE), 0);
    ASSERT_EQ(Receive(), 1);
    EXPECT_EQ(messages_.Count(), 0u);
    EXPECT_EQ(dialogs_, 1);
    EXPECT_EQ(RowRequests(), 5401u); // 43,201 rows, 8 a request
    ExpectLayoutHolds();

    {
        CZuviDoc& doc = Open();
        const std::vector<CKvtDoc*> records = Records(doc);
        ASSERT_EQ(records.size(), 1u);
        CKvtDoc& r = *records[0];
        EXPECT_EQ(std::string(r.m_strDocTitle), "Rozvodna Sever");
        EXPECT_EQ(r.m_info.serial, 4711);
        EXPECT_EQ(r.m_wTracType, 0x006F);
        EXPECT_EQ(r.m_wTracFirmware, 112);
        EXPECT_EQ(r.m_info.samples, 43200u);
        EXPECT_EQ(r.m_info.begin, kBegin);
        EXPECT_EQ(r.GetEndTime(0), At(2025, 3, 31));
        int comments = 0;
        for (int v = 0; v < r.m_pTimeGraph->GetValueCount(); ++v)
            comments += r.m_pTimeGraph->GetValue(v)->m_szComment[0] != 0;
        EXPECT_EQ(comments, 11);
        EXPECT_STREQ(r.m_pTimeGraph->GetValue(10)->m_szComment, "Komentar 11");
        ASSERT_NE(r.m_pEventList, nullptr);
        ASSERT_EQ(r.m_pEventList->GetSize(), 3);
        const auto* outage = static_cast<const CPhPwoffEvent*>(r.m_pEventList->GetAt(1));
        EXPECT_EQ(outage->m_time, At(2025, 3, 15, 2));
        EXPECT_EQ(outage->m_end, At(2025, 3, 15, 2, 5));
        std::vector<int> seen(43200 + 180, 0);
        ExpectRows(r, seen);
        EXPECT_EQ(std::count(seen.begin(), seen.begin() + 43200, 1), 43200);

        // Its window: the voltage curve over the month's axis.
        auto* shown = new CKvtDoc;
        ASSERT_EQ(shown->Create(records[0], 1), 1);
        shown->m_pTimeGraph->GetValue(0)->m_crColor = RGB(255, 0, 0);
        main_->MoveWindow(0, 0, 1280, 800);
        main_->ShowWindow(SW_SHOW);
        ASSERT_EQ(CKexalDoc::CreateDocFrame(CKexalDoc::GetDeviceTemplate(DEVTYPE_KVT), shown), 1);
        auto* view = dynamic_cast<CTimeTradaView*>(shown->GetDefView());
        ASSERT_NE(view, nullptr);
        view->GetParentFrame()->ShowWindow(SW_SHOWMAXIMIZED);
        ASSERT_TRUE(WaitFor([&] {
            QWidget* w = view->GetClientWidget();
            return w && w->isVisible() && w->width() > 600 && view->GetGraphRenderCount() > 0;
        }));
        const QImage image =
            view->GetClientWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QString dir = QStringLiteral(KEX_TEST_BINARY_DIR) + "/screenshots";
        QDir().mkpath(dir);
        EXPECT_TRUE(main_->m_hWnd->grab().save(dir + "/kvt_month.png", "PNG"));
        const RECT plot = view->GetLayout().plot;
        int red = 0, columns = 0;
        for (int x = plot.left; x < plot.right; ++x) {
            bool any = false;
            for (int y = plot.top; y < plot.bottom; ++y) {
                const bool isRed = (image.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
                red += isRed;
                any = any || isRed;
            }
            columns += any;
        }
        EXPECT_GT(red, 200);
        EXPECT_GT(columns, (plot.right - plot.left) / 2); // across the whole month
        EXPECT_EQ(shown->m_pTimeGraph->m_dwFirst, 0u);
        EXPECT_EQ(shown->m_pTimeGraph->m_dwLast, 43200u);
        app_->CloseAllDocuments(TRUE);
        fw::FlushDestroyedWindows();
    }

    // Three hours later: only what follows the stored end is read and appended.
    model_->Record(180);
    sim_.ClearLog();
    docs_.clear();
    ASSERT_EQ(Receive(), 1);
    EXPECT_EQ(messages_.Count(), 0u);
    EXPECT_EQ(dialogs_, 1); // a continuation asks nothing
    EXPECT_LE(RowRequests(), 181u / 8 + 2);
    ExpectLayoutHolds();
    CZuviDoc& doc = Open();
    const std::vector<CKvtDoc*> records = Records(doc);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->m_info.samples, 43380u);
    EXPECT_EQ(records[0]->GetEndTime(0), At(2025, 3, 31, 3));
    std::vector<int> seen(43200 + 180, 0);
    ExpectRows(*records[0], seen);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 43380);
}

TEST_F(KvtLine, StoredByDaysFromMidnight) {
    MakeObject(EMEMODITEM::MakeModes(0, EME_STORE_DAYS), 0);
    ASSERT_EQ(Receive(), 1);
    EXPECT_EQ(messages_.Count(), 0u);
    ExpectLayoutHolds();
    CZuviDoc& doc = Open();
    const std::vector<CKvtDoc*> records = Records(doc);
    ASSERT_EQ(records.size(), 30u);
    std::vector<int> seen(43200, 0);
    for (size_t d = 0; d < records.size(); ++d) {
        EXPECT_EQ(records[d]->m_info.begin, At(2025, 3, 1 + static_cast<int>(d))) << d;
        EXPECT_EQ(records[d]->m_info.samples, 1440u) << d;
        ExpectRows(*records[d], seen);
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 43200);
}

// A day of the recorder for the faults (a shorter ring read).
class KvtLineFaults : public KvtLine {
protected:
    void SetUp() override {
        model_ = recsim::MakeKvtMonth(1440);
        KvtLine::SetUp();
        MakeObject(EMEMODITEM::MakeModes(1, EME_STORE_WHOLE), 0);
        start_ = FileBytes();
    }
    // Runs `arm` from a watcher once the simulator has taken `requests` requests.
    void ArmAfter(size_t requests, std::function<void()> arm) {
        watcher_ = std::thread([this, requests, arm = std::move(arm)] {
            while (!stop_ && sim_.RequestCount() < requests)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            if (!stop_) arm();
        });
    }
    void TearDown() override {
        stop_ = true;
        if (watcher_.joinable()) watcher_.join();
        KvtLine::TearDown();
    }
    Bytes start_;
    std::thread watcher_;
    std::atomic<bool> stop_{false};
};

TEST_F(KvtLineFaults, WrongSumsAndTwoSilentRequestsStillGiveTheWholeRecord) {
    ArmAfter(40, [this] {
        sim_.CorruptSums(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        while (sim_.RequestCount() < 80)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        sim_.StaySilent(2);
    });
    ASSERT_EQ(Receive(), 1);
    EXPECT_EQ(messages_.Count(), 0u);
    CZuviDoc& doc = Open();
    const std::vector<CKvtDoc*> records = Records(doc);
    ASSERT_EQ(records.size(), 1u);
    std::vector<int> seen(1440, 0);
    ExpectRows(*records[0], seen);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 1440);
    ExpectLayoutHolds();
}

TEST_F(KvtLineFaults, ALinkCutMidwayLeavesTheFileAsItWas) {
    ArmAfter(60, [this] { sim_.StopAfter(0); });
    // The read that goes unanswered, the release after it and the release on closing.
    for (int i = 0; i < 3; ++i) messages_.Answer(IDOK);
    EXPECT_EQ(Receive(), 0);
    docs_.clear();
    EXPECT_EQ(FileBytes(), start_);
    sim_.GoOn();
}

TEST_F(KvtLineFaults, CancelInTheDataWindowEndsWithinOneRequest) {
    // While the rows are read, the data window's Cancel once 30 row requests went.
    size_t atCancel = 0;
    QTimer cancel;
    cancel.setInterval(0);
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        auto* window = dynamic_cast<CPhDlgModlMsg*>(PhGetModlMsg());
        if (!window || RowRequests() < 30) return;
        atCancel = RowRequests();
        window->SetCancelled();
        cancel.stop();
    });
    cancel.start();
    messages_.Answer(IDOK); // the release after the cancel goes unanswered or not: at most one
    const int result = Receive();
    EXPECT_EQ(result, 0);
    EXPECT_GE(atCancel, 30u);
    EXPECT_LE(RowRequests(), atCancel + 1);
    docs_.clear();
    EXPECT_EQ(FileBytes(), start_);
    messages_.Clear();
}

} // namespace
