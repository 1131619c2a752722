#pragma once
// fw::RecordingDC: a device context for tests of paint routines without pixels. It keeps the
// state as every CDC does and logs each state change and drawing call as one line of text:
//   SelectObject(pen 1,1,0x0000FF)      style, width, colour
//   SelectObject(brush 2,0x000000,3)    style, colour, hatch
//   SelectObject(font -13,700,900,Arial) height, weight, escapement, face (UTF-8)
//   SetTextColor(0x000000)  SetBkMode(1)  MoveTo(1,2)  LineTo(3,4)  Rectangle(0,0,10,10)
//   Polyline(1,2 3,4)  FillRect(0,0,10,10 brush 0,0x00FF00,0)  TextOut(5,6,"text")
//   ExtTextOut(5,6,2,0,0,10,10,"text")  DrawText("text",0,0,10,10,0x25) …
// Colours are written as 0xBBGGRR. Queries (extents, metrics, capabilities) are not logged.
// Text is measured by a fixed rule: with cell = |lfHeight| of the selected font (16 when 0),
// every character is cell / 2 wide (at least 1) and cell high; the ascent is cell * 4 / 5.

#include "framework/core/DC.h"

#include <string>
#include <vector>

namespace fw {

class RecordingDC final : public CDC {
public:
    struct Device {
        int logPixels = 96;
        CSize size = CSize(800, 600); // pixels
        BOOL printing = FALSE;
        int numColors = -1;
    };
    RecordingDC();
    explicit RecordingDC(const Device& device);

    const std::vector<std::string>& Calls() const { return m_calls; }
    void ClearCalls() { m_calls.clear(); }

    CPen* SelectObject(CPen* pPen) override;
    CBrush* SelectObject(CBrush* pBrush) override;
    CFont* SelectObject(CFont* pFont) override;
    COLORREF SetTextColor(COLORREF crColor) override;
    COLORREF SetBkColor(COLORREF crColor) override;
    int SetBkMode(int nBkMode) override;
    UINT SetTextAlign(UINT nFlags) override;
    int SetROP2(int nDrawMode) override;
    int SetMapMode(int nMapMode) override;
    CPoint SetViewportOrg(int x, int y) override;
    CPoint SetWindowOrg(int x, int y) override;
    int IntersectClipRect(int x1, int y1, int x2, int y2) override;
    int SaveDC() override;
    BOOL RestoreDC(int nSavedDC) override;

    CPoint MoveTo(int x, int y) override;
    BOOL LineTo(int x, int y) override;
    BOOL Polyline(const POINT* lpPoints, int nCount) override;
    BOOL Polygon(const POINT* lpPoints, int nCount) override;
    BOOL Rectangle(int x1, int y1, int x2, int y2) override;
    BOOL Ellipse(int x1, int y1, int x2, int y2) override;
    void FillRect(LPCRECT lpRect, CBrush* pBrush) override;
    void FillSolidRect(LPCRECT lpRect, COLORREF clr) override;
    void FrameRect(LPCRECT lpRect, CBrush* pBrush) override;
    void Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight) override;
    void InvertRect(LPCRECT lpRect) override;
    BOOL TextOut(int x, int y, const char* lpszString, int nCount) override;
    BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const char* lpszString,
                    int nCount) override;
    int DrawText(const char* lpszString, int nCount, LPRECT lpRect, UINT nFormat) override;

    CSize GetTextExtent(const char* lpszString, int nCount) const override;
    BOOL GetTextMetrics(LPTEXTMETRIC lpMetrics) const override;
    int GetDeviceCaps(int nIndex) const override;

    using CDC::Draw3dRect;
    using CDC::DrawText;
    using CDC::Ellipse;
    using CDC::ExtTextOut;
    using CDC::FillSolidRect;
    using CDC::GetTextExtent;
    using CDC::IntersectClipRect;
    using CDC::LineTo;
    using CDC::MoveTo;
    using CDC::Rectangle;
    using CDC::SelectObject;
    using CDC::SetViewportOrg;
    using CDC::SetWindowOrg;
    using CDC::TextOut;

protected:
    CSize DeviceSize() const override { return m_device.size; }

private:
    void Log(std::string line) { m_calls.push_back(std::move(line)); }
    int Cell() const;

    Device m_device;
    std::vector<std::string> m_calls;
};

} // namespace fw
