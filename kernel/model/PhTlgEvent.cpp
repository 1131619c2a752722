/*
 * Keeps a telegram event's signal bits and shows them as one line of text or as a painted block.
 * The system looked up from m_nType supplies the signal names, their count and the text form, so
 * most methods begin with that lookup. For painting, the largest name extent and the available
 * width give a grid of cells, each a name with a mark below it, filled when the signal is set.
 * Measuring and painting share GetPhTlgBlockGeometry, and both need the graphics font selected
 * before anything is measured.
 */
#include "kernel/model/PhTlgEvent.h"

#include "framework/core/Archive.h"
#include "framework/core/DC.h"
#include "kernel/model/PhTlgSystems.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_SERIAL(CPhTlgEvent, CPhEvent, 0)

PhTlgBlockGeometry GetPhTlgBlockGeometry(CSize nameSize, int width, int sigCount) {
    PhTlgBlockGeometry g;
    g.nameWidth = std::max<int>(nameSize.cx, 0);
    g.nameHeight = std::max<int>(nameSize.cy, 0);
    // The mark's height also serves as the gap between columns. A 40 x 16 name gives a mark 10
    // high, cells 50 wide and rows 26 high.
    g.markHeight = g.nameWidth / 4;
    g.cellWidth = g.nameWidth + g.markHeight;
    g.rowHeight = g.nameHeight + g.markHeight;
    sigCount = std::max(sigCount, 0);
    // A context that measures nothing gives empty cells: every column fits then.
    const int fitting = g.cellWidth > 0 ? std::max(width, 0) / g.cellWidth : sigCount;
    // Rounded up to whole groups of four: 10 signals ask for 12 columns.
    const int needed = (sigCount + 3) / 4 * 4;
    // Rounded down to a multiple of four, but never below 4, even if those columns overrun the
    // width; this also keeps the division below from being by zero. With 50-pixel cells, width 430
    // and 10 signals, 8 columns fit and make 2 rows.
    g.columns = std::max(std::min(fitting, needed) / 4 * 4, 4);
    g.rows = (sigCount + g.columns - 1) / g.columns;
    return g;
}

namespace {

// The signal's number when it is set, else "_".
void AppendNumberOrGap(CString& text, const CPhTlgEvent& e, int nSig, int number) {
    if (e.IsSigSet(nSig))
        text.AppendFormat("%d", number);
    else
        text += '_';
}

// The signal lists of the full one-line text, one per text form.
void AppendLetters(CString& text, const CPhTlgEvent& e, const PhTlgSystem& system) {
    for (int s = 0; s < system.SigCount(); ++s) {
        // Groups of four are numbered from 1, so signal 4 opens "@2"; a set signal shows the first
        // letter of its name.
        if (s % 4 == 0) text.AppendFormat("@%d", s / 4 + 1);
        text += e.IsSigSet(s) ? system.names[s][0] : '_';
    }
}

void AppendPairs(CString& text, const CPhTlgEvent& e) {
    text += "@A";
    // Bits 0..3 are numbered 1..4 after "@A"; bits 4..11 start again at 1 after "@B".
    for (int s = 0; s < 4; ++s) AppendNumberOrGap(text, e, s, s + 1);
    text += "@B";
    for (int s = 4; s < 12; ++s) AppendNumberOrGap(text, e, s, s - 3);
    // bits 12..43: pairs of switch-on (Z) and switch-off (V); "s" when both are set
    for (int p = 0; p < 16; ++p) {
        const int first = 12 + 2 * p;
        // True for every second pair, so each "@" group covers four bits, as in the other forms.
        // Pair p = 3 holds bits 18 and 19, and with only bit 18 set it reads "4Z".
        if (first % 4 == 0) text += '@';
        const bool on = e.IsSigSet(first), off = e.IsSigSet(first + 1);
        if (on && off)
            text.AppendFormat("%ds", p + 1);
        else if (on)
            text.AppendFormat("%dZ", p + 1);
        else if (off)
            text.AppendFormat("%dV", p + 1);
        else
            text += "__";
    }
}

void AppendNumbers(CString& text, const CPhTlgEvent& e, const PhTlgSystem& system) {
    for (int s = 0; s < system.SigCount(); ++s) {
        if (s % 4 == 0) text += '@';
        AppendNumberOrGap(text, e, s, s + 1);
    }
}

} // namespace

void CPhTlgEvent::Create(const CPhEvent* pOther) {
    CPhEvent::Create(pOther);
    // An event of another class gives only what the base copy takes; the recording and the signals
    // stay as they were.
    if (!pOther || !pOther->IsKindOf(RUNTIME_CLASS(CPhTlgEvent))) return;
    const auto* other = static_cast<const CPhTlgEvent*>(pOther);
    m_nRecording = other->m_nRecording;
    std::memcpy(m_bySignals, other->m_bySignals, sizeof m_bySignals);
}

void CPhTlgEvent::GetTypeName(CString& name) const {
    name = GetPhTlgSystem(m_nType).name;
}

int CPhTlgEvent::GetSize(CDC& dc, int width) const {
    GraphicsFont font(dc);
    const int block = GetTlgSize(dc, width).cy;
    // Half a block of extra height is added below the caption and block: a block of 60 adds 90.
    return GetCaptSize(dc, width) + block + block / 2;
}

