// The object file target: a ".kme" file opened by the object document as the program opens one
// (head, entry list, groups), then each of its first entries opened, record or settings, as the
// object view opens them, with the recorder type for tests (tools/objtest) and its templates.
#include "fuzz/FuzzTarget.h"

#include "framework/core/Exceptions.h"
#include "framework/core/File.h"
#include "framework/gui/MDIFrameWnd.h"
#include "framework/gui/WinApp.h"
#include "framework/testsupport/MemorySettings.h"
#include "kernel/records/DeviceType.h"
#include "kernel/records/EmeItem.h"
#include "kernel/records/ZuviDoc.h"
#include "tools/objtest/TestDevice.h"

#include <algorithm>
#include <filesystem>
#include <memory>

namespace kexfuzz {

namespace {

// The application the object document needs, with the test type's templates and a main frame;
// made at the first input and kept.
CWinApp& ObjectApp() {
    static CWinApp* app = [] {
        fw::RegisterClasses({RUNTIME_CLASS(CEmeItem), RUNTIME_CLASS(CZuviDoc)});
        testdev::RegisterClasses();
        new CTestDeviceType; // registers itself as a device type for the process
        auto* made = new CWinApp("KexFuzz");
        testdev::AddTemplates(*made);
        auto* main = new CMDIFrameWnd;
        if (!main->LoadFrame(9100)) std::abort();
        made->m_pMainWnd = main;
        return made;
    }();
    return *app;
}

void RunObjectFile(std::span<const uint8_t> in) {
    CWinApp& app = ObjectApp();
    const std::string path = WriteFuzzFile("4711.kme", in);
    {
        CZuviDoc doc;
        doc.m_bAutoDelete = FALSE;
        if (doc.OnOpenDocument(path.c_str())) {
            EMEDOCTRAFS trafs{};
            doc.GetTrafs(&trafs);
            for (int i = 0; i < std::min(doc.GetEmeCount(), 6); ++i) {
                // Opened and closed again, as a record window or the settings dialog does.
                CEmeItem* item = doc.GetEme(i);
                if (doc.OpenTracData(i, 0)) doc.DeleteSlaveDoc(item);
                if (doc.OpenTracSettings(item)) doc.DeleteSlaveDoc(item);
            }
        }
        app.CloseAllDocuments(TRUE);
    }
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

// Object files as the object document writes them: records and a device of the test type.
std::vector<Bytes> ObjectFileSeeds() {
    ObjectApp();
    const std::string node = FuzzFolder() + "/seed";
    std::vector<Bytes> out;
    for (int records = 0; records < 3; ++records) {
        std::filesystem::remove(node + ".kme");
        {
            CZuviDoc doc;
            doc.m_bAutoDelete = FALSE;
            doc.m_strNodePath = node.c_str();
            if (!doc.CreateNewFile(nullptr, 0)) continue;
            for (int r = 0; r < records; ++r) {
                const char* names[] = {"A", "B"};
                CEmeItem* item = testdev::NewRecord(names[r], 1000 * (r + 1), 24, r + 1);
                if (doc.SaveNewTracData(item)) {
                    doc.DeleteSlaveDoc(item);
                } else {
                    delete item->m_pDoc;
                    delete item;
                }
            }
            if (records == 2) {
                CEmeItem* device = testdev::NewDevice("Device", "settings text");
                if (doc.SaveNewTracData(device)) {
                    doc.DeleteSlaveDoc(device);
                } else {
                    delete device->m_pDoc;
                    delete device;
                }
            }
            ObjectApp().CloseAllDocuments(TRUE);
        }
        out.push_back(fw::ReadWholeFile((node + ".kme").c_str()));
    }
    return out;
}

} // namespace

std::vector<Target> ObjectFileTargets() {
    return {{"objectfile", RunObjectFile, ObjectFileSeeds}};
}

} // namespace kexfuzz
