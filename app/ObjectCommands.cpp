// The object commands: open, the PC-card manager and the automatic upgrade of old-format
// objects that the network register lists.

#include "app/Kexal32App.h"
#include "app/RegisterObjects.h"
#include "framework/core/MessageService.h"
#include "framework/core/Path.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/base/PhMessages.h"
#include "kernel/base/PhModlMsg.h"
#include "kernel/base/PhProfile.h"
#include "kernel/records/CardManagerDlg.h"
#include "kernel/records/KexalDocTemplate.h"
#include "kernel/records/KorvuFilesel.h"
#include "kernel/records/NnPol.h"
#include "kernel/records/ObjectFile.h"
#include "kernel/records/ZuviDoc.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// The records of a register table, each its own size; none when the table cannot be read.
std::vector<std::vector<uint8_t>> ReadTable(const CString& folder, const char* name, size_t size) {
    // The file is opened through ResolveFileCase, so a table whose name is written in another case
    // can still be found where the file system tells cases apart. An empty result makes the
    // caller's loop run zero times.
    std::vector<std::vector<uint8_t>> records;
    std::ifstream in(fw::ToFsPath(fw::ResolveFileCase(folder + "\\" + name)), std::ios::binary);
    if (!in) return records;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    // Only whole records are taken, and a shorter tail is dropped: with records of 164 bytes, a
    // file of 400 bytes gives two and leaves the last 72 unread.
    for (size_t at = 0; at + size <= bytes.size(); at += size)
        records.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                             bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
    return records;
}

} // namespace

// The new document belongs to this function until CreateDocFrame, so the failing exit after its
// creation deletes it. The path is set before OnNewDocument, because that is where the dialog
// takes its proposal from.
void CKexal32App::OnNewObject() {
    CKexalDocTemplate* tmpl = GetTemplateViaType(KEXAL_DOCTYPE_OBJECT);
    auto* doc = tmpl ? dynamic_cast<CZuviDoc*>(tmpl->CreateNewDocument()) : nullptr;
    if (!doc) return;
    // The dialog proposes the file part and keeps the folder.
    doc->m_strNodePath = PhGetProfilePath(PH_PATH_DEFAULT_DATA) + "\\NOVY";
    if (!doc->OnNewDocument()) {
        delete doc;
        return;
    }
    // The recent-file list keeps the path as it was made.
    doc->SetPathName(kex::ObjectFilePath(doc->m_strNodePath), TRUE);
    CKexalDoc::CreateDocFrame(tmpl, doc);
}

// The document is made first and deleted again on each way out that does not reach CreateDocFrame:
// the dialog is cancelled, the object is already open, or the file does not load. `path` goes in
// as the data folder and comes back as the chosen file.
void CKexal32App::OnOpenObject() {
    CKexalDocTemplate* tmpl = GetTemplateViaType(KEXAL_DOCTYPE_OBJECT);
    auto* doc = tmpl ? dynamic_cast<CZuviDoc*>(tmpl->CreateNewDocument()) : nullptr;
    if (!doc) return;
    CString path = PhGetProfilePath(PH_PATH_DEFAULT_DATA);
    if (!AskFileName(path, IDS_PH_FILTER_OBJECTS, 1, 0)) {
        delete doc;
        return;
    }
    // An object that is already open is brought forward instead of being loaded twice. The lookup
    // runs before the new document is given this path, so it can't find the new document itself.
    if (CKexalDoc* open = tmpl->GetDocViaPath(path)) {
        delete doc;
        open->ActivateDefView();
        return;
    }
    if (!doc->OnOpenDocument(path)) {
        delete doc;
        return;
    }
    // The recent-file list keeps the path as it was opened.
    doc->SetPathName(path, TRUE);
    CKexalDoc::CreateDocFrame(tmpl, doc);
}

void CKexal32App::OnCardManager() {
    ProcessCardManager();
}

