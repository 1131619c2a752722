#pragma once
// The pages of the communication parameter sheet, one per way: serial port, modem, CAN bus,
// memory card and handheld. Each page shows and takes the settings of its way object, which the
// sheet owns. A page whose way object could not be made is never shown. Leaving a page takes
// its values over (out-of-range values keep the user on it) and makes its way the selected one;
// on OK a page that was shown writes its way's registry settings when the sheet asks for it.

#include "framework/core/Resources.h"
#include "framework/gui/PropertyPage.h"

class CHwiParamsDlg;
class CHwInfo;
class CComboBox;

namespace hw {

// Page templates and their controls.
inline constexpr UINT kComPageId = 20120;
inline constexpr UINT kCardPageId = 20121;
inline constexpr UINT kCanPageId = 20122;
inline constexpr UINT kPalmPageId = 20131;

inline constexpr int kIdcComPort = 21047;
inline constexpr int kIdcComNode = 21048;
inline constexpr int kIdcComRate = 21049;
inline constexpr int kIdcComRepeat = 21050;
inline constexpr int kIdcCardFile = 21051;
inline constexpr int kIdcCardPhysical = 21052;
inline constexpr int kIdcCanButton = 21084;
inline constexpr int kIdcCanNode = 21085;
inline constexpr int kIdcCanRate = 21086;
inline constexpr int kIdcCanRepeat = 21087;
inline constexpr int kIdcPalmFolder = 21014;
inline constexpr int kIdcModemLine = 21157; // port list on the AT-command template
inline constexpr int kIdcModemNode = 21158;
inline constexpr int kIdcModemRate = 21159;
inline constexpr int kIdcModemRepeat = 21160;
inline constexpr int kIdcModemInit = 21161;
inline constexpr int kIdcModemPhone = 21162;
inline constexpr int kIdcModemBlocks = 21168;

// Ranges the pages accept.
inline constexpr int kMinNode = 0;
inline constexpr int kMaxNode = 255;
inline constexpr int kMinBaudRate = 1024;
inline constexpr int kMaxBaudRate = 19200;
inline constexpr int kMinRepeat = 1;
inline constexpr int kMaxRepeat = 16;
// Longest path the memory-card and handheld pages take: the stored block holds it with room.
inline constexpr int kMaxPathChars = 259;
// Longest telephone number and initialisation text: the stored block holds both with room.
inline constexpr int kMaxModemChars = 255;

// The page templates, the modem page's in both forms.
void AddHwParamsTemplates(fw::ResourceModule& module);

} // namespace hw

class CHwParamsPage : public CPropertyPage {
public:
    CHwParamsPage(UINT nIDTemplate, int nWay, CHwiParamsDlg& sheet);

    // The page's way object (owned by the sheet), or null.
    CHwInfo* GetWayObject() const;
    int GetWay() const { return m_nWay; }
    // The page was shown in this run of the sheet.
    BOOL WasShown() const { return m_bShown; }

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void OnOK() override;

protected:
    CComboBox* List(int nID) const;

    CHwiParamsDlg& m_sheet;
    int m_nWay;
    BOOL m_bShown = FALSE;
};

// Serial port: the free ports, node number, baud rate, repeat count.
class CHwComPage final : public CHwParamsPage {
public:
    explicit CHwComPage(CHwiParamsDlg& sheet);
    // Lists the free ports "COM<n>" (item data n - 1) and selects the way's port, or the first.
    void FillPorts();
    // The port of the selected item; the way's own port when nothing is selected.
    int GetPorts() const;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// Modem, on the template start-up chose: the AT-command template (the free ports, the
// initialisation text) or the telephony template (the data-modem lines by name, the block
// transfer); both with node number, baud rate, repeat count and telephone number. Without a
// modem object the page is never shown.
class CHwModemPage final : public CHwParamsPage {
public:
    explicit CHwModemPage(CHwiParamsDlg& sheet);
    // AT template: lists the free ports and selects the given one, or the first.
    void FillPorts(int nPort);
    int GetPorts() const;
    // Telephony template: lists the lines that carry data modems and selects the one of that
    // name (letter case aside), or the first; empty where there is no telephony.
    void FillModems(const CString& name);
    // The selected line's name; the way's own when none is selected.
    CString GetModems() const;
    BOOL IsAtTemplate() const;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// CAN bus: node number, rate list (left empty), repeat count. Never shown while no CAN hardware
// is present, which is always.
class CHwCanPage final : public CHwParamsPage {
public:
    explicit CHwCanPage(CHwiParamsDlg& sheet);
    void FillBrates();
    // The rate of the selected item; the way's own rate when nothing is selected.
    int GetBrates() const;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// Memory card: the mailbox file and whether it is on a physical card.
class CHwCardPage final : public CHwParamsPage {
public:
    explicit CHwCardPage(CHwiParamsDlg& sheet);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// Handheld: its backup folder.
class CHwPalmPage final : public CHwParamsPage {
public:
    explicit CHwPalmPage(CHwiParamsDlg& sheet);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
