// The command-line modes "on", "odd" and "odn": the settings dialog of one device of an object
// file, found by its name or through the network register.

#include "app/CommandLineModes.h"

#include "app/Kexal32App.h"
#include "app/ProgramIds.h"
#include "app/RegisterObjects.h"
#include "framework/core/MessageService.h"
#include "kernel/base/PhHelpers.h"
#include "kernel/base/PhMessages.h"
#include "kernel/base/PhProfile.h"
#include "kernel/records/EmeItem.h"
#include "kernel/records/KexalDoc.h"
#include "kernel/records/NetRegister.h"
#include "kernel/records/ObjectFile.h"
#include "kernel/records/TraseDoc.h"
#include "kernel/records/ZuviDoc.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace kexal {

CString DeviceSettingsPath(const char* name) {
    const CString given = name ? name : "";
    CString path = kex::CutNodeExtension(given);
    if (given.Find('\\') < 0 && given.Find('/') < 0)
        path = PhGetProfilePath(PH_PATH_DEFAULT_DATA) + "\\" + path;
    return path + ".kme";
}

CEmeItem* UsableEntry(const CZuviDoc& doc, int index) {
    CEmeItem* first = nullptr;
    int number = 0;
    for (int i = 0; i < doc.GetEmeCount(); ++i) {
        CEmeItem* item = doc.GetEme(i);
        if (!item || !(item->m_wFlags & EMEF_DEVICE) || (item->m_wFlags & EMEF_HEADING)) continue;
        if (number++ == index) return item;
        if (!first) first = item;
    }
    return first;
}

int DeviceIndexOf(const char* text) {
    return text ? std::atoi(text) : 0;
}

} // namespace kexal

namespace {

// A network's record in the layout of a station's: their first 164 bytes are laid out alike.
DTSPOL AsStationLayout(const NNPOL& network) {
    std::array<uint8_t, reg::kDtsPolSize> bytes{};
    reg::EncodeNnPol(network, std::span<uint8_t, reg::kNnPolSize>(bytes.data(), reg::kNnPolSize));
    return reg::DecodeDtsPol(bytes);
}

} // namespace

int CKexal32App::OpenDeviceSettings(const char* name, int index) {
    auto object = std::make_unique<CZuviDoc>();
    object->m_bAutoDelete = FALSE;
    // The open step says why it fails.
    if (!object->OnOpenDocument(kexal::DeviceSettingsPath(name))) return 0;
    CEmeItem* entry = kexal::UsableEntry(*object, index);
    if (!entry) {
        PropsMsg(IDS_KEXAL_NO_DEVICE, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    if (!object->OpenTracSettings(entry)) return 0;
    const int result = object->EditTracSettings(entry);
    if (result == IDOK) {
        object->SaveTracSettings(entry);
        object->DeleteSlaveDoc(entry);
    } else if (result == TRASE_RESULT_RECEIVE_DATA) {
        // The recorded data, as the object window receives it; the settings document goes with
        // the reception. The object stays until the windows the reception opened are gone.
        object->ReceiveFromTracer(entry, 0, 0);
        object->DeleteSlaveDoc(entry);
        m_pModeObject = std::move(object);
    } else {
        object->DeleteSlaveDoc(entry);
    }
    return 1;
}

int CKexal32App::OpenViaObjectNumber(const char* number, int index, int networks) {
    const char* text = number ? number : "";
    long id = 0;
    const char* end = text + std::strlen(text);
    const auto parsed = std::from_chars(text, end, id);
    if (parsed.ec != std::errc() || parsed.ptr != end || parsed.ptr == text) return 0;

    DTSPOL station;
    NNPOL network;
    const int found = GetGlobalIdViaKorvu(id, &station, &network,
                                          PhGetProfilePath(PH_PATH_NETWORK_REGISTER), networks);
    if (found == 0) return 0;
    const DTSPOL record = found == 1 ? station : AsStationLayout(network);
    const std::optional<CString> name = kexal::RegisterObjectName(record.szObjNumber, record.wType);
    if (!name) return 0;
    const CString base = PhGetProfilePath(PH_PATH_DEFAULT_DATA) + "\\" + *name;
    if (!IsFileExist(kex::ObjectFilePath(base))) {
        CZuviDoc maker;
        maker.m_bAutoDelete = FALSE;
        maker.m_strNodePath = base;
        // A failure is told; the open step then fails too.
        maker.NewDocumentViaKorvu(record);
    }
    return OpenDeviceSettings(*name, index);
}
