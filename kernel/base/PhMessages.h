#pragma once
// Messages to the user and label lists. A message string holds the caption, "|" and the text;
// a label list holds its fields separated by "|". Both come from string resources, so that caption
// and text, or all labels of a control, stay together in one translatable string.

#include "framework/core/String.h"

#include <vector>

// Shows a message box with the caption and text of `text` (split at its first "|") and the caller's
// style; returns the button pressed (IDOK, IDCANCEL, IDYES, IDNO, ...). Texts of any length are
// shown whole.
unsigned PropsMsg(const char* text, unsigned style);
// The same with the message string of a resource id; a missing one shows
// "Error|Can't find resource string".
unsigned PropsMsg(unsigned stringId, unsigned style);

// The text of a string resource; empty when it is missing.
CString LoadChars(unsigned stringId);

// The fields of a label list resource, first field first; returns their count. An empty or
// missing string gives one empty field; adjacent bars hold an empty field, a trailing bar gives an
// empty last field.
int LoadCharFld(unsigned stringId, std::vector<CString>& fields);

namespace ph {

// Splits a message string at its first "|": caption before, text after (empty without a bar).
void SplitMessage(const CString& message, CString& caption, CString& text);
// Cuts a label list at every "|".
std::vector<CString> SplitFields(const CString& list);

} // namespace ph
