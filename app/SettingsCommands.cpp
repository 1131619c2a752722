// The settings menu's commands and the About dialog.

#include "app/AboutDlg.h"
#include "app/Kexal32App.h"
#include "app/ProgramIds.h"
#include "app/SetdevSheet.h"
#include "framework/core/Path.h"
#include "kernel/base/PhProfile.h"
#include "kernel/comm/HwiParamsDlg.h"
#include "kernel/dialogs/PhSetenvSheet.h"
#include "kernel/records/DeviceType.h"
#include "kernel/records/NetRegister.h"
#include "kernel/records/ReceptionModesDlg.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr UINT IDS_GENERAL_COMMUNICATION = 22240; // "General communication setup"
constexpr const char* kCommunication = "Communication";
constexpr const char* kSelectedWay = "Selected way";
constexpr int kLastWay = 4; // serial port, modem, CAN, memory card, handheld

} // namespace

void CKexal32App::OnStandardRanges() {
    CSetdevSheet sheet(IDS_KEXAL_RANGES_CAPTION, nullptr, 0);
    if (sheet.DoModal() != IDOK) return;
    // Every type saves, also those without a page.
    for (int i = 0; i < GetDeviceTypeCount(); ++i)
        if (CDeviceType* type = GetDeviceTypeViaIndex(i)) type->SaveDevice();
}

void CKexal32App::OnEnvironment() {
    SetEnvrt(0, m_pMainWnd);
}

void CKexal32App::OnReceptionProperties() {
    CSetDevModeDlg dialog(m_pMainWnd);
    dialog.InitDevsViaIni();
    if (dialog.DoModal() == IDOK) dialog.SaveDevsToIni();
}

void CKexal32App::OnImportNetwork() {
    const CString folder = PhGetProfilePath(PH_PATH_NETWORK_REGISTER);
    // The object list's remembered choice belongs to the tables being replaced.
    const CString preset = fw::ResolveFileCase(folder + "\\PRESET.DAT");
    std::remove(fw::ToFsPath(preset).c_str());
    ImportNetworkRegister(folder);
}

void CKexal32App::OnCommunication() {
    const int stored = static_cast<int>(GetProfileInt(kCommunication, kSelectedWay, 0));
    CHwiParamsDlg sheet(nullptr, IDS_GENERAL_COMMUNICATION, nullptr,
                        std::clamp(stored, 0, kLastWay));
    sheet.m_bSaveToRegs = 1;
    sheet.DoModal();
    // Whichever button closed it.
    WriteProfileInt(kCommunication, kSelectedWay, sheet.m_nSelectedWay);
}

void CKexal32App::OnAppAbout() {
    CAboutDlg dialog;
    dialog.DoModal();
}
