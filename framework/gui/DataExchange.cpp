/*
 * Moves values between dialog controls and members and checks them, in the direction set by
 * m_bSaveAndValidate. The DDX functions get their control through PrepareCtrl or PrepareEditCtrl,
 * which also record its id in the exchange object. A DDV check relies on that record, because Fail
 * and DDV_MaxChars act on the last control prepared, so a check has to follow the DDX call of the
 * same control. A failure shows one message and throws CUserException, which skips the rest of
 * DoDataExchange. Members read before the failure keep their new values.
 */
#include "framework/gui/DataExchange.h"

#include "framework/core/MessageService.h"
#include "framework/core/Numbers.h"
#include "framework/gui/Dialog.h"
#include "framework/gui/ListBox.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <optional>

namespace {

// The class framework's prompts.
constexpr const char* kParseInt = "Please enter an integer.";
constexpr const char* kParseUInt = "Please enter a positive integer.";
constexpr const char* kParseReal = "Please enter a number.";
// The bounds are %s rather than numbers because CheckRange turns them into text first, whatever
// their type.
constexpr const char* kIntRange = "Please enter an integer between %s and %s.";
constexpr const char* kRealRange = "Please enter a number between %s and %s.";
constexpr const char* kMaxChars = "Please enter no more than %d characters.";

void Tell(const CString& text) {
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// Since Fail throws, callers need no return after this call, and the member being read keeps its
// old value.
[[noreturn]] void FailWith(CDataExchange* pDX, const CString& text) {
    Tell(text);
    pDX->Fail();
}

// Going through PrepareEditCtrl makes this the control that gets the focus if the caller then
// rejects the text. Trimming lets " 42 " be read as 42.
CString TextOf(CDataExchange* pDX, int nIDC) {
    CString text;
    pDX->PrepareEditCtrl(nIDC)->GetWindowText(text);
    text.Trim();
    return text;
}

void SetText(CDataExchange* pDX, int nIDC, const CString& text) {
    pDX->PrepareEditCtrl(nIDC)->SetWindowText(text);
}

// A whole-text integer in [lo, hi]; empty on anything else.
std::optional<long long> ReadInteger(const CString& text, long long lo, long long hi) {
    // An empty field counts as unreadable, not as zero.
    if (text.IsEmpty()) return std::nullopt;
    const std::optional<long> value = fw::ParseLongC(text.str());
    if (!value || *value < lo || *value > hi) return std::nullopt;
    return *value;
}

template <class T> void ExchangeSigned(CDataExchange* pDX, int nIDC, T& value) {
    if (pDX->m_bSaveAndValidate) {
        // The limits of T are applied before the cast, so the value is never cut down to fit. For
        // an int, "3000000000" is above 2147483647 and gets the kParseInt prompt.
        const auto read = ReadInteger(TextOf(pDX, nIDC), std::numeric_limits<T>::min(),
                                      std::numeric_limits<T>::max());
        if (!read) FailWith(pDX, kParseInt);
        value = static_cast<T>(*read);
    } else {
        CString text;
        // Widening to long long lets one format string serve both int and long.
        text.Format("%lld", static_cast<long long>(value));
        SetText(pDX, nIDC, text);
    }
}

template <class T> void ExchangeUnsigned(CDataExchange* pDX, int nIDC, T& value) {
    if (pDX->m_bSaveAndValidate) {
        const CString text = TextOf(pDX, nIDC);
        const auto read =
            ReadInteger(text, 0, static_cast<long long>(std::numeric_limits<T>::max()));
        // The minus sign only selects the prompt: "-5" gets kParseUInt and "abc" gets kParseInt.
        // Zero is accepted.
        if (!read) FailWith(pDX, text.Find('-') >= 0 ? kParseUInt : kParseInt);
        value = static_cast<T>(*read);
    } else {
        CString text;
        text.Format("%llu", static_cast<unsigned long long>(value));
        SetText(pDX, nIDC, text);
    }
}

template <class T> void ExchangeReal(CDataExchange* pDX, int nIDC, T& value, int digits) {
    if (pDX->m_bSaveAndValidate) {
        const CString text = TextOf(pDX, nIDC);
        const std::optional<double> read = fw::ParseDoubleC(text.str());
        // The finite test is needed on its own, because a NaN compares false with the limit and
        // would pass. The limit protects the narrowing to float: "1e39" is a valid double but is
        // beyond the largest float.
        if (!read || !std::isfinite(*read) ||
            std::fabs(*read) > static_cast<double>(std::numeric_limits<T>::max()))
            FailWith(pDX, kParseReal);
        value = static_cast<T>(*read);
    } else {
        CString text;
        // The digit count is what T holds reliably in decimal, which hides the noise of the binary
        // form: 0.1f is shown as 0.1 and not as 0.100000001.
        text.Format("%.*g", digits, static_cast<double>(value));
        SetText(pDX, nIDC, text);
    }
}

// Both bounds are allowed values, and nothing is checked while filling. With bounds 5 and 10, 10
// passes and 12 gives "Please enter an integer between 5 and 10." The flag `integer` chooses the
// prompt and the number format; the comparison itself is done in T.
template <class T> void CheckRange(CDataExchange* pDX, T value, T lo, T hi, bool integer) {
    if (!pDX->m_bSaveAndValidate || (value >= lo && value <= hi)) return;
    CString low, high, text;
    if (integer) {
        low.Format("%lld", static_cast<long long>(lo));
        high.Format("%lld", static_cast<long long>(hi));
    } else {
        // %g shows a bound with six significant digits, while the comparison above uses its full
        // value.
        low.Format("%g", static_cast<double>(lo));
        high.Format("%g", static_cast<double>(hi));
    }
    text.Format(integer ? kIntRange : kRealRange, low.c_str(), high.c_str());
    FailWith(pDX, text);
}

} // namespace

// Does not return null, so callers use the result unchecked. A missing control throws directly
// instead of through Fail, as there is nothing to give the focus to.
CWnd* CDataExchange::PrepareCtrl(int nIDC) {
    CWnd* control = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(nIDC) : nullptr;
    if (!control) {
        // A dialog without the control is the program's own mistake: say which, and stop.
        CString text;
        text.Format("The dialog has no control %d.", nIDC);
        Tell(text);
        throw CUserException();
    }
    // Recorded only once the control is found. The edit flag is cleared so that a value left by an
    // earlier edit control does not apply to this one.
    m_idLastControl = nIDC;
    m_bEditLastControl = FALSE;
    return control;
}

CWnd* CDataExchange::PrepareEditCtrl(int nIDC) {
    CWnd* control = PrepareCtrl(nIDC);
    // Must come after PrepareCtrl, which resets the flag.
    m_bEditLastControl = TRUE;
    return control;
}

// The focus moves only while saving and only if a control was prepared; the exception is thrown in
// either case. The text is selected only when the control is a CEdit and was prepared as one, so a
// combo box read by DDX_Text just gets the focus.
void CDataExchange::Fail() {
    if (m_bSaveAndValidate && m_pDlgWnd && m_idLastControl) {
        if (CWnd* control = m_pDlgWnd->GetDlgItem(m_idLastControl)) {
            control->SetFocus();
            if (auto* edit = dynamic_cast<CEdit*>(control); edit && m_bEditLastControl)
                edit->SetSel(0, -1);
        }
    }
    throw CUserException();
}

// The text is exchanged as it stands: unlike the numeric overloads, spaces at the ends are kept
// and an empty text is accepted.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    CWnd* control = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        control->GetWindowText(value);
    else
        control->SetWindowText(value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
    ExchangeSigned(pDX, nIDC, value);
}
void DDX_Text(CDataExchange* pDX, int nIDC, long& value) {
    ExchangeSigned(pDX, nIDC, value);
}
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
    ExchangeUnsigned(pDX, nIDC, value);
}
void DDX_Text(CDataExchange* pDX, int nIDC, float& value) {
    ExchangeReal(pDX, nIDC, value, FLT_DIG);
}
void DDX_Text(CDataExchange* pDX, int nIDC, double& value) {
    ExchangeReal(pDX, nIDC, value, DBL_DIG);
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    CWnd* control = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = fw::GetButtonCheck(control->GetSafeHwnd());
    else
        fw::SetButtonCheck(control->GetSafeHwnd(), value);
}

