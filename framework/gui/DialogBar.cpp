#include "framework/gui/DialogBar.h"

#include "framework/gui/Dialog.h"
#include "framework/gui/FrameWnd.h"

#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>

IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

// The bar's client area, built from the template as a child dialog; what its controls tell goes
// on to the bar's owner, and its size to the bar's OnSize.
class CDialogBar::Form final : public CDialog {
public:
    Form(CDialogBar& bar, UINT nIDTemplate) : CDialog(nIDTemplate), bar_(bar) {}
    BOOL Build(QWidget* parent) { return BuildDialog(parent, true); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND || message == WM_NOTIFY) {
            CWnd* owner = bar_.GetOwner();
            return owner ? owner->SendMessage(message, wParam, lParam) : 0;
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }
    void OnSize(UINT nType, int cx, int cy) override {
        CDialog::OnSize(nType, cx, cy);
        bar_.OnSize(nType, cx, cy);
    }

private:
    CDialogBar& bar_;
};

CDialogBar::CDialogBar() = default;

CDialogBar::~CDialogBar() {
    // The controls go before the bar's window.
    if (m_form && m_form->GetSafeHwnd()) m_form->DestroyWindow();
    m_form.reset();
}

BOOL CDialogBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID) {
    auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd);
    QMainWindow* main = frame ? frame->MainWindow() : nullptr;
    if (!main || m_hWnd) return FALSE;
    auto* dock = new QDockWidget(main);
    dock->setObjectName(QStringLiteral("dialogbar%1").arg(nID));
    dock->setTitleBarWidget(new QWidget(dock)); // no title: the bar is the frame's own
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    AttachOwned(dock);
    m_form = std::make_unique<Form>(*this, nIDTemplate);
    if (!m_form->Build(dock)) {
        m_form.reset();
        DestroyWindow();
        return FALSE;
    }
    QWidget* client = m_form->GetSafeHwnd();
    // Both given: a template laid out by the bar itself has no size hint to fall back on.
    client->setMinimumSize(60, 60);
    client->resize(kDefaultWidth, client->height());
    dock->setWidget(client);
    const Qt::DockWidgetArea area = (nStyle & CBRS_ALIGN_BOTTOM)  ? Qt::BottomDockWidgetArea
                                    : (nStyle & CBRS_ALIGN_LEFT)  ? Qt::LeftDockWidgetArea
                                    : (nStyle & CBRS_ALIGN_RIGHT) ? Qt::RightDockWidgetArea
                                                                  : Qt::TopDockWidgetArea;
    main->addDockWidget(area, dock);
    if (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea)
        main->resizeDocks({dock}, {kDefaultWidth}, Qt::Horizontal);
    m_dwStyle = nStyle;
    m_dwBarStyle = nStyle & 0xFFFF;
    SetDlgCtrlID(static_cast<int>(nID));
    SetOwner(pParentWnd);
    frame->AddControlBar(this);
    m_form->SendMessage(WM_INITDIALOG, 0, 0);
    dock->show();
    return TRUE;
}

CWnd* CDialogBar::GetDlgItem(int nID) const {
    return m_form ? m_form->GetDlgItem(nID) : nullptr;
}

void CDialogBar::GetClientRect(RECT* lpRect) const {
    if (m_form && m_form->GetSafeHwnd())
        m_form->GetClientRect(lpRect);
    else if (lpRect)
        *lpRect = RECT{0, 0, 0, 0};
}

bool CDialogBar::HandleWidgetEvent(QEvent* event) {
    // The client area tells the size the controls have (the dock's own frame aside).
    if (event->type() == QEvent::Resize) return false;
    return CControlBar::HandleWidgetEvent(event);
}
