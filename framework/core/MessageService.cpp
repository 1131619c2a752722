/*
 * Routes message boxes to the installed service and works out what a style word shows. Both
 * AfxMessageBox forms add the stored caption and call ShowMessage, which passes the message to
 * g_service or, with none installed, prints it and answers with the default button from
 * LayoutOfMessageBox. The service pointer and the caption are shared by the whole process.
 */
#include "framework/core/MessageService.h"

#include "framework/core/Resources.h"

#include <cstdio>

namespace fw {
namespace {

IMessageService* g_service = nullptr;

CString& Caption() {
    static CString caption;
    return caption;
}

// Buttons of each button set, in the order they stand in the box.
struct ButtonSet {
    unsigned type;
    std::vector<int> buttons;
    int escape;
};

const std::vector<ButtonSet>& ButtonSets() {
    // Lookup goes by position, not by the type field, so each set must stand at the index equal to
    // its MB_ value: MB_YESNO is 4 and is the fifth entry.
    static const std::vector<ButtonSet> sets = {
        {MB_OK, {IDOK}, IDOK},
        {MB_OKCANCEL, {IDOK, IDCANCEL}, IDCANCEL},
        {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, 0},
        {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
        {MB_YESNO, {IDYES, IDNO}, 0},
        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDCANCEL},
    };
    return sets;
}

MessageIcon IconOf(unsigned style) {
    switch (style & MB_ICONMASK) {
    case MB_ICONHAND:
        return MessageIcon::Stop;
    case MB_ICONQUESTION:
        return MessageIcon::Question;
    case MB_ICONEXCLAMATION:
        return MessageIcon::Warning;
    case MB_ICONASTERISK:
        return MessageIcon::Information;
    default:
        return MessageIcon::None;
    }
}

} // namespace

MessageBoxLayout LayoutOfMessageBox(unsigned style) {
    const std::vector<ButtonSet>& sets = ButtonSets();
    const unsigned type = style & MB_TYPEMASK;
    // The masked type can be 0 to 15; values from 6 up have no entry and take the MB_OK set.
    const ButtonSet& set = type < sets.size() ? sets[type] : sets[MB_OK];
    MessageBoxLayout layout;
    layout.buttons = set.buttons;
    layout.escapeButton = set.escape;
    // The default button is a zero-based number in bits 8 to 11: MB_DEFBUTTON3, 0x200, gives index
    // 2. With MB_YESNO, which has two buttons, that falls back to IDYES.
    const unsigned index = (style & MB_DEFMASK) >> 8;
    layout.defaultButton = index < set.buttons.size() ? set.buttons[index] : set.buttons.front();
    layout.icon = IconOf(style);
    // The whole mode field is compared, so 0x3000 doesn't count as system modal although it
    // contains that bit.
    layout.topmost = (style & MB_TOPMOST) != 0 || (style & MB_MODEMASK) == MB_SYSTEMMODAL;
    layout.foreground = (style & MB_SETFOREGROUND) != 0;
    return layout;
}

IMessageService* SetMessageService(IMessageService* service) {
    IMessageService* previous = g_service;
    g_service = service;
    // Returning the former service lets a caller put it back afterwards.
    return previous;
}

IMessageService* GetMessageService() {
    return g_service;
}

int ShowMessage(const CString& text, const CString& caption, unsigned style) {
    if (g_service) return g_service->Show(text, caption, style);
    std::fprintf(stderr, "%s: %s\n", caption.ToUtf8().c_str(), text.ToUtf8().c_str());
    return LayoutOfMessageBox(style).defaultButton;
}

void SetMessageCaption(const CString& caption) {
    Caption() = caption;
}

const CString& GetMessageCaption() {
    return Caption();
}

} // namespace fw

int AfxMessageBox(const char* text, unsigned style, unsigned /*helpId*/) {
    return fw::ShowMessage(CString(text), fw::GetMessageCaption(), style);
}

int AfxMessageBox(unsigned stringId, unsigned style, unsigned /*helpId*/) {
    CString text;
    if (!fw::LoadResString(stringId, text)) text.Format("Can't find resource string %u", stringId);
    return fw::ShowMessage(text, fw::GetMessageCaption(), style);
}