// Indexes count from 0 in the order RadioGroupOf returns the buttons. When filling, each button is
// set or cleared by comparing its index with the value, so -1 clears the whole group.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
    const std::vector<CWnd*> group = fw::RadioGroupOf(pDX->PrepareCtrl(nIDC));
    if (pDX->m_bSaveAndValidate) {
        // Stays -1 if no button is checked. The loop does not stop at a match, so the last checked
        // button would decide.
        value = -1;
        for (size_t i = 0; i < group.size(); ++i)
            if (fw::GetButtonCheck(group[i]->GetSafeHwnd()) == BST_CHECKED)
                value = static_cast<int>(i);
    } else {
        for (size_t i = 0; i < group.size(); ++i)
            fw::SetButtonCheck(group[i]->GetSafeHwnd(), static_cast<int>(i) == value);
    }
}

namespace {
// Gives the control as the class the caller needs, and never null. A control of another class is
// reported and ends the exchange without moving the focus, since the user cannot correct it by
// typing.
template <class Control> Control* As(CDataExchange* pDX, int nIDC) {
    auto* control = dynamic_cast<Control*>(pDX->PrepareCtrl(nIDC));
    if (!control) {
        CString text;
        text.Format("Control %d is not of the kind the dialog exchanges.", nIDC);
        Tell(text);
        throw CUserException();
    }
    return control;
}
} // namespace

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) {
    auto* list = As<CListBox>(pDX, nIDC);
    if (pDX->m_bSaveAndValidate)
        index = list->GetCurSel();
    else
        list->SetCurSel(index);
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
    auto* combo = As<CComboBox>(pDX, nIDC);
    if (pDX->m_bSaveAndValidate)
        index = combo->GetCurSel();
    else
        combo->SetCurSel(index);
}