// Each register record passes the same steps: build its name, find the old object, check that no
// new one exists, convert. A record that fails a step is skipped and the loop goes on, so one bad
// entry does not hold up the rest.
void CKexal32App::OnAutoUpgrade() {
    CKexalDocTemplate* tmpl = GetTemplateViaType(KEXAL_DOCTYPE_OBJECT);
    const CString registerFolder = PhGetProfilePath(PH_PATH_NETWORK_REGISTER);
    const CString data = PhGetProfilePath(PH_PATH_DEFAULT_DATA);
    // `stations` picks the decoder and `size` cuts the records, so the two must agree in each row:
    // the decoders take spans of a fixed length, built on the bytes ReadTable cut.
    struct Table {
        const char* name;
        size_t size;
        bool stations;
        PhPathKind oldFolder;
    };
    // Each table on its own: a missing one leaves the other to be done.
    constexpr Table kTables[] = {
        {"DTS.DAT", reg::kDtsPolSize, true, PH_PATH_OLD_DTS},
        {"NN.DAT", reg::kNnPolSize, false, PH_PATH_OLD_NN},
    };
    for (const Table& table : kTables) {
        const CString oldFolder = PhGetProfilePath(table.oldFolder);
        for (const std::vector<uint8_t>& bytes :
             ReadTable(registerFolder, table.name, table.size)) {
            kexal::RegisterRecord record =
                table.stations ? kexal::StationRecord(std::span<const uint8_t, reg::kDtsPolSize>(
                                     bytes.data(), reg::kDtsPolSize))
                               : kexal::NetworkRecord(std::span<const uint8_t, reg::kNnPolSize>(
                                     bytes.data(), reg::kNnPolSize));
            const std::optional<CString> name =
                kexal::RegisterObjectName(record.token, record.code);
            // There is no name when the token is empty or holds a path separator.
            if (!name) continue;
            EMEDOCTRAFS trafs;
            // A network record passes no list at all, so the conversion gets a null pointer for it
            // below.
            if (record.station) trafs = kexal::StationTrafos(record.dts);
            // The name is shown before the search, so the status text also runs through records
            // that are then skipped.
            if (CPhModlMsg* sink = PhGetModlMsg()) sink->Snif(*name);
            CString oldBase;
            if (!kexal::FindOldObject(oldBase, record.token, oldFolder)) continue;
            const CString newBase = data + "\\" + *name;
            // An object that already exists under the new name is left untouched. This lets the
            // command run again after a partial run, and makes a second record with the same token
            // and code do nothing.
            if (IsFileExist(kex::ObjectFilePath(newBase))) continue;
            auto* doc = tmpl ? dynamic_cast<CZuviDoc*>(tmpl->CreateNewDocument()) : nullptr;
            if (!doc) continue;
            // A result of 0 or -1 does not end the loop; the next record is tried.
            kexal::ConvertOldObject(*doc, oldBase, newBase, record,
                                    record.station ? &trafs : nullptr);
            // The document only serves the conversion and gets no frame, so it is deleted whatever
            // the result.
            delete doc;
        }
    }
}

// The chosen register entry leads to one of three sources: the object already in the data folder,
// an old one converted on the spot, or a new empty one. The last two write the file first, and
// then all three load it through the same OnOpenDocument call.
void CKexal32App::OnOpenViaKorvu() {
    const CString data = PhGetProfilePath(PH_PATH_DEFAULT_DATA);
    DTSPOL chosen;
    CString fileName;
    CString objectNumber;
    const int kind = GetObjectViaKorvu(PhGetProfilePath(PH_PATH_NETWORK_REGISTER), data, &chosen,
                                       &fileName, &objectNumber);
    if (kind == 0) return;
    // The list's choice of a station, not the record's code, makes a station.
    kexal::RegisterRecord record = kexal::RecordOfChoice(chosen, kind == 1);
    const std::optional<CString> name = kexal::RegisterObjectName(record.token, record.code);
    if (!name) return;
    const CString base = data + "\\" + *name;
    CKexalDocTemplate* tmpl = GetTemplateViaType(KEXAL_DOCTYPE_OBJECT);
    auto* doc = tmpl ? dynamic_cast<CZuviDoc*>(tmpl->CreateNewDocument()) : nullptr;
    if (!doc) return;
    // An open object is found before the disk is looked at, so no question about converting or
    // creating comes up for it.
    if (CKexalDoc* open = tmpl->GetDocViaPath(base + ".kme")) {
        delete doc;
        open->ActivateDefView();
        return;
    }
    if (!IsFileExist(kex::ObjectFilePath(base))) {
        EMEDOCTRAFS trafs;
        // For a station without transformers StationTrafos also writes a default one into
        // record.dts, so NewDocumentViaKorvu gets it too.
        if (record.station) trafs = kexal::StationTrafos(record.dts);
        const CString oldFolder =
            PhGetProfilePath(record.station ? PH_PATH_OLD_DTS : PH_PATH_OLD_NN);
        CString oldBase;
        // The question is asked only when an old object was found. Answering no does not end the
        // command: it goes on to the offer of an empty object.
        if (kexal::FindOldObject(oldBase, record.token, oldFolder) &&
            PropsMsg(IDS_ZUVI_OLD_FOUND, MB_YESNO | MB_ICONQUESTION) == IDYES) {
            const int converted = kexal::ConvertOldObject(*doc, oldBase, base, record,
                                                          record.station ? &trafs : nullptr);
            if (converted <= 0) {
                delete doc;
                // A conversion the user declined says nothing more.
                if (converted == 0) PropsMsg(IDS_ZUVI_UPGRADE_FAILED, MB_OKCANCEL);
                return;
            }
        } else {
            if (PropsMsg(IDS_ZUVI_CREATE_EMPTY, MB_YESNO | MB_ICONQUESTION) != IDYES) {
                delete doc;
                return;
            }
            // The base path, without extension, must be set before the call, which is not given it
            // as an argument.
            doc->m_strNodePath = base;
            if (!doc->NewDocumentViaKorvu(record.dts)) {
                delete doc;
                return;
            }
        }
    }
    const CString path = kex::ObjectFilePath(base);
    if (!doc->OnOpenDocument(path)) {
        delete doc;
        return;
    }
    doc->SetPathName(path, TRUE);
    CKexalDoc::CreateDocFrame(tmpl, doc);
}
