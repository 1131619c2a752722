#pragma once
// What the phasor window, the numerical value window and the zoom bar read from the presentation
// view they belong to: its presentation and its cursor. The presentation view implements it;
// tests use a small view of their own.

#include "kernel/model/PhValue.h"

class CFazorWnd;
class CPhPresentation;

class IPhCursorView {
public:
    virtual ~IPhCursorView() = default;
    // The view's presentation; null when it has none.
    virtual CPhPresentation* GetPresentation() const = 0;
    // The cursor's position; false (pos untouched) while the view has no cursor set.
    virtual bool GetCursor(PHCURPOS* pos) const = 0;
    // The phasor window is being destroyed (it deletes itself afterwards): the view forgets it.
    virtual void OnFazorDestroyed(CFazorWnd* wnd) = 0;
};
