// The object file targets, with the recorder type for tests (tools/objtest) and its templates:
// a ".kme" file opened by the object document as the program opens one (head, entry list,
// groups), then each of its first entries opened, record or settings, as the object view opens
// them; entries pasted from the clipboard into an object of ours; and a rollback file found
// beside an object of ours when it is opened.
#include "fuzz/FuzzTarget.h"

#include "framework/core/Exceptions.h"
#include "framework/core/File.h"
#include "framework/gui/MDIFrameWnd.h"
#include "framework/gui/WinApp.h"
#include "framework/testsupport/MemorySettings.h"
#include "kernel/records/DeviceType.h"
#include "kernel/records/EmeDocHdr.h"
#include "kernel/records/EmeItem.h"
#include "kernel/records/ObjectFile.h"
#include "kernel/records/ObjectRollback.h"
#include "kernel/records/ZuviClip.h"
#include "kernel/records/ZuviDoc.h"
#include "tools/objtest/ObjFileCheck.h"
#include "tools/objtest/TestDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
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

[[noreturn]] void Fault(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "%s %s\n", what, detail.c_str());
    __builtin_trap();
}

// Our object of two records and a device, written once.
const Bytes& OurObject() {
    static const Bytes bytes = ObjectFileSeeds().back();
    return bytes;
}

// Opens each entry from `first` on, as the object view does, and closes it again.
void OpenEntries(CZuviDoc& doc, int first) {
    for (int i = first; i < std::min(doc.GetEmeCount(), first + 6); ++i) {
        CEmeItem* item = doc.GetEme(i);
        if (item->IsDevice()) {
            if (doc.OpenTracSettings(item)) doc.DeleteSlaveDoc(item);
        } else if (doc.OpenTracData(i, 0)) {
            doc.DeleteSlaveDoc(item);
        }
    }
}

// --- The clipboard

// The input is what the clipboard holds in the entries' format; it is pasted below the records'
// group of our object. A paste that is done leaves a file whose layout holds, and the pasted
// entries open; the object opens again afterwards whatever the paste did.
void RunClipboard(std::span<const uint8_t> in) {
    CWinApp& app = ObjectApp();
    const std::string path = WriteFuzzFile("paste.kme", OurObject());
    {
        CZuviDoc doc;
        doc.m_bAutoDelete = FALSE;
        if (!doc.OnOpenDocument(path.c_str())) Fault("our object does not open");
        int records = 0;
        for (int i = 0; i < doc.GetEmeCount(); ++i) {
            if (doc.GetEme(i)->m_wFlags == EMEF_RECORDS_GROUP) records = i;
        }
        const int before = doc.GetEmeCount();
        if (doc.AppendFromMem(in, records)) {
            const objcheck::Layout layout = objcheck::CheckObjectFile(path);
            if (!layout.problems.empty())
                Fault("a paste broke the object:", objcheck::Problems(layout));
            OpenEntries(doc, records + 1);
        }
        if (doc.GetEmeCount() < before) Fault("a paste lost entries");
        app.CloseAllDocuments(TRUE);
    }
    {
        CZuviDoc again;
        again.m_bAutoDelete = FALSE;
        if (!again.OnOpenDocument(path.c_str())) Fault("the object does not open after a paste");
        app.CloseAllDocuments(TRUE);
    }
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

// What copying entries of our object puts on the clipboard: a record, and all its entries.
std::vector<Bytes> ClipboardSeeds() {
    CWinApp& app = ObjectApp();
    const std::string path = WriteFuzzFile("copy.kme", OurObject());
    std::vector<Bytes> out;
    {
        CZuviDoc doc;
        doc.m_bAutoDelete = FALSE;
        if (doc.OnOpenDocument(path.c_str())) {
            for (const bool all : {false, true}) {
                bool chosen = false;
                for (int i = 0; i < doc.GetEmeCount(); ++i) {
                    CEmeItem* item = doc.GetEme(i);
                    const bool take = item->m_dwSize > 0 && (all || !chosen);
                    if (take) {
                        item->m_wFlags |= EMEF_SELECTED;
                        chosen = true;
                    } else {
                        item->m_wFlags &= static_cast<WORD>(~EMEF_SELECTED);
                    }
                }
                if (std::optional<Bytes> bytes = doc.SelectedToMem()) out.push_back(*bytes);
            }
        }
        app.CloseAllDocuments(TRUE);
    }
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return out;
}

// --- The rollback file

// The input is a rollback file found beside our object when it is opened. One that is complete
// and saved our object at a length of at most 1 MiB (as our writer saves it before an operation
// on an object of that size) is made to name our object (its identity and object record), so
// that opening it puts its ranges back; either way the object opens or is refused, and its
// entries open.
void RunRollback(std::span<const uint8_t> in) {
    CWinApp& app = ObjectApp();
    const std::string path = WriteFuzzFile("4712.kme", OurObject());
    const CString node = path.substr(0, path.size() - 4).c_str();
    Bytes journal(in.begin(), in.end());
    kex::RollbackImage image;
    if (kex::DecodeRollback(in, image) && image.length <= (1u << 20)) {
        CFile file;
        if (!file.Open(path.c_str(), CFile::modeRead | CFile::typeBinary)) Fault("no object");
        image.identity = file.GetIdentity();
        file.Close();
        std::memcpy(image.objectRecord, OurObject().data() + EMEDOC_OBJREC_OFFSET, EMEOBJREC_SIZE);
        journal = kex::EncodeRollback(image);
    }
    const std::string rollback = static_cast<const char*>(kex::ObjectRollbackPath(node));
    WriteFuzzFile(std::filesystem::path(rollback).filename().c_str(), journal);
    {
        CZuviDoc doc;
        doc.m_bAutoDelete = FALSE;
        if (doc.OnOpenDocument(path.c_str())) OpenEntries(doc, 0);
        app.CloseAllDocuments(TRUE);
    }
    std::error_code ec;
    std::filesystem::remove(path, ec);
    std::filesystem::remove(rollback, ec);
    std::filesystem::remove(static_cast<const char*>(kex::ObjectCopyPath(node)), ec);
}

// Rollback files as an operation on our object leaves them: of the head alone, and of the head
// and the entry list with the file's length before an append.
std::vector<Bytes> RollbackSeeds() {
    const Bytes& object = OurObject();
    const EMEDOCHDR head =
        DecodeEmeDocHdr(std::span<const uint8_t, EMEDOCHDR_SIZE>(object.data(), EMEDOCHDR_SIZE));
    std::vector<Bytes> out;
    for (const bool list : {false, true}) {
        kex::RollbackImage image;
        image.length = object.size();
        std::memcpy(image.objectRecord, object.data() + EMEDOC_OBJREC_OFFSET, EMEOBJREC_SIZE);
        image.ranges.push_back({0, Bytes(object.begin(), object.begin() + EMEDOCHDR_SIZE)});
        if (list && head.archiveOffset < object.size()) {
            image.ranges.push_back(
                {head.archiveOffset, Bytes(object.begin() + head.archiveOffset, object.end())});
        }
        out.push_back(kex::EncodeRollback(image));
    }
    return out;
}

} // namespace

std::vector<Target> ObjectFileTargets() {
    return {{"objectfile", RunObjectFile, ObjectFileSeeds},
            {"clipboard", RunClipboard, ClipboardSeeds},
            {"rollback", RunRollback, RollbackSeeds}};
}

} // namespace kexfuzz
