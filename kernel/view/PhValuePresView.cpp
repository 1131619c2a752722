/*
 * Adds a runtime class and an empty message map to the base view.
 */
#include "kernel/view/PhValuePresView.h"

IMPLEMENT_DYNCREATE(CPhValuePresView, CPhPresView)

BEGIN_MESSAGE_MAP(CPhValuePresView, CPhPresView)
END_MESSAGE_MAP()
