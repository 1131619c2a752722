#pragma once
// The connection one button of a settings dialog opens. Whatever the button changed is undone on
// every way out of it, exceptions included: the document gets its own communication object
// back, the connection is closed, settings mode is switched off and a disabled button is enabled
// again, in this order.

#include "framework/core/WinTypes.h"

#include <exception>

class CHwInfo;
class CTraseDoc;
class CWnd;

namespace kex {

// The connection for Send and Receive: the modem connection the object document keeps open
// when the document's object is a modem object and one is kept, else the document's own object.
CHwInfo* SettingsConnection(CTraseDoc& doc);

// Ways by their run-time class: a memory-card connection, a modem object (both with their
// subclasses), and exactly a serial-port object.
bool IsCardConnection(const CHwInfo* info);
bool IsModemObject(const CHwInfo* info);
bool IsSerialPortObject(const CHwInfo* info);

// An exception that reached a button of a settings dialog: shown with the dialog's caption (a
// click must not end in an exception; the button undid its changes on the way out).
void ShowButtonFailure(CWnd& dialog, const std::exception& e);

class TraseConnection {
public:
    TraseConnection(CTraseDoc& doc, CHwInfo& connection);
    ~TraseConnection();
    TraseConnection(const TraseConnection&) = delete;
    TraseConnection& operator=(const TraseConnection&) = delete;

    // Settings mode on when asked, then opens the connection; false when it did not open.
    bool Open(bool settingsMode);
    // The button stays disabled until the end.
    void DisableUntilEnd(CWnd* button);
    // The document's communication object is the connection until Return.
    void Lend();
    void Return();
    // Undoes everything now (as the destructor would).
    void End();

private:
    CTraseDoc& doc_;
    CHwInfo& connection_;
    CHwInfo* own_ = nullptr;
    CWnd* button_ = nullptr;
    bool lent_ = false;
    bool opened_ = false;
    bool settingsMode_ = false;
};

} // namespace kex