int CPhTlgEvent::Paint(CDC& dc, const CRect& rect, COLORREF textColor, COLORREF bkColor) const {
    GraphicsFont font(dc);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(textColor);
    CBrush background(bkColor);
    dc.FillRect(rect, &background);
    CPen pen(PS_SOLID, 1, textColor);
    CPen* oldPen = dc.SelectObject(&pen);

    const int c = dc.GetTextExtent("C", 1).cx;
    const int k = PaintTlgCapt(dc, rect.left + c, rect.top);
    // PaintTlgBits takes this rectangle by reference and moves its bottom to the end of the block,
    // from which the height returned below is computed.
    CRect block(rect.left + c, rect.top + k, rect.right, rect.bottom);
    PaintTlgBits(dc, block, textColor);

    // The old pen goes back before `pen` is destroyed, because a GDI object must not be deleted
    // while it is selected.
    if (oldPen) dc.SelectObject(oldPen);
    return block.bottom - rect.top;
}

void CPhTlgEvent::GetString(CString& text, int full) const {
    text.Empty();
    // A time of 0 counts as no time and leaves the text without a date.
    if (m_time != 0) text = DateTimeStr(m_time);
    // The type's low four bits name the system; the others are left to the recorder.
    const PhTlgSystem& system = GetPhTlgSystem(m_nType & 15);
    if (system.form == PhTlgTextForm::Unknown) {
        text += "@???";
        return;
    }
    if (!full) return;
    switch (system.form) {
    case PhTlgTextForm::Letters:
        AppendLetters(text, *this, system);
        break;
    case PhTlgTextForm::Pairs:
        AppendPairs(text, *this);
        break;
    case PhTlgTextForm::Numbers:
        AppendNumbers(text, *this, system);
        break;
    // Already handled by the return above; listed so that the switch names each form.
    case PhTlgTextForm::Unknown:
        break;
    }
}

int CPhTlgEvent::GetCaptSize(CDC& dc, int) const {
    return dc.GetTextExtent("3", 1).cy;
}

int CPhTlgEvent::PaintTlgCapt(CDC& dc, int x, int y) const {
    const CSize c = dc.GetTextExtent("C", 1);
    CString name;
    GetTypeName(name);
    dc.TextOut(x, y, name);
    const CString when = DayDateTimeStr(m_time);
    dc.TextOut(x + 5 * c.cx, y, when);
    // Placed by character count in widths of "C", not by the measured text: with x 10, "C" 8 wide
    // and a date of 20 characters, the date starts at 50 and the extension at 250.
    PaintTlgCaptExt(dc, x + 5 * c.cx + (when.GetLength() + 5) * c.cx, y);
    return c.cy;
}

void CPhTlgEvent::PaintTlgCaptExt(CDC&, int, int) const {}

int CPhTlgEvent::IsValidTlg() const {
    return GetPhTlgSystemNo(m_nType) >= 1 ? 1 : 0;
}

void CPhTlgEvent::Serialize(CArchive& ar) {
    CPhEvent::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_nRecording;
        // The signals are stored as raw bytes with no length before them, so the size of
        // m_bySignals is part of the archive format, and reading must keep the same order.
        ar.Write(m_bySignals, sizeof m_bySignals);
    } else {
        ar >> m_nRecording;
        ar.Read(m_bySignals, sizeof m_bySignals);
    }
}

int CPhTlgEvent::GetSigCount() const {
    return GetPhTlgSystem(m_nType).SigCount();
}

void CPhTlgEvent::GetSigName(CString& name, int nSig) const {
    const PhTlgSystem& system = GetPhTlgSystem(m_nType);
    // A number outside the system's signals gives an empty name instead of reading past the list.
    name = nSig >= 0 && nSig < system.SigCount() ? system.names[nSig] : "";
}

CSize CPhTlgEvent::GetSigSize(CDC& dc) const {
    CSize largest;
    for (const char* name : GetPhTlgSystem(m_nType).names) {
        const CSize size = dc.GetTextExtent(name, static_cast<int>(std::strlen(name)));
        // Width and height are taken separately, so the result may belong to no single name but
        // has room for each of them.
        largest.cx = std::max(largest.cx, size.cx);
        largest.cy = std::max(largest.cy, size.cy);
    }
    return largest;
}

CSize CPhTlgEvent::GetTlgSize(CDC& dc, int width) const {
    return GetPhTlgBlockGeometry(GetSigSize(dc), width, GetSigCount()).Size();
}

void CPhTlgEvent::PaintTlgBits(CDC& dc, CRect& rect, COLORREF color) const {
    const PhTlgSystem& system = GetPhTlgSystem(m_nType);
    const PhTlgBlockGeometry g =
        GetPhTlgBlockGeometry(GetSigSize(dc), rect.Width(), system.SigCount());
    CBrush mark(color);
    for (int s = 0; s < system.SigCount(); ++s) {
        // Cells fill row by row: with 8 columns, cells 50 wide and rows 26 high, signal 9 lies 50
        // right of and 26 below the corner.
        const int x = rect.left + s % g.columns * g.cellWidth;
        const int y = rect.top + s / g.columns * g.rowHeight;
        const char* name = system.names[s];
        dc.TextOut(x, y, name, static_cast<int>(std::strlen(name)));
        const CRect cell(x, y + g.nameHeight, x + g.nameWidth, y + g.nameHeight + g.markHeight);
        if (IsSigSet(s)) {
            dc.FillRect(cell, &mark);
        } else {
            // an outline with its right and bottom edges one pixel inside the mark
            const POINT frame[] = {{cell.left, cell.top},
                                   {cell.right - 1, cell.top},
                                   {cell.right - 1, cell.bottom - 1},
                                   {cell.left, cell.bottom - 1},
                                   {cell.left, cell.top}};
            dc.Polyline(frame, 5);
        }
    }
    // Replaces the caller's bottom edge and leaves one empty row under the block: 2 rows of 26 end
    // 78 below the top.
    rect.bottom = rect.top + (g.rows + 1) * g.rowHeight;
}
