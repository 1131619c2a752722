#pragma once
// CSetDevModeDlg: "Data reception properties setup" (template 20171), the reception modes of every
// registered device type, either the registry defaults or an object file's table. The list shows
// the types' registry names (sorted; each line's data is its item index), the radio groups and
// the day-begin field show the current item.

#include "framework/core/Resources.h"
#include "framework/gui/Dialog.h"
#include "kernel/records/ReceptionModes.h"

inline constexpr UINT IDD_SETDEVMODE = 20171;
inline constexpr int IDC_DEVMODE_ALLDATA = 21175;
inline constexpr int IDC_DEVMODE_NEWONLY = 21176;
inline constexpr int IDC_DEVMODE_WHOLE = 21177; // 21177 to 21182: store modes 0 to 5
inline constexpr int IDC_DEVMODE_YEARS = 21182;
inline constexpr int IDC_DEVMODE_DAYBEGIN = 21183;
inline constexpr int IDC_DEVMODE_OBJECT = 21184;
inline constexpr int IDC_DEVMODE_TYPES = 21185;

// Registers template 20171 in a module.
void AddSetDevModeTemplate(fw::ResourceModule& module);

class CSetDevModeDlg : public CDialog {
public:
    explicit CSetDevModeDlg(CWnd* pParentWnd = nullptr);

    int InitDevsViaIni() { return m_table.InitDevsViaIni(); }
    int SaveDevsToIni() const { return m_table.SaveDevsToIni(); }
    // The object file at its table; `usedPlaces` from its head. Keeps the object text.
    int LoadDevsViaFile(CFile& file, WORD usedPlaces, const CString& objectText);
    int SaveDevsViaFile(CFile& file, WORD& usedPlaces) const {
        return m_table.SaveDevsViaFile(file, usedPlaces);
    }

    // Shows item `index` and makes it the current one.
    void LoadDev(int index);
    // Takes the controls into item `index`; false (with the warning beep) when the day-begin
    // hour is not a number below 24, the item then unchanged.
    bool SaveDev(int index);

    BOOL OnInitDialog() override;
    // "Execute": takes the current item back and ends with IDOK.
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CDevModeTable& Table() { return m_table; }
    int GetCurrentItem() const { return m_nCurItem; }

private:
    CDevModeTable m_table;
    int m_nCurItem = -1;
    CString m_strObject;
};

// The object's reception properties on its open object file (the object document's
// SetDevRecType): the dialog on the file's table with the object text; on "Execute" the table
// and the head's count of places in use are written. 1 when the dialog ended with "Execute".
int EditObjectReceptionModes(CFile& file, const CString& objectText);
