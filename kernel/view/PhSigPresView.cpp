/*
 * A presentation view that reports plot submenu 4 and handles no messages.
 */
#include "kernel/view/PhSigPresView.h"

IMPLEMENT_DYNCREATE(CPhSigPresView, CPhPresView)

int CPhSigPresView::GetGraphSubMenuNo() {
    return 4;
}

BEGIN_MESSAGE_MAP(CPhSigPresView, CPhPresView)
END_MESSAGE_MAP()
