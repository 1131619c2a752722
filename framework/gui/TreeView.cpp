/*
 * Builds a view from a plain host widget and one tree control that fills it. CreateWidget makes
 * the host with an empty layout, and OnCreate then creates the tree and puts it into that layout.
 * Focus events of the tree come back to the view and make it active.
 */
#include "framework/gui/TreeView.h"

#include "framework/gui/FrameWnd.h"

#include <QEvent>
#include <QVBoxLayout>
#include <QWidget>

IMPLEMENT_DYNAMIC(CTreeView, CView)

BEGIN_MESSAGE_MAP(CTreeView, CView)
END_MESSAGE_MAP()

// The tree of the view: the focus in it makes the view active.
class CTreeView::Tree final : public CTreeCtrl {
public:
    explicit Tree(CTreeView& view) : view_(view) {}
    bool HandleWidgetEvent(QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            // A view outside a frame has nothing to activate, and one already active is left
            // alone.
            if (CFrameWnd* frame = view_.GetParentFrame())
                if (frame->GetActiveView() != &view_) frame->SetActiveView(&view_);
        }
        return CTreeCtrl::HandleWidgetEvent(event);
    }

private:
    CTreeView& view_;
};

CTreeView::CTreeView() : m_tree(std::make_unique<Tree>(*this)) {}

CTreeView::~CTreeView() {
    // The tree's widget goes with the view's; its object goes first.
    if (m_tree && m_tree->GetSafeHwnd()) m_tree->DestroyWindow();
}

CTreeCtrl& CTreeView::GetTreeCtrl() const {
    return *m_tree;
}

void CTreeView::OnDraw(CDC*) {}

QWidget* CTreeView::CreateWidget(QWidget* parent, DWORD) {
    auto* widget = new QWidget(parent);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return widget;
}

int CTreeView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CView::OnCreate(lpCreateStruct) != 0) return -1;
    if (!m_tree->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(), this, AFX_IDW_TREEVIEW))
        return -1;
    QWidget* tree = m_tree->GetSafeHwnd();
    m_hWnd->layout()->addWidget(tree);
    // Focus given to the host goes on to the tree, whose FocusIn then activates the view.
    m_hWnd->setFocusProxy(tree);
    return 0;
}
