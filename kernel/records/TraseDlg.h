#pragma once
// CTraseDlg: the settings dialog of a recorder, a card dialog with the device's cards and the
// standard buttons Save, Cancel, Send, Receive, Receive data, Communication, State, Print and
// Profile. The plug-ins' settings dialogs derive from it: they give the cards (InitChildDlgs),
// show and take the document's values (InitLoad and the cards' notifications) and handle the
// commands of their own controls (OnThisCommand).

#include "framework/core/Resources.h"
#include "kernel/records/CardDlg.h"

#include <span>

class CTraseDoc;

namespace fw {
class ResourceModule;
} // namespace fw

// The standard template "Device setup" and its controls.
inline constexpr UINT IDD_TRASE_DLG = 20170;
inline constexpr int IDC_TRASE_PAGE_AREA = 21015;
inline constexpr int ID_TRASE_SEND = 20900;
inline constexpr int ID_TRASE_RECEIVE = 20901;
inline constexpr int ID_TRASE_RECEIVE_DATA = 20902;
inline constexpr int ID_TRASE_COMMUNICATION = 20903;
inline constexpr int ID_TRASE_STATE = 20904;
inline constexpr int ID_TRASE_PRINT = 20905;
inline constexpr int ID_TRASE_PROFILE = 20906;

// Messages of the settings and installation dialogs (caption|text).
inline constexpr unsigned IDS_TRASE_SEND_ASK = 22253;
inline constexpr unsigned IDS_TRASE_WRONG_DEVICE = 22227;
inline constexpr unsigned IDS_TRASE_LOCAL_COM_ONLY = 22217;
inline constexpr unsigned IDS_TRASE_INSTALL_ASK = 22231;

// Print kind of the settings report's header.
inline constexpr int TRASE_REPORT_HEADER = 5;

// The messages above, texts in UTF-8.
std::span<const fw::StringResource> TraseDlgStrings();
// The template "Device setup".
void AddTraseDlgTemplate(fw::ResourceModule& module);

class CTraseDlg : public CCardDlg {
public:
    explicit CTraseDlg(UINT nIDTemplate = IDD_TRASE_DLG, CWnd* pParentWnd = nullptr);
    // Clears the document's link to this dialog.
    ~CTraseDlg() override;

    // Binds the dialog to the document and prepares the cards; before DoModal.
    void InitThisChild(CTraseDoc* pDoc);
    CTraseDoc* GetTraseDoc() const { return m_pDoc; }

    // Fills the card list with the device's cards; gives the tabs per row. None here, 1.
    virtual int InitChildDlgs(CardList& cards);
    // Before the cards are made; nothing here (a subclass may set m_bHideRecData).
    virtual void InitGlobal();
    // Shows the document's values in the controls; nothing here.
    virtual void InitLoad();
    // A command that the standard buttons do not take: the control id in the low 16 bits of
    // wParam, the notification code in the high 16. Non-zero when handled; 0 here.
    virtual BOOL OnThisCommand(WPARAM wParam, LPARAM lParam);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The buttons.
    void OnSave();
    void OnReceiveData();
    void OnSend();
    void OnReceive();
    void OnCommunication();
    void OnState();
    void OnPrint();
    void OnProfile();

protected:
    // State and Profile as the document's flags say.
    void SetupStateProfile();
    // The button's work; an exception that reaches here is shown and the dialog stays.
    void RunButton(void (CTraseDlg::*button)());

    CTraseDoc* m_pDoc = nullptr;
    int m_bHideRecData = 0;
};
