#pragma once
// CCardManager: "PC-card manager" (template 20127). Lists the devices that have records in the
// memory-card mailbox (type, object number, function, data size, commands, executed ones) and
// erases one device's data or the whole card. It works on a memory-card way of its own, set up
// from the registry. The lines are computed by the free functions below.
//
// The list 21185 is a report-view list: the six column titles of string 22244, one line per
// device with the 16 x 16 device icon of its type.

#include "framework/core/Resources.h"
#include "framework/gui/Dialog.h"
#include "framework/gui/ImageList.h"
#include "kernel/comm/HwCardInfo.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

inline constexpr UINT IDD_CARDMANAGER = 20127;
inline constexpr int IDC_CARDMAN_SIZE = 21102;
inline constexpr int IDC_CARDMAN_FREE = 21103;
inline constexpr int IDC_CARDMAN_ERASEDEV = 21104;
inline constexpr int IDC_CARDMAN_ERASECARD = 21105;
inline constexpr int IDC_CARDMAN_LIST = 21185;

inline constexpr unsigned IDS_CARDMAN_NODATA = 22224;
inline constexpr unsigned IDS_CARDMAN_ERASECARD = 22232;
inline constexpr unsigned IDS_CARDMAN_ERASEDEV = 22233;
inline constexpr unsigned IDS_CARDMAN_COLUMNS = 22244;

inline constexpr int kCardManColumns = 6;
inline constexpr std::array<int, kCardManColumns> kCardManColumnWidths = {90, 55, 55, 70, 60, 110};

// One line of the device list: the device icon of its type and the six column texts.
struct CardDeviceLine {
    uint32_t icon = 0;
    std::array<CString, kCardManColumns> columns;
};

// A device whose type is not registered shows the default device icon and "Type <id>".
CardDeviceLine MakeCardDeviceLine(const TRACDEVINFO& device);
std::vector<CardDeviceLine> MakeCardDeviceLines(std::span<const TRACDEVINFO> devices);
// Whole kilobytes (bytes / 1024, rounded down; 0 for a negative count).
int64_t CardKilobytes(int64_t bytes);

// The dialog's strings, texts in UTF-8.
std::span<const fw::StringResource> CardManagerStrings();
// Registers template 20127 in a module.
void AddCardManagerTemplate(fw::ResourceModule& module);

class CCardManager : public CDialog {
public:
    explicit CCardManager(CWnd* pParentWnd = nullptr);

    int GetDeviceCount() const { return m_nDevices; }
    CHwCardInfo& Card() { return m_card; }

    // Fills the list anew from the device list.
    void FillList();
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void OnEraseDevice();
    void OnEraseCard();

    CHwCardInfo m_card;
    int m_nDevices = 0;
    const TRACDEVINFO* m_pInfo = nullptr; // owned by m_card
    CImageList m_smallImages;
    CImageList m_largeImages;
    std::vector<CString> m_titles;
};

// The PC-card manager command: the dialog when the card holds a device, else message 22224.
void ProcessCardManager();
