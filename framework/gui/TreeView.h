#pragma once
// CTreeView: a view that is a tree control filling the view. The tree's notifications reach the
// view (WM_NOTIFY from the control AFX_IDW_TREEVIEW), so that a view's message map takes them
// with ON_NOTIFY(code, AFX_IDW_TREEVIEW, handler); commands go on to the document as in every
// view. A click or the focus in the tree makes the view its frame's active view.

#include "framework/gui/TreeCtrl.h"
#include "framework/gui/View.h"

#include <memory>

// The control id of the tree inside a tree view.
inline constexpr UINT AFX_IDW_TREEVIEW = 0xE8FF;

class CTreeView : public CView {
    DECLARE_DYNAMIC(CTreeView)
public:
    CTreeView();
    ~CTreeView() override;

    // The tree; valid once the view's window exists.
    CTreeCtrl& GetTreeCtrl() const;

    // The tree paints itself.
    void OnDraw(CDC* pDC) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;

protected:
    QWidget* CreateWidget(QWidget* parent, DWORD dwStyle) override;

    DECLARE_MESSAGE_MAP()

private:
    class Tree;
    std::unique_ptr<Tree> m_tree;
};
