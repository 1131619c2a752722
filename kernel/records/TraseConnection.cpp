/*
 * Picks the connection a settings dialog talks over and undoes what one button click changed on
 * it, on the document and on the button. A caller opens it first, then may disable a button or
 * lend the connection to the document. End, called directly or by the destructor, reverses only
 * the steps that took place, as each has its own flag or pointer.
 */
#include "kernel/records/TraseConnection.h"

#include "framework/core/MessageService.h"
#include "framework/core/Object.h"
#include "framework/gui/Wnd.h"
#include "kernel/base/PhMessages.h"
#include "kernel/comm/HwCardInfo.h"
#include "kernel/comm/HwComInfo.h"
#include "kernel/comm/HwInfo.h"
#include "kernel/comm/HwLayer.h"
#include "kernel/records/TraseDoc.h"

namespace kex {

namespace {
constexpr int kModemWay = 1;
} // namespace

bool IsCardConnection(const CHwInfo* info) {
    return info && info->IsKindOf(RUNTIME_CLASS(CHwCardInfo));
}

bool IsModemObject(const CHwInfo* info) {
    // The modem way is a class of its own library part; without it there are no modem objects.
    const CRuntimeClass* modem = CRuntimeClass::FromName(hw::WayClassName(kModemWay));
    return info && modem && info->IsKindOf(modem);
}

bool IsSerialPortObject(const CHwInfo* info) {
    return info && info->GetRuntimeClass() == RUNTIME_CLASS(CHwComInfo);
}

CHwInfo* SettingsConnection(CTraseDoc& doc) {
    CHwInfo* own = doc.m_pHwInfo;
    if (IsModemObject(own))
        if (CHwInfo* kept = IsGlobalConnected()) return kept;
    return own;
}

void ShowButtonFailure(CWnd& dialog, const std::exception& e) {
    // Caption and reason are joined as in the message resources: the caption "Device setup" and
    // the reason "no answer" give "Device setup|no answer".
    CString message;
    dialog.GetWindowText(message);
    message += "|";
    message += e.what();
    PropsMsg(message, MB_OK | MB_ICONSTOP);
}

TraseConnection::TraseConnection(CTraseDoc& doc, CHwInfo& connection)
    : doc_(doc), connection_(connection) {}

TraseConnection::~TraseConnection() {
    End();
}

bool TraseConnection::Open(bool settingsMode) {
    if (settingsMode) {
        connection_.SetSetMode(1);
        // Noted before the connection is opened, so a failed or throwing open still gets settings
        // mode switched off by End.
        settingsMode_ = true;
    }
    opened_ = connection_.Open() != 0;
    if (!opened_) End();
    return opened_;
}

void TraseConnection::DisableUntilEnd(CWnd* button) {
    if (!button) return;
    button_ = button;
    button_->EnableWindow(FALSE);
}

void TraseConnection::Lend() {
    // A second Lend would save the lent connection as own_ and lose the document's own object.
    if (lent_) return;
    own_ = doc_.m_pHwInfo;
    doc_.m_pHwInfo = &connection_;
    lent_ = true;
}

void TraseConnection::Return() {
    if (!lent_) return;
    doc_.m_pHwInfo = own_;
    lent_ = false;
}

// Each mark is cleared before its undo call, so a repeated End, such as the destructor's after an
// explicit one, does nothing more.
void TraseConnection::End() {
    Return();
    if (opened_) {
        opened_ = false;
        connection_.Close();
    }
    if (settingsMode_) {
        settingsMode_ = false;
        connection_.SetSetMode(0);
    }
    if (button_) {
        CWnd* button = button_;
        button_ = nullptr;
        button->EnableWindow(TRUE);
    }
}

} // namespace kex
