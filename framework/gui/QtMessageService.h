#pragma once
// The program's message service: a modal QMessageBox with the caption, text, icon and buttons of
// the style, owned by the active window; gives the id of the button chosen. Beeps are the
// platform's.

#include "framework/core/MessageService.h"

class QMessageBox;

namespace fw {

class QtMessageService final : public IMessageService {
public:
    int Show(const CString& text, const CString& caption, unsigned style) override;
    // The platform's beep, whatever the type.
    void Beep(unsigned type) override;
};

// Installs one QtMessageService for its lifetime and puts the previous service back at the end.
class ScopedQtMessageService final {
public:
    ScopedQtMessageService() : previous_(SetMessageService(&service_)) {}
    ~ScopedQtMessageService() { SetMessageService(previous_); }
    ScopedQtMessageService(const ScopedQtMessageService&) = delete;
    ScopedQtMessageService& operator=(const ScopedQtMessageService&) = delete;

private:
    QtMessageService service_;
    IMessageService* previous_;
};

} // namespace fw
