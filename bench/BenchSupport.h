#pragma once
// What the benchmarks share: the run's own temporary folder, which the run removes at its end
// (the temporary folder, the configuration and data folders and the settings files all point
// into it while the benchmarks run, so that they leave nothing behind and never touch the
// user's settings).

#include "framework/core/MessageService.h"

#include <cstdio>
#include <string>

namespace bench {

// A path for `name` in the run's temporary folder.
std::string TempPath(const std::string& name);

// The message service while it lives: answers every message with its default button, counts
// the messages and writes each to the error output.
class CountedMessages final : public fw::IMessageService {
public:
    CountedMessages() : previous_(fw::SetMessageService(this)) {}
    ~CountedMessages() override { fw::SetMessageService(previous_); }
    int Show(const CString& text, const CString& caption, unsigned style) override {
        ++count;
        std::fprintf(stderr, "message: %s|%s\n", static_cast<const char*>(caption),
                     static_cast<const char*>(text));
        return fw::LayoutOfMessageBox(style).defaultButton;
    }
    void Beep(unsigned) override {}
    int count = 0;

private:
    fw::IMessageService* previous_;
};

} // namespace bench
