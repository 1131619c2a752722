#pragma once
// CZuviView: the object window's view, a tree of the object's entries in their list order and
// depth, each with its icon, its display text and a check box that shows whether it is
// selected. A click selects (with Ctrl its subtree, with Shift the range from the entry selected
// before), a click on a box selects or drops that one entry at once, a right click selects only
// the entry under the mouse and offers the context menu of its kind (menu 20001), a double click
// opens the first selected entry. The commands go to the object document.

#include "framework/gui/ImageList.h"
#include "framework/gui/TreeView.h"
#include "kernel/records/ZuviTreeCtrl.h"

#include <QIcon>

#include <map>
#include <memory>

class CEmeItem;
class CMenu;
class CZuviDoc;

class CZuviView : public CTreeView, public IZuviTreeCtrl {
    DECLARE_DYNCREATE(CZuviView)
public:
    CZuviView();
    ~CZuviView() override;

    CZuviDoc* GetZuviDoc() const;

    // Buttons, lines, lines at the root and check boxes, then the tree from the entries.
    void OnInitialUpdate() override;
    // The image list (one icon per entry, in list order) and the tree from the entry list.
    void SetEmesToTree();
    // Every entry's box from its selection flag: checked when selected.
    void SetTreeFromEmes();
    // The reverse: an entry whose box is empty is not selected, any other is.
    void GetEmesFromTree();
    // Shows submenu `nSubMenu` of the menu at the screen point; its commands go to the main
    // window.
    void FillTrackMenu(CMenu* pMenu, int nSubMenu, CPoint point);
    // Repaints; the tree is not built again.
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnDraw(CDC* pDC) override;
    void OnDestroy() override;

    // The submenu of menu 20001 for an entry: the devices' group 0, the other group 1, a device
    // 3, a record or a heading 2.
    static int SubMenuFor(const CEmeItem& entry);

    // The tree steps of the object document.
    fw::TreeItemHandle* InsertEmeItem(fw::TreeItemHandle* parent, const CEmeItem& entry) override;
    void DeleteEmeItem(fw::TreeItemHandle* item) override;

protected:
    void OnSelchanging(NMHDR* pNMHDR, LRESULT* pResult);
    void OnCheckChanged(NMHDR* pNMHDR, LRESULT* pResult);
    void OnRightClick(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDblClick(NMHDR* pNMHDR, LRESULT* pResult);

    DECLARE_MESSAGE_MAP()

private:
    // The image of an entry's icon (137 for a device and 138 for any other when it has none).
    int AddEntryIcon(const CEmeItem& entry);
    HTREEITEM MoveBranch(HTREEITEM from, HTREEITEM parent, HTREEITEM after);
    static UINT StateOf(const CEmeItem& entry);

    std::unique_ptr<CImageList> m_pImages;
    std::map<DWORD, QIcon> m_icons; // by id, made once: a list holds few different ones
};
