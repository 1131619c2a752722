#pragma once
// A small stand-in for the presentation view: a top-level window that offers a presentation
// and a cursor to the phasor window, the numerical value window and the zoom bar.

#include "framework/gui/Wnd.h"
#include "kernel/view/FazorWnd.h"
#include "kernel/view/PhCursorView.h"
#include "kernel/model/PhPresentation.h"

namespace phtest {

class TestCursorView final : public CWnd, public IPhCursorView {
public:
    CPhPresentation* GetPresentation() const override { return presentation; }
    bool GetCursor(PHCURPOS* pos) const override {
        if (!cursorSet) return false;
        *pos = cursor;
        return true;
    }
    void OnFazorDestroyed(CFazorWnd* wnd) override {
        if (wnd == fazor) fazor = nullptr;
        ++fazorDestroyed;
    }

    // A visible top-level window of that client size.
    bool Make(int width, int height) {
        return Create(nullptr, "view", WS_VISIBLE, CRect(0, 0, width, height), nullptr, 0);
    }

    CPhPresentation* presentation = nullptr;
    bool cursorSet = false;
    PHCURPOS cursor;
    CFazorWnd* fazor = nullptr;
    int fazorDestroyed = 0;
};

} // namespace phtest
