/*
 * Builds Qt widgets for static, button and edit controls and translates between platform
 * conventions (style bits, check states, character positions) and Qt's. Each Create picks a widget
 * from the style bits, wires its signals and ends in AttachControl, which hands the widget to the
 * control and applies id, geometry and visibility. Notifying signals go through NotifyFor, which
 * looks up the control at that moment, and on to NotifyParent, which sends WM_COMMAND to the owner
 * window. Styles and radio group numbers are dynamic properties of the widgets, so later calls
 * read the widget and not the control object.
 */
#include "framework/gui/Controls.h"

#include "framework/gui/ControlWidgets.h"
#include "framework/gui/QtText.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)

namespace fw {
namespace {

// The style and the group number sit on the control's own widget; the running count of groups sits
// on the top-level window, so each window numbers its groups separately.
constexpr const char* kStyleProperty = "fwControlStyle";
constexpr const char* kRadioGroupProperty = "fwRadioGroup";
constexpr const char* kRadioGroupsProperty = "fwRadioGroups";

// Notifies for the control object the widget has now (a member may have taken it over).
void NotifyFor(QWidget* widget, WORD code) {
    if (CWnd* control = CWnd::FromHandle(widget)) NotifyParent(control, code);
}

QWidget* ParentWidget(CWnd* parent) {
    return parent ? parent->GetSafeHwnd() : nullptr;
}

// Radio buttons form groups as the platform does: a button with WS_GROUP starts one, the
// buttons made after it join it.
void JoinRadioGroup(QWidget* radio, DWORD style) {
    // The window's count is also the number of its newest group, which a radio without WS_GROUP
    // joins. Four radios with the flag on the first and third get 1, 1, 2, 2. A first radio
    // without the flag still starts group 1, because the count is 0.
    QWidget* top = radio->window();
    int groups = top->property(kRadioGroupsProperty).toInt();
    if ((style & WS_GROUP) || groups == 0) top->setProperty(kRadioGroupsProperty, ++groups);
    radio->setProperty(kRadioGroupProperty, groups);
}

// Searches the whole window, so the buttons of a group may have different parents. setChecked
// emits no clicked signal, so clearing the others neither comes back here nor sends BN_CLICKED for
// them.
void ClearRestOfGroup(QAbstractButton* radio) {
    const QVariant group = radio->property(kRadioGroupProperty);
    for (RadioWidget* other : radio->window()->findChildren<RadioWidget*>())
        if (other != radio && other->property(kRadioGroupProperty) == group)
            other->setChecked(false);
}

QLineEdit* LineOf(QWidget* w) {
    return qobject_cast<QLineEdit*>(w);
}
// MultiLineEdit declares no Q_OBJECT, so qobject_cast could not tell it from a plain
// QPlainTextEdit; dynamic_cast can, and gives null for a null widget.
MultiLineEdit* MultiOf(QWidget* w) {
    return dynamic_cast<MultiLineEdit*>(w);
}

// Multi-line positions: the platform counts a line break as two characters ("\r\n").
int ToPlatformPos(const QPlainTextEdit* edit, int pos) {
    // Qt counts a break as one character, so every block before the position adds one more. With
    // "ab" above "cd", the c is at Qt position 3 in block 1, which is platform position 4.
    return pos + edit->document()->findBlock(pos).blockNumber();
}
// The inverse of ToPlatformPos: start is the platform index of the current block. With "ab" above
// "cd", index 4 lies beyond 0 + 2, start becomes 4 and the result is 3 + 0. Index 3, between "\r"
// and "\n", clamps to the start of the second line, and an index past the text clamps to the end
// of the last line.
int FromPlatformPos(const QPlainTextEdit* edit, int pos) {
    int start = 0;
    for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next()) {
        const int len = b.length() - 1; // without its break
        if (pos <= start + len || !b.next().isValid())
            return b.position() + std::clamp(pos - start, 0, len);
        start += len + 2;
    }
    return 0;
}
int PlatformLength(const QPlainTextEdit* edit) {
    // characterCount includes the separator of the last block, hence the first - 1; blockCount() -
    // 1 adds the second character of each break. "ab" above "cd" gives 6 - 1 + 2 - 1 = 6, and an
    // empty text gives 0.
    const QTextDocument* doc = edit->document();
    return doc->characterCount() - 1 + doc->blockCount() - 1;
}

} // namespace

