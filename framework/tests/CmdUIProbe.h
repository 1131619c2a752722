#pragma once
// An update pass item for tests: keeps what the update handlers did to it.

#include "framework/gui/CmdUI.h"

#include <string>

namespace fw::test {

class CmdUIProbe final : public CCmdUI {
public:
    void Enable(BOOL on) override {
        enabled = on != FALSE;
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int check) override { checked = check; }
    void SetText(const char* text) override { this->text = text; }
    bool enabled = true;
    int checked = -1; // not set
    std::string text;
};

} // namespace fw::test
