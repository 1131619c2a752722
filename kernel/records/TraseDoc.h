#pragma once
// CTraseDoc: base of the plug-ins' settings documents. A device entry of an object file holds
// one: how the program reaches the recorder (its communication object, owned here) and what the
// recorder is to measure (the plug-in's part). It offers the settings dialog (CTraseDlg) and an
// optional installation dialog (CTrainDlg); the plug-ins add their settings, their cards and the
// recorder requests behind the virtual operations below.
//
// Archive (little-endian), after the base document's part (nothing):
//   object  the communication object with its class (a CHwInfo kind; its 1024-byte block)
//   80      device name, zero-terminated text
// A document without communication object stores a serial-port object with the registry
// defaults instead. Under the upgrade level only the old CHwInfo object is read: the way code of
// its HWUPGINFO picks the class of the new object, which takes the record over.

#include "framework/core/String.h"
#include "framework/core/WinTypes.h"
#include "kernel/records/KexalDoc.h"

#include <cstdint>

class CHwInfo;
class CTraseDlg;
class CTrainDlg;
struct EMEDOCTRAFS;

inline constexpr int TRASE_DEVNAME_SIZE = 80;

// Results of OnEditSettings beside IDOK (Save) and IDCANCEL: the user asked to receive data.
inline constexpr int TRASE_RESULT_RECEIVE_DATA = 20902;

namespace kex {
// The class name of the way that an old record's way code stands for: 1 the modem, 3 and 4 the
// memory card, any other the serial port.
const char* UpgradeWayClassName(int wayCode);
} // namespace kex

class CTraseDoc : public CKexalDoc {
    DECLARE_SERIAL(CTraseDoc)
public:
    CTraseDoc();
    // Deletes the communication object (the owner closed it before).
    ~CTraseDoc() override;

    void Serialize(CArchive& ar) override;
    // Kind 1 the node code, kind 3 the object name; 0 for other kinds.
    int OnDefaultName(CString& name, int kind) override;
    // The base document's names, the device name as record title and the registry name of the
    // document's device type (empty when that type is not registered).
    void OnAssignHeader(CPhPrintHeader* pHeader) override;

    // --- Operations of the plug-ins' settings documents, with the base behaviour ---
    // Runs the settings dialog: 1 Save, 2 Cancel, TRASE_RESULT_RECEIVE_DATA; 2 without dialog.
    virtual int OnEditSettings();
    // Runs the installation dialog: 1 Save; 2 when the type has none.
    virtual int OnEditInstall();
    // A new object of the communication object's class with a copy of its settings, owned by the
    // caller; null when the document has no communication object.
    virtual CHwInfo* OnGetNewHwInfo();
    // The plug-in stores the variant code (type word) and derives the button flags and
    // captions; nothing here.
    virtual void SetTradocViaType(WORD variant);
    virtual void OnSetTrafs(EMEDOCTRAFS* pTrafs); // nothing
    virtual CTraseDlg* CreateTraseDlg();          // a CTraseDlg on the standard template
    virtual CTrainDlg* CreateTrainDlg();          // null: no installation dialog
    virtual void OnStateDlg();                    // nothing
    virtual void OnExpandDlg();                   // nothing
    virtual void OnProfilDlg();                   // nothing
    // Entry fields: name (up to 63 characters), icon id, object number, connection text (up to
    // 31 characters); nothing here.
    virtual void OnSetHeader(char* pszName, int& nIcon, uint16_t& nObjNum, char* pszConnection);
    virtual void OnSetDbaseString(const char* pszText); // nothing
    // Requests to the connected, captured recorder; non-zero on success. 1 here.
    virtual int ReceiveSettings();
    virtual int SendSettings();
    virtual int ReceiveInstall();
    virtual int SendInstall();
    // Adjusts a communication object just chosen or made for this device; nothing here.
    virtual void SpecificHwiSetup();

    // The communication object's display name, or "NULL" when there is none.
    void GetCommName(CString& name) const;
    // The device name: at most 79 characters, the rest of the field zero.
    void SetDeviceName(const char* name);
    const char* GetDeviceName() const { return m_szDevName; }

    // Replaces the communication object (the old one is deleted; the document owns the new one).
    void SetHwInfo(CHwInfo* pInfo);
    CHwInfo* GetHwInfo() const { return m_pHwInfo; }

    CString m_strObjName;
    int m_bReception = 0;             // reading settings from a newly connected recorder
    CTraseDlg* m_pTraseDlg = nullptr; // while OnEditSettings runs
    CTrainDlg* m_pTrainDlg = nullptr; // while OnEditInstall runs
    CHwInfo* m_pHwInfo = nullptr;     // owned; may be null
    int32_t m_nDevType = -1;
    char m_szDevName[TRASE_DEVNAME_SIZE] = {};
    WORD m_wTracType = 0;
    WORD m_wTracFirmware = 0;
    UINT m_nStateCaption = 0;
    UINT m_nProfileCaption = 0;
    int32_t m_nPluginWord = 0;
    int m_bRemoteState = 0; // State enabled only for a remote device, template caption
    int m_bOwnState = 0;    // State with m_nStateCaption, OnExpandDlg without a connection
    int m_bProfile = 0;     // Profile with m_nProfileCaption, OnProfilDlg
};