DWORD ControlStyle(const QWidget* widget) {
    // A widget without the property also gives 0, as an invalid QVariant converts to 0.
    return widget ? widget->property(kStyleProperty).toUInt() : 0;
}

void SetControlStyle(QWidget* widget, DWORD style) {
    widget->setProperty(kStyleProperty, static_cast<uint>(style));
}

// The search starts at the parent widget, since starting at the control's own widget would find
// the control itself.
CWnd* ControlOwner(const CWnd* control) {
    const QWidget* widget = control ? control->GetSafeHwnd() : nullptr;
    return widget ? CWnd::FromHandleOrAncestor(widget->parentWidget()) : nullptr;
}

void NotifyParent(CWnd* control, WORD code) {
    CWnd* owner = ControlOwner(control);
    if (!owner) return;
    // Only 16 bits of the id fit beside the code in wParam: an id of -1 (IDC_STATIC) arrives as
    // 0xFFFF.
    const WORD id = static_cast<WORD>(control->GetDlgCtrlID());
    owner->SendMessage(WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

LRESULT NotifyOwner(CWnd* control, NMHDR& header, UINT code) {
    CWnd* owner = ControlOwner(control);
    // Filled before the owner is checked, so the caller finds sender, id and code in the header
    // even when there is no owner to send it to.
    header.hwndFrom = control;
    header.idFrom = control ? static_cast<std::uintptr_t>(control->GetDlgCtrlID()) : 0;
    header.code = code;
    if (!owner) return 0;
    return owner->SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

BOOL AttachControl(CWnd& control, QWidget* widget, DWORD style, const RECT& rect, UINT nID) {
    SetControlStyle(widget, style);
    // A hidden control keeps its place, as on the platform: the layout does not close up.
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
    // On failure the widget is deleted here, so a caller must not use its pointer after FALSE.
    if (!control.AttachOwned(widget)) {
        delete widget;
        return FALSE;
    }
    control.SetDlgCtrlID(static_cast<int>(nID));
    const CRect r(rect);
    // An empty rectangle leaves the geometry alone, for a layout to decide.
    if (!r.IsRectEmpty()) widget->setGeometry(r.left, r.top, r.Width(), r.Height());
    widget->setEnabled(!(style & WS_DISABLED));
    // A visible control without a parent is not shown, because Qt would open it as a window of its
    // own.
    if (!(style & WS_VISIBLE))
        widget->hide();
    else if (widget->parentWidget())
        widget->show();
    return TRUE;
}

int GetButtonCheck(const QWidget* widget) {
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    if (!button || !button->isCheckable()) return BST_UNCHECKED;
    if (const auto* box = qobject_cast<const QCheckBox*>(button))
        if (box->checkState() == Qt::PartiallyChecked) return BST_INDETERMINATE;
    return button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void SetButtonCheck(QWidget* widget, int nCheck) {
    auto* button = qobject_cast<QAbstractButton*>(widget);
    if (!button || !button->isCheckable()) return;
    // Only a tristate box can show the third state; on a two-state box or a radio,
    // BST_INDETERMINATE is nonzero and simply checks it. Checking a radio here does not clear the
    // rest of its group, because that hangs on the clicked signal, which setChecked does not emit.
    if (auto* box = qobject_cast<QCheckBox*>(button); box && box->isTristate()) {
        box->setCheckState(nCheck == BST_INDETERMINATE ? Qt::PartiallyChecked
                           : nCheck                    ? Qt::Checked
                                                       : Qt::Unchecked);
        return;
    }
    button->setChecked(nCheck != BST_UNCHECKED);
}

// Any button of the group will do, not just the first, since the match is by the stored group
// number. The result is empty for null, for a control without a widget and for one that is no
// radio button; radios without a control object are left out.
std::vector<CWnd*> RadioGroupOf(const CWnd* first) {
    std::vector<CWnd*> group;
    const QWidget* widget = first ? first->GetSafeHwnd() : nullptr;
    if (!widget || !dynamic_cast<const RadioWidget*>(widget)) return group;
    const QVariant number = widget->property(kRadioGroupProperty);
    // findChildren gives the widgets in the order they were made.
    for (RadioWidget* radio : widget->window()->findChildren<RadioWidget*>())
        if (radio->property(kRadioGroupProperty) == number)
            if (CWnd* wnd = CWnd::FromHandle(radio)) group.push_back(wnd);
    return group;
}

void OwnerDrawn::DrawItem(DRAWITEMSTRUCT*) {}
void OwnerDrawn::MeasureItem(MEASUREITEMSTRUCT*) {}

// --- widgets ---

MultiLineEdit::MultiLineEdit(QWidget* parent, bool wantReturn)
    : QPlainTextEdit(parent), wantReturn_(wantReturn) {}

void MultiLineEdit::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !wantReturn_) {
        // An ignored key event is passed on by Qt to the parent widget.
        event->ignore(); // the dialog's default button
        return;
    }
    // The limit concerns only keys that add text, so arrows and Backspace pass. Enter counts as
    // two characters: with a limit of 10 and a length of 9 a letter still fits, but Enter would
    // make 11 and sends EN_MAXTEXT instead. With a selection the check is skipped, as the key
    // replaces the selected text.
    const bool inserts = enter || (!event->text().isEmpty() && event->text().at(0).isPrint());
    if (inserts && limit_ > 0 && !textCursor().hasSelection() &&
        PlatformLength(this) + (enter ? 2 : 1) > limit_) {
        NotifyFor(this, EN_MAXTEXT);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MultiLineEdit::insertFromMimeData(const QMimeData* source) {
    if (limit_ <= 0 || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // The selection is about to be replaced, so its size counts as free: limit 10, length 8 and 3
    // characters selected leave room for 5. The room is negative when the text is already over the
    // limit, and left() with a negative count would return the whole string, hence the max.
    const int room = limit_ - PlatformLength(this) + textCursor().selectedText().size();
    insertPlainText(source->text().left(std::max(0, room)));
}

QValidator::State EditValidator::validate(QString& input, int&) const {
    // Invalid makes QLineEdit refuse the edit at once, where Intermediate would let it through. An
    // empty text passes both tests, so the user can clear the field.
    if (limit_ > 0 && input.size() > limit_) return Invalid;
    if (digitsOnly_)
        for (QChar c : input)
            if (!c.isDigit()) return Invalid;
    return Acceptable;
}

void OwnerDrawButton::paintEvent(QPaintEvent*) {
    // The base paintEvent is not called, so the picture comes from the owner-draw call alone;
    // without a control object the button stays blank.
    CWnd* control = CWnd::FromHandle(this);
    if (!control) return;
    QPainter painter(this);
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(control->GetDlgCtrlID());
    dis.itemState = (isDown() ? ODS_SELECTED : 0) | (hasFocus() ? ODS_FOCUS : 0) |
                    (isEnabled() ? 0 : ODS_DISABLED);
    dis.rcItem = RECT{0, 0, width(), height()};
    OwnerDrawItem(control, painter, dis);
}

} // namespace fw

// --- CStatic ---

BOOL CStatic::Create(const char* lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                     UINT nID) {
    auto* label = new QLabel(fw::ToQString(lpszText), fw::ParentWidget(pParentWnd));
    // The type is a number in the low five bits, not a set of flags, so it is masked out before
    // comparing. Style 0x1201 is SS_CENTER (type 1) with SS_CENTERIMAGE and SS_SUNKEN.
    const DWORD type = dwStyle & SS_TYPEMASK;
    Qt::Alignment align = type == SS_CENTER  ? Qt::AlignHCenter
                          : type == SS_RIGHT ? Qt::AlignRight
                                             : Qt::AlignLeft;
    align |= (dwStyle & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
    label->setAlignment(align);
    // SS_SIMPLE and SS_LEFTNOWORDWRAP also align left but must not wrap.
    label->setWordWrap(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
    if (dwStyle & SS_SUNKEN) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_dwStyle = dwStyle;
    return fw::AttachControl(*this, label, dwStyle, rect, nID);
}

// --- CButton ---

BOOL CButton::Create(const char* lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                     UINT nID) {
    QWidget* parent = fw::ParentWidget(pParentWnd);
    const QString text = fw::ToQString(lpszCaption);
    QAbstractButton* button = nullptr;
    // The low four bits hold one button type, so they are compared as a whole: 0x00020009 is
    // BS_AUTORADIOBUTTON with WS_GROUP. Types without a case of their own become push buttons.
    switch (dwStyle & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
        button = new QCheckBox(text, parent);
        break;
    case BS_3STATE:
    case BS_AUTO3STATE: {
        auto* box = new QCheckBox(text, parent);
        box->setTristate(true);
        button = box;
        break;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        auto* radio = new fw::RadioWidget(text, parent);
        // Otherwise Qt would treat all radios of one parent as a single exclusive group and ignore
        // the WS_GROUP divisions.
        radio->setAutoExclusive(false);
        // Without a parent, window() would be the radio itself, and there would be no shared count
        // to join.
        if (parent) fw::JoinRadioGroup(radio, dwStyle);
        // Connected before the BN_CLICKED handler below. Qt calls slots in the order of
        // connection, so the rest of the group is already unchecked when the owner hears of the
        // click and reads the states.
        QObject::connect(radio, &QAbstractButton::clicked, radio,
                         [radio] { fw::ClearRestOfGroup(radio); });
        button = radio;
        break;
    }
    case BS_OWNERDRAW:
        button = new fw::OwnerDrawButton(text, parent);
        break;
    default: {
        auto* push = new QPushButton(text, parent);
        // In a dialog, Qt would otherwise make a push button the default one whenever it gets the
        // focus.
        push->setAutoDefault(false);
        push->setDefault((dwStyle & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        button = push;
        break;
    }
    }
    // The button is its own context object, so the connection and the captured pointer end with
    // it.
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [button] { fw::NotifyFor(button, BN_CLICKED); });
    m_dwStyle = dwStyle;
    return fw::AttachControl(*this, button, dwStyle, rect, nID);
}

int CButton::GetCheck() const {
    return fw::GetButtonCheck(m_hWnd);
}

void CButton::SetCheck(int nCheck) {
    fw::SetButtonCheck(m_hWnd, nCheck);
}

UINT CButton::GetState() const {
    const auto* button = qobject_cast<const QAbstractButton*>(m_hWnd);
    if (!button) return 0;
    // The check state takes the two lowest bits, BST_PUSHED is 4 and BST_FOCUS 8, so they combine
    // without overlap: a checked button with the focus gives 9.
    return static_cast<UINT>(GetCheck()) | (button->isDown() ? BST_PUSHED : 0) |
           (button->hasFocus() ? BST_FOCUS : 0);
}

UINT CButton::GetButtonStyle() const {
    // Read from the widget, so it also works for a member object that took the control over. The
    // mask drops the window styles in the upper half: 0x00020009 gives 0x0009.
    return fw::ControlStyle(m_hWnd) & 0xFFFF;
}

void CButton::Click() {
    // Emits clicked, so a radio clears its group and the owner gets BN_CLICKED; Qt does nothing
    // here when the button is disabled.
    if (auto* button = qobject_cast<QAbstractButton*>(m_hWnd)) button->click();
}

void CButton::DrawItem(DRAWITEMSTRUCT*) {}

// --- CEdit ---

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    QWidget* parent = fw::ParentWidget(pParentWnd);
    const DWORD align = dwStyle & (ES_CENTER | ES_RIGHT);
    QWidget* widget = nullptr;
    if (dwStyle & ES_MULTILINE) {
        auto* edit = new fw::MultiLineEdit(parent, (dwStyle & ES_WANTRETURN) != 0);
        // Lines are the text's own lines: no wrapping (line access counts them).
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        // Tab moves to the next control instead of entering a tab character.
        edit->setTabChangesFocus(true);
        edit->setReadOnly(dwStyle & ES_READONLY);
        // A bar that is switched off still keeps the scroll position, so GetFirstVisibleLine,
        // LineScroll and the scroll notifications work without WS_VSCROLL or WS_HSCROLL.
        edit->setVerticalScrollBarPolicy((dwStyle & WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                                : Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy((dwStyle & WS_HSCROLL) ? Qt::ScrollBarAsNeeded
                                                                  : Qt::ScrollBarAlwaysOff);
        // textChanged also fires when the program changes the text, so ReplaceSel sends EN_CHANGE
        // too, and a handler that edits the same control is entered again.
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit,
                         [edit] { fw::NotifyFor(edit, EN_CHANGE); });
        QObject::connect(edit->verticalScrollBar(), &QScrollBar::valueChanged, edit,
                         [edit] { fw::NotifyFor(edit, EN_VSCROLL); });
        QObject::connect(edit->horizontalScrollBar(), &QScrollBar::valueChanged, edit,
                         [edit] { fw::NotifyFor(edit, EN_HSCROLL); });
        widget = edit;
    } else {
        auto* edit = new QLineEdit(parent);
        edit->setAlignment(align == ES_CENTER  ? Qt::AlignHCenter
                           : align == ES_RIGHT ? Qt::AlignRight
                                               : Qt::AlignLeft);
        edit->setReadOnly(dwStyle & ES_READONLY);
        if (dwStyle & ES_PASSWORD) edit->setEchoMode(QLineEdit::Password);
        // Installed even without ES_NUMBER, because the validator also holds the limit that
        // LimitText sets. The edit is its parent and deletes it.
        edit->setValidator(new fw::EditValidator(edit, (dwStyle & ES_NUMBER) != 0));
        QObject::connect(edit, &QLineEdit::textChanged, edit,
                         [edit] { fw::NotifyFor(edit, EN_CHANGE); });
        widget = edit;
    }
    m_dwStyle = dwStyle;
    return fw::AttachControl(*this, widget, dwStyle, rect, nID);
}

void CEdit::LimitText(int nChars) {
    // A single-line edit keeps its limit in the validator, which QLineEdit hands out as const,
    // hence the const_cast; a multi-line edit keeps it itself. Zero and negative counts are both
    // stored as 0, meaning no limit.
    if (QLineEdit* line = fw::LineOf(m_hWnd)) {
        if (auto* limit =
                dynamic_cast<fw::EditValidator*>(const_cast<QValidator*>(line->validator())))
            limit->SetLimit(std::max(0, nChars));
    } else if (fw::MultiLineEdit* multi = fw::MultiOf(m_hWnd)) {
        multi->SetLimit(std::max(0, nChars));
    }
}

// A stored 0 (no limit) is reported as 32767, so a caller cannot tell it from a limit of exactly
// that size.
UINT CEdit::GetLimitText() const {
    if (const QLineEdit* line = fw::LineOf(m_hWnd))
        if (const auto* limit = dynamic_cast<const fw::EditValidator*>(line->validator()))
            return limit->Limit() > 0 ? static_cast<UINT>(limit->Limit()) : 32767;
    if (const fw::MultiLineEdit* multi = fw::MultiOf(m_hWnd))
        return multi->Limit() > 0 ? static_cast<UINT>(multi->Limit()) : 32767;
    return 0;
}

int CEdit::GetLineCount() const {
    if (const fw::MultiLineEdit* multi = fw::MultiOf(m_hWnd)) return multi->blockCount();
    return 1;
}

int CEdit::GetLine(int nIndex, char* lpszBuffer, int nMaxLength) const {
    if (!lpszBuffer || nMaxLength <= 0 || nIndex < 0) return 0;
    CString text;
    if (const fw::MultiLineEdit* multi = fw::MultiOf(m_hWnd)) {
        const QTextBlock block = multi->document()->findBlockByNumber(nIndex);
        if (!block.isValid()) return 0;
        text = fw::FromQString(block.text());
    } else if (const QLineEdit* line = fw::LineOf(m_hWnd)) {
        if (nIndex > 0) return 0;
        text = fw::FromQString(line->text());
    }
    // Counted after the conversion to system text, so the maximum applies to bytes: a 12-byte line
    // with nMaxLength 8 gives its first 8 bytes.
    const int count = std::min(text.GetLength(), nMaxLength);
    std::memcpy(lpszBuffer, text.c_str(), static_cast<size_t>(count));
    return count;
}

int CEdit::LineLength(int nLine) const {
    if (const fw::MultiLineEdit* multi = fw::MultiOf(m_hWnd)) {
        const QTextBlock block =
            nLine < 0 ? multi->textCursor().block() : multi->document()->findBlockByNumber(nLine);
        // block.length() includes the separator, so "ab" gives 3 - 1 = 2. A line past the end
        // gives 0 just as an empty line does; LineIndex tells them apart with -1.
        return block.isValid() ? block.length() - 1 : 0;
    }
    const QLineEdit* line = fw::LineOf(m_hWnd);
    return line ? static_cast<int>(line->text().size()) : 0;
}

int CEdit::LineIndex(int nLine) const {
    const fw::MultiLineEdit* multi = fw::MultiOf(m_hWnd);
    if (!multi) return nLine <= 0 ? 0 : -1;
    const QTextBlock block =
        nLine < 0 ? multi->textCursor().block() : multi->document()->findBlockByNumber(nLine);
    return block.isValid() ? fw::ToPlatformPos(multi, block.position()) : -1;
}

int CEdit::LineFromChar(int nIndex) const {
    const fw::MultiLineEdit* multi = fw::MultiOf(m_hWnd);
    if (!multi) return 0;
    if (nIndex < 0) return multi->textCursor().blockNumber();
    // An index past the text gives the last line, since FromPlatformPos clamps it.
    return multi->document()->findBlock(fw::FromPlatformPos(multi, nIndex)).blockNumber();
}

int CEdit::GetFirstVisibleLine() const {
    // Without wrapping, the vertical scroll position counts whole lines.
    if (const fw::MultiLineEdit* multi = fw::MultiOf(m_hWnd))
        return multi->verticalScrollBar()->value();
    return 0;
}

void CEdit::LineScroll(int nLines, int nChars) {
    fw::MultiLineEdit* multi = fw::MultiOf(m_hWnd);
    if (!multi) return;
    QScrollBar* vert = multi->verticalScrollBar();
    // setValue keeps within the bar's range, so scrolling too far stops at the end. A changed
    // value sends EN_VSCROLL through the connection made in Create.
    vert->setValue(vert->value() + nLines);
    if (nChars) {
        QScrollBar* horz = multi->horizontalScrollBar();
        // The horizontal bar counts pixels, so characters are converted by average width: 5
        // characters of 7 pixels move it by 35.
        horz->setValue(horz->value() + nChars * multi->fontMetrics().averageCharWidth());
    }
}

void CEdit::GetSel(int& nStartChar, int& nEndChar) const {
    nStartChar = nEndChar = 0;
    if (const QLineEdit* line = fw::LineOf(m_hWnd)) {
        // selectionStart() is -1 when nothing is selected, so the caret position stands for both
        // ends.
        if (line->hasSelectedText()) {
            nStartChar = line->selectionStart();
            nEndChar = nStartChar + static_cast<int>(line->selectedText().size());
        } else {
            nStartChar = nEndChar = line->cursorPosition();
        }
    } else if (const fw::MultiLineEdit* multi = fw::MultiOf(m_hWnd)) {
        const QTextCursor cursor = multi->textCursor();
        nStartChar = fw::ToPlatformPos(multi, cursor.selectionStart());
        nEndChar = fw::ToPlatformPos(multi, cursor.selectionEnd());
    }
}

DWORD CEdit::GetSel() const {
    int start = 0, end = 0;
    GetSel(start, end);
    // The start goes into the low word and the end into the high word: 3 to 7 gives 0x00070003.
    // Positions above 65535 lose their upper bits; the two-argument form keeps them whole.
    return static_cast<DWORD>(MAKEWPARAM(static_cast<WORD>(start), static_cast<WORD>(end)));
}

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL /*bNoScroll*/) {
    if (QLineEdit* line = fw::LineOf(m_hWnd)) {
        const int len = static_cast<int>(line->text().size());
        // -1 as the start removes the selection; an end of -1 means the end of the text.
        if (nStartChar < 0) {
            line->deselect();
            return;
        }
        if (nEndChar < 0) nEndChar = len;
        // The start may lie after the end: 7 and 3 in a longer text give setSelection(7, -4),
        // which selects backwards and leaves the caret at 3.
        const int a = std::clamp(nStartChar, 0, len), b = std::clamp(nEndChar, 0, len);
        line->setSelection(a, b - a);
    } else if (fw::MultiLineEdit* multi = fw::MultiOf(m_hWnd)) {
        QTextCursor cursor = multi->textCursor();
        if (nStartChar < 0) {
            cursor.clearSelection();
        } else {
            // Replaced by a platform length because FromPlatformPos converts it next: 0 and -1 on
            // "ab" above "cd" give 6, which becomes Qt position 5, the end of the text.
            if (nEndChar < 0) nEndChar = fw::PlatformLength(multi);
            // The first call moves anchor and caret together, the second only the caret. The
            // cursor is a copy, so the edit changes nothing until setTextCursor.
            cursor.setPosition(fw::FromPlatformPos(multi, nStartChar));
            cursor.setPosition(fw::FromPlatformPos(multi, nEndChar), QTextCursor::KeepAnchor);
        }
        multi->setTextCursor(cursor);
    }
}

void CEdit::ReplaceSel(const char* lpszNewText, BOOL /*bCanUndo*/) {
    QString text = fw::ToQString(lpszNewText);
    if (QLineEdit* line = fw::LineOf(m_hWnd)) {
        line->insert(text);
    } else if (fw::MultiLineEdit* multi = fw::MultiOf(m_hWnd)) {
        // Each break becomes one "\n", which Qt turns into a new block. insertPlainText passes
        // neither keyPressEvent nor insertFromMimeData, so the user's limit is not applied here.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        multi->insertPlainText(text);
    }
}

BOOL CEdit::SetReadOnly(BOOL bReadOnly) {
    if (QLineEdit* line = fw::LineOf(m_hWnd))
        line->setReadOnly(bReadOnly);
    else if (fw::MultiLineEdit* multi = fw::MultiOf(m_hWnd))
        multi->setReadOnly(bReadOnly);
    else
        return FALSE;
    return TRUE;
}

BOOL CEdit::GetModify() const {
    if (const QLineEdit* line = fw::LineOf(m_hWnd)) return line->isModified();
    if (const fw::MultiLineEdit* multi = fw::MultiOf(m_hWnd))
        return multi->document()->isModified();
    return FALSE;
}

// Sets the flag that GetModify reads. Qt raises it on the user's edits, so clearing it marks the
// point from which changes count.
void CEdit::SetModify(BOOL bModified) {
    if (QLineEdit* line = fw::LineOf(m_hWnd))
        line->setModified(bModified);
    else if (fw::MultiLineEdit* multi = fw::MultiOf(m_hWnd))
        multi->document()->setModified(bModified);
}

void CEdit::OnSetFocus(CWnd* pOldWnd) {
    // The base class handles the focus first, so the owner's handler runs after it.
    CWnd::OnSetFocus(pOldWnd);
    fw::NotifyParent(this, EN_SETFOCUS);
}

void CEdit::OnKillFocus(CWnd* pNewWnd) {
    CWnd::OnKillFocus(pNewWnd);
    fw::NotifyParent(this, EN_KILLFOCUS);
}