void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value) {
    auto* list = As<CListBox>(pDX, nIDC);
    if (pDX->m_bSaveAndValidate) {
        const int sel = list->GetCurSel();
        // No selection is saved as an empty string and is not an error.
        if (sel == LB_ERR)
            value.Empty();
        else
            list->GetText(sel, value);
    } else if (list->SelectString(-1, value) == LB_ERR) {
        list->SetCurSel(-1);
    }
}

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value) {
    auto* combo = As<CComboBox>(pDX, nIDC);
    if (pDX->m_bSaveAndValidate) {
        // The text is read from the box itself, so something typed that is not in the list is
        // saved too.
        combo->GetWindowText(value);
    } else if (combo->SelectString(-1, value) == CB_ERR) {
        combo->SetWindowText(value); // the edit field of a drop-down box
    }
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    // DoDataExchange runs on each UpdateData, but the takeover must happen once. The first pass
    // attaches the member and later passes leave here.
    if (rControl.GetSafeHwnd()) return;
    // Called for its check alone: an id the dialog lacks gets its own message before the takeover
    // is tried.
    pDX->PrepareCtrl(nIDC);
    if (!fw::SubclassDlgItem(rControl, static_cast<UINT>(nIDC), pDX->m_pDlgWnd)) {
        CString text;
        text.Format("Control %d cannot be taken over.", nIDC);
        Tell(text);
        throw CUserException();
    }
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
    CheckRange(pDX, value, minVal, maxVal, true);
}
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) {
    CheckRange(pDX, value, minVal, maxVal, true);
}
void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal) {
    CheckRange(pDX, value, minVal, maxVal, true);
}
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal) {
    CheckRange(pDX, value, minVal, maxVal, true);
}
void DDV_MinMaxFloat(CDataExchange* pDX, float value, float minVal, float maxVal) {
    CheckRange(pDX, value, minVal, maxVal, false);
}
void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minVal, double maxVal) {
    CheckRange(pDX, value, minVal, maxVal, false);
}

// When filling, the limit is put on the edit control that the preceding DDX_Text prepared, and the
// text is not checked. When saving, a length of exactly nChars still passes.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
    if (!pDX->m_bSaveAndValidate) {
        CWnd* control = pDX->m_pDlgWnd ? pDX->m_pDlgWnd->GetDlgItem(pDX->m_idLastControl) : nullptr;
        if (auto* edit = dynamic_cast<CEdit*>(control)) edit->LimitText(nChars);
        return;
    }
    if (value.GetLength() <= nChars) return;
    CString text;
    text.Format(kMaxChars, nChars);
    FailWith(pDX, text);
}

namespace fw {

// Refuses a member that already has a window, a parent that is not a CDialog and an id without a
// widget. These tests come before anything is changed, so a refusal here leaves the dialog's own
// object in place.
BOOL SubclassDlgItem(CWnd& control, UINT nID, CWnd* pParent) {
    if (control.GetSafeHwnd() || !pParent) return FALSE;
    CWnd* current = pParent->GetDlgItem(static_cast<int>(nID));
    // The widget is fetched first because ReleaseControl deletes the object `current` points to
    // when the dialog owns it; `current` must not be used after that.
    QWidget* widget = current ? current->GetSafeHwnd() : nullptr;
    auto* dialog = dynamic_cast<CDialog*>(pParent);
    if (!widget || !dialog || current == &control) return FALSE;
    // The dialog's own object lets go of the widget; the member object takes it (not owned:
    // the widget goes with the dialog's).
    dialog->ReleaseControl(current);
    if (!control.Attach(widget)) return FALSE;
    // The member object was not made by the template, so it is given the id and the style bits
    // that belong to the widget.
    control.SetDlgCtrlID(static_cast<int>(nID));
    control.ModifyStyle(0, ControlStyle(widget));
    return TRUE;
}

} // namespace fw
