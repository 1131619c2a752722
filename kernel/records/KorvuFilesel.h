#pragma once
// CKorvuFilesel: "Object list", the tree of the network register's headquarters, units,
// villages, stations and networks (KorvuTree.h), each station and network marked when the data
// folder holds its object file. Select takes the chosen station or network; the open branches
// and the choice are kept in "PRESET.DAT" for the next time.

#include "framework/core/ObArray.h"
#include "framework/core/Resources.h"
#include "framework/core/String.h"
#include "framework/gui/Dialog.h"
#include "framework/gui/ImageList.h"
#include "framework/gui/TreeCtrl.h"
#include "kernel/records/DtsPol.h"

inline constexpr UINT IDD_KORVU_FILESEL = 20140;
inline constexpr int IDC_KORVU_TREE = 21042;

// The template 20140 in a module.
void AddKorvuFileselTemplate(fw::ResourceModule& module);

class CKorvuFilesel : public CDialog {
public:
    CKorvuFilesel(const char* registerFolder, const char* dataFolder, CWnd* pParentWnd = nullptr);

    // The node list of "PRESET.DAT", else the one built from the tables.
    void LoadPreset();
    // "PRESET.DAT" written from the node list with its states; false when it could not be.
    bool SavePreset();
    // The tree from the node list.
    void CreateTree();

    // After Select: the chosen record (a network's fills its start), its object file's name
    // without extension and its object number text.
    DTSPOL m_record;
    CString m_strFileName;
    CString m_strObjNum;
    const CObArray& Nodes() const { return *m_pNodes; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnSelchanged(NMHDR* pNMHDR, LRESULT* pResult);
    void OnItemExpanded(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    CTreeCtrl* Tree() const;
    // The image of a node: its kind, for a station or network with an object file kind + 2.
    int ImageOf(const class CKorpolItem& node) const;
    void RefreshVillage(int index);

    CString m_strRegister;
    CString m_strData;
    fw::OwnedObArray m_pNodes;
    CImageList m_images;
};

// The register folder's dialog: 1 when a station was chosen (its record's object type is 75),
// 2 for a network, 0 when cancelled. On 1 or 2 the record (328 bytes' worth), the object file's
// name without extension and the object number text go to the caller. The open branches and the
// choice are stored in every case.
int GetObjectViaKorvu(const char* registerFolder, const char* dataFolder, DTSPOL* pRecord,
                      CString* pFileName, CString* pObjNum);
