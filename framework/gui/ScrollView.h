#pragma once
// CScrollView: a view over a larger logical area with scroll bars. The area and the line and page
// steps are set with SetScrollSizes; OnPrepareDC moves the origin by the scroll position, so OnDraw
// paints in area coordinates.

#include "framework/core/DC.h"
#include "framework/gui/View.h"

class CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)
public:
    CScrollView();

    // Area, page and line steps in pixels (MM_TEXT). Zero steps take a tenth and a line of the
    // area's size, as the class framework does.
    void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = CSize(0, 0),
                        const SIZE& sizeLine = CSize(0, 0));
    CPoint GetScrollPosition() const;
    void ScrollToPosition(POINT pt);
    CSize GetTotalSize() const { return m_totalLog; }
    void GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const;

    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;

protected:
    QWidget* CreateWidget(QWidget* parent, DWORD dwStyle) override;

private:
    void UpdateBars();
    void ScrollBy(int bar, UINT nSBCode, UINT nPos);

    int m_nMapMode = MM_TEXT;
    CSize m_totalLog;
    CSize m_pageDev;
    CSize m_lineDev;
};
