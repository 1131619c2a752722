/*
 * Turns "caption|text" strings into message boxes and "|"-separated strings into lists. The
 * PropsMsg overload taking an id loads the string and passes it to the text overload, which splits
 * and shows it.
 */
#include "kernel/base/PhMessages.h"

#include "framework/core/MessageService.h"
#include "framework/core/Resources.h"

namespace ph {

void SplitMessage(const CString& message, CString& caption, CString& text) {
    const int bar = message.Find('|');
    if (bar < 0) {
        caption = message;
        text.Empty();
        return;
    }
    // The caption must not be the same object as the message, which is read again for the text.
    caption = message.Left(bar);
    text = message.Mid(bar + 1);
}

std::vector<CString> SplitFields(const CString& list) {
    std::vector<CString> fields;
    int start = 0;
    for (int bar; (bar = list.Find('|', start)) >= 0; start = bar + 1)
        fields.push_back(list.Mid(start, bar - start));
    // What follows the last bar is always added: "a|b|" gives three fields, and an empty list
    // gives one empty field.
    fields.push_back(list.Mid(start));
    return fields;
}

} // namespace ph

unsigned PropsMsg(const char* text, unsigned style) {
    CString caption, message;
    ph::SplitMessage(CString(text), caption, message);
    return static_cast<unsigned>(fw::ShowMessage(message, caption, style));
}

unsigned PropsMsg(unsigned stringId, unsigned style) {
    CString text;
    if (!fw::LoadResString(stringId, text)) text = "Error|Can't find resource string";
    return PropsMsg(text, style);
}

CString LoadChars(unsigned stringId) {
    CString text;
    fw::LoadResString(stringId, text);
    return text;
}

int LoadCharFld(unsigned stringId, std::vector<CString>& fields) {
    fields = ph::SplitFields(LoadChars(stringId));
    return static_cast<int>(fields.size());
}
