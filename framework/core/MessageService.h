#pragma once
// The one service through which every message box goes: a QMessageBox in the program
// (framework/gui/QtMessageService.h), a scripted answerer in tests
// (framework/testsupport/ScriptedMessages.h). Styles and answers are the class framework's.

#include "framework/core/String.h"

#include <vector>

// Style: buttons (low 4 bits).
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_RETRYCANCEL = 0x5;
inline constexpr unsigned MB_TYPEMASK = 0xF;
// Style: icon.
inline constexpr unsigned MB_ICONHAND = 0x10;
inline constexpr unsigned MB_ICONSTOP = MB_ICONHAND;
inline constexpr unsigned MB_ICONERROR = MB_ICONHAND;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr unsigned MB_ICONASTERISK = 0x40;
inline constexpr unsigned MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr unsigned MB_ICONMASK = 0xF0;
// Style: default button.
inline constexpr unsigned MB_DEFBUTTON1 = 0x0;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;
inline constexpr unsigned MB_DEFMASK = 0xF00;
// Style: modality and placement.
inline constexpr unsigned MB_APPLMODAL = 0x0;
inline constexpr unsigned MB_SYSTEMMODAL = 0x1000;
inline constexpr unsigned MB_TASKMODAL = 0x2000;
inline constexpr unsigned MB_MODEMASK = 0x3000;
inline constexpr unsigned MB_SETFOREGROUND = 0x10000;
inline constexpr unsigned MB_TOPMOST = 0x40000;

// Answers: the id of the button chosen.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

namespace fw {

enum class MessageIcon { None, Stop, Question, Warning, Information };

// What a style shows: the buttons in their order, the default one, the one that Escape (and the
// window's close box) chooses, the icon. Unknown button sets show OK alone; a default button past
// the last one falls back to the first; Escape works only where a Cancel button exists, except for
// the lone OK, which Escape answers with IDOK.
struct MessageBoxLayout {
    std::vector<int> buttons;
    int defaultButton = IDOK;
    int escapeButton = 0; // 0: Escape does nothing
    MessageIcon icon = MessageIcon::None;
    bool topmost = false;    // MB_TOPMOST, MB_SYSTEMMODAL
    bool foreground = false; // MB_SETFOREGROUND
};
MessageBoxLayout LayoutOfMessageBox(unsigned style);

class IMessageService {
public:
    virtual ~IMessageService() = default;
    // Shows the message and gives the id of the button chosen.
    virtual int Show(const CString& text, const CString& caption, unsigned style) = 0;
    // The warning sound of MessageBeep (`type` is its sound style, MB_OK or an icon style).
    virtual void Beep(unsigned type) = 0;
};

// Installs the service that shows every message (not owned; null: none) and gives the one before.
IMessageService* SetMessageService(IMessageService* service);
IMessageService* GetMessageService();

// Shows one message through the current service. Without a service the message goes to the
// standard error stream and the style's default button is the answer.
int ShowMessage(const CString& text, const CString& caption, unsigned style);

// The caption of AfxMessageBox (the application's name; empty until the program sets it).
void SetMessageCaption(const CString& caption);
const CString& GetMessageCaption();

} // namespace fw

// The class framework's message boxes: the application's name as caption. A string id that no
// module holds shows "Can't find resource string" with the id. `helpId` is accepted and unused.
int AfxMessageBox(const char* text, unsigned style = MB_OK, unsigned helpId = 0);
int AfxMessageBox(unsigned stringId, unsigned style = MB_OK, unsigned helpId = 0);
