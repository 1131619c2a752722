#pragma once
// CKvtRecvDlg: the receive dialog of a KVT record (dialog 10018, "Příjem z přístroje"): the
// object code of the recorder's notebook, the measurement name, the current transformer's
// primary with its secondary (1 A or 5 A), the voltage transformer's primary (shown, not
// edited) and the transformer's nominal power. "Přijmi" takes the fields over when they read;
// "Storno" cancels the reception.

#include "framework/gui/Dialog.h"
#include "plugins/kvt/KvtDoc.h"

namespace fw {
class ResourceModule;
}

inline constexpr unsigned IDD_KVT_RECEIVE = 10018;
inline constexpr int IDC_KVT_RECV_NAME = 10125;
inline constexpr int IDC_KVT_RECV_OBJECT = 10127;
inline constexpr int IDC_KVT_RECV_VT = 10144;
inline constexpr int IDC_KVT_RECV_CT = 10230;
inline constexpr int IDC_KVT_RECV_POWER = 10233;
inline constexpr int IDC_KVT_RECV_SECONDARY = 10366;

inline constexpr uint32_t KVT_CT_FIVE_AMPS = 0x80000000u;

namespace kvt {

// The dialog's texts as OK reads them into the fields: the CT primary (its first 8 characters)
// a number 1 to 2147483647, bit 31 set for a 5 A secondary; the nominal power 0 to 32767 (kW);
// the VT primary a number 0 to 4294967295; the name at most 31 characters. 0 when all read,
// else the message of the first that does not (the fields then keep what was read before it).
unsigned ReadRecvFields(const CString& name, const CString& ct, bool fiveAmps, const CString& vt,
                        const CString& power, KvtRecvFields& fields);

} // namespace kvt

class CKvtRecvDlg : public CDialog {
public:
    explicit CKvtRecvDlg(const KvtRecvFields& fields, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    KvtRecvFields m_fields;

protected:
    void OnSecondary();
    bool m_bFiveAmps = false;

    DECLARE_MESSAGE_MAP()
};

void AddKvtRecvTemplate(fw::ResourceModule& module);
