/*
 * Passes calls on to one hooks object shared by the whole program, or drops them while none is
 * installed.
 */
#include "framework/core/WindowHooks.h"

namespace fw {

namespace {
IWindowHooks* g_hooks = nullptr;
} // namespace

IWindowHooks* SetWindowHooks(IWindowHooks* hooks) {
    // Returned so that a caller can reinstall the earlier hooks when its own go away.
    IWindowHooks* previous = g_hooks;
    g_hooks = hooks;
    return previous;
}

IWindowHooks* GetWindowHooks() {
    return g_hooks;
}

void RunPendingEvents(bool blockInput) {
    if (g_hooks) g_hooks->RunPendingEvents(blockInput);
}

void BeginWaitCursor() {
    if (g_hooks) g_hooks->BeginWaitCursor();
}

void EndWaitCursor() {
    if (g_hooks) g_hooks->EndWaitCursor();
}

void RestoreWaitCursor() {
    if (g_hooks) g_hooks->RestoreWaitCursor();
}

} // namespace fw
