// The window layer's hooks for code without windows (framework/core/WindowHooks.h), installed
// while this library is loaded.

#include "framework/core/WindowHooks.h"

#include "framework/gui/BusyState.h"

#include <QApplication>
#include <QCursor>

namespace {

class QtWindowHooks final : public fw::IWindowHooks {
public:
    void RunPendingEvents(bool blockInput) override {
        // Without an application object there is no event queue to run.
        if (!QCoreApplication::instance()) return;
        if (blockInput) {
            // The guard has to live until processEvents returns, so that the busy state covers
            // every event handled in this pass.
            fw::BusyState busy;
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        } else {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }
    void BeginWaitCursor() override { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    // Qt stacks override cursors, so each Begin needs its own End; an End without one is ignored.
    void EndWaitCursor() override {
        if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    }
    // Puts the wait cursor back only if no override is left, so the stack does not grow.
    void RestoreWaitCursor() override {
        if (!QApplication::overrideCursor())
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
};

class Installer {
public:
    Installer() { fw::SetWindowHooks(&m_hooks); }
    ~Installer() {
        // Clears the hooks only while they are still these, so hooks installed later by others
        // stay.
        if (fw::GetWindowHooks() == &m_hooks) fw::SetWindowHooks(nullptr);
    }

private:
    QtWindowHooks m_hooks;
};

const Installer g_installer;

} // namespace
