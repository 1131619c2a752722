/*
 * Gives value types that hold their coordinates directly and own nothing. CPoint, CSize and CRect
 * derive from the plain structs, so they go wherever POINT, SIZE or RECT is expected. The CRect
 * operators go through a few mutating members such as OffsetRect, IntersectRect and UnionRect. The
 * free functions at the end wrap the same arithmetic for plain RECT pointers and check for null
 * first, which members such as EqualRect and CopyRect leave to the caller. Edges are taken as
 * given: only NormalizeRect puts them in order.
 */
#pragma once
// Plain Win32-style value types shared by core and gui code: integer typedefs, COLORREF, and the
// geometry types POINT/SIZE/RECT with the class framework's CPoint/CSize/CRect operations.
// No Qt here. A RECT's right and bottom edges lie outside it: (0,0)-(10,10) covers 10x10 units.

#include <cstdint>
#include <cstring>

typedef int BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef unsigned int UINT;
typedef int INT;
// Fixed at 32 bits as on Windows; plain long has 64 bits on 64-bit Linux and macOS.
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef std::uintptr_t UINT_PTR;
typedef std::intptr_t INT_PTR;
typedef std::uintptr_t DWORD_PTR;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// A colour as 0x00BBGGRR.
typedef DWORD COLORREF;

// Masking keeps a component from spilling into its neighbour: RGB(255, 128, 0) is 0x000080FF,
// while a red of 256 wraps to 0.
inline constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
inline constexpr BYTE GetRValue(COLORREF c) {
    return static_cast<BYTE>(c & 0xFF);
}
inline constexpr BYTE GetGValue(COLORREF c) {
    return static_cast<BYTE>((c >> 8) & 0xFF);
}
inline constexpr BYTE GetBValue(COLORREF c) {
    return static_cast<BYTE>((c >> 16) & 0xFF);
}

// a * b / c rounded half away from zero, in 64 bits; -1 when c is 0 (as Win32 does).
inline constexpr int MulDiv(int a, int b, int c) {
    // A true quotient can also be -1, so a caller that must tell the two apart has to test c
    // itself.
    if (c == 0) return -1;
    // Widened before multiplying: 100000 * 100000 / 50000 gives 200000 although the product does
    // not fit 32 bits.
    const int64_t p = static_cast<int64_t>(a) * b;
    // The sign is set aside and the division done on magnitudes, because adding half the divisor
    // rounds correctly only for non-negative numbers.
    const bool negative = (p < 0) != (c < 0);
    const int64_t ap = p < 0 ? -p : p;
    const int64_t ac = c < 0 ? -static_cast<int64_t>(c) : c;
    // For 5 * 1 / 2 this is (5 + 1) / 2 = 3; for -5 * 1 / 2 it is the same 3, negated below to -3.
    const int64_t q = (ap + ac / 2) / ac;
    return static_cast<int>(negative ? -q : q);
}

struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef POINT* LPPOINT;
typedef const POINT* LPCPOINT;
typedef SIZE* LPSIZE;
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

class CSize : public SIZE {
public:
    constexpr CSize() : SIZE{0, 0} {}
    constexpr CSize(int x, int y) : SIZE{x, y} {}
    // Implicit on purpose of use: a plain SIZE can be passed or returned where a CSize is wanted.
    constexpr CSize(SIZE s) : SIZE(s) {}

    constexpr bool operator==(const SIZE& o) const { return cx == o.cx && cy == o.cy; }
    constexpr bool operator!=(const SIZE& o) const { return !(*this == o); }
    constexpr CSize& operator+=(SIZE s) {
        cx += s.cx, cy += s.cy;
        return *this;
    }
    constexpr CSize& operator-=(SIZE s) {
        cx -= s.cx, cy -= s.cy;
        return *this;
    }
    constexpr CSize operator+(SIZE s) const { return CSize(cx + s.cx, cy + s.cy); }
    constexpr CSize operator-(SIZE s) const { return CSize(cx - s.cx, cy - s.cy); }
    constexpr CSize operator-() const { return CSize(-cx, -cy); }
};

class CPoint : public POINT {
public:
    constexpr CPoint() : POINT{0, 0} {}
    constexpr CPoint(int x, int y) : POINT{x, y} {}
    constexpr CPoint(POINT p) : POINT(p) {}
    // Explicit, unlike the constructor from POINT, so a size becomes a position only where the
    // code spells it out.
    constexpr explicit CPoint(SIZE s) : POINT{s.cx, s.cy} {}

    // The other overloads and the compound operators end up here, so a change to how a point moves
    // belongs in this one.
    constexpr void Offset(int dx, int dy) { x += dx, y += dy; }
    constexpr void Offset(POINT p) { Offset(p.x, p.y); }
    constexpr void Offset(SIZE s) { Offset(s.cx, s.cy); }
    constexpr void SetPoint(int nx, int ny) { x = nx, y = ny; }

    constexpr bool operator==(const POINT& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const POINT& o) const { return !(*this == o); }
    constexpr CPoint& operator+=(SIZE s) {
        Offset(s);
        return *this;
    }
    constexpr CPoint& operator-=(SIZE s) {
        Offset(-s.cx, -s.cy);
        return *this;
    }
    constexpr CPoint& operator+=(POINT p) {
        Offset(p);
        return *this;
    }
    constexpr CPoint& operator-=(POINT p) {
        Offset(-p.x, -p.y);
        return *this;
    }
    constexpr CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
    constexpr CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
    constexpr CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
    // The difference of two points is a size, as in the class framework.
    constexpr CSize operator-(POINT p) const { return CSize(x - p.x, y - p.y); }
    constexpr CPoint operator-() const { return CPoint(-x, -y); }
};

// Adds operations only, no data and no virtual functions, so the size and the layout of the edges
// stay those of RECT.
class CRect : public RECT {
public:
    constexpr CRect() : RECT{0, 0, 0, 0} {}
    constexpr CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    constexpr CRect(const RECT& r) : RECT(r) {}
    // Null gives the all-zero rectangle. UnionRect below relies on this to treat a null input as
    // an empty one.
    constexpr CRect(LPCRECT r) : RECT(r ? *r : RECT{0, 0, 0, 0}) {}
    // The far edges are computed: (10,20) with size 30x40 gives (10,20)-(40,60).
    constexpr CRect(POINT topLeft, SIZE size)
        : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}
    constexpr CRect(POINT topLeft, POINT bottomRight)
        : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    // No +1 is needed since the right edge is outside. The result is negative while left > right;
    // call NormalizeRect first if the order is unknown.
    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr CSize Size() const { return CSize(Width(), Height()); }
    constexpr CPoint TopLeft() const { return CPoint(left, top); }
    constexpr CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division drops the half toward zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
    // The sum of two opposite edges must fit 32 bits.
    constexpr CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

    // Empty: no area (right <= left or bottom <= top). Null: all four edges 0.
    constexpr BOOL IsRectEmpty() const { return right <= left || bottom <= top; }
    // Stricter than empty: (5,5)-(5,5) is empty but not null.
    constexpr BOOL IsRectNull() const { return !left && !top && !right && !bottom; }
    // Right and bottom edges are outside.
    constexpr BOOL PtInRect(POINT p) const {
        // (0,0)-(10,10) holds (9,9) but not (10,10), so of two rectangles sharing an edge only one
        // claims a point on it. With edges out of order no point is inside.
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    // Compares edges, not areas: two empty rectangles at different places are unequal. r must not
    // be null.
    constexpr BOOL EqualRect(LPCRECT r) const {
        return left == r->left && top == r->top && right == r->right && bottom == r->bottom;
    }

    constexpr void SetRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
    constexpr void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    constexpr void CopyRect(LPCRECT r) { *static_cast<RECT*>(this) = *r; }

    // Each side moves by the full amount, so the width grows by 2 * dx: (10,10)-(20,20) inflated
    // by 2, 3 becomes (8,7)-(22,23). Negative amounts shrink it.
    constexpr void InflateRect(int dx, int dy) { left -= dx, top -= dy, right += dx, bottom += dy; }
    constexpr void InflateRect(SIZE s) { InflateRect(s.cx, s.cy); }
    constexpr void InflateRect(int l, int t, int r, int b) {
        left -= l, top -= t, right += r, bottom += b;
    }
    // The four edges of r serve as margins here, one for each side, not as a position.
    constexpr void InflateRect(LPCRECT r) { InflateRect(r->left, r->top, r->right, r->bottom); }
    // Nothing stops the edges from crossing: edges 0 and 10 deflated by 6 become 6 and 4, which
    // IsRectEmpty then reports as empty.
    constexpr void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    constexpr void DeflateRect(SIZE s) { InflateRect(-s.cx, -s.cy); }
    constexpr void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
    constexpr void DeflateRect(LPCRECT r) { DeflateRect(r->left, r->top, r->right, r->bottom); }
    constexpr void OffsetRect(int dx, int dy) { left += dx, top += dy, right += dx, bottom += dy; }
    constexpr void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    constexpr void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
    // right must be updated while left still has its old value. Moving 10..30 to 5 gives right =
    // 30 + (5 - 10) = 25 and keeps the width of 20; setting left first would leave right at 30.
    constexpr void MoveToX(int x) { right += x - left, left = x; }
    constexpr void MoveToY(int y) { bottom += y - top, top = y; }
    constexpr void MoveToXY(int x, int y) { MoveToX(x), MoveToY(y); }
    constexpr void MoveToXY(POINT p) { MoveToXY(p.x, p.y); }

    // Swaps edges so that left <= right and top <= bottom.
    constexpr void NormalizeRect() {
        if (left > right) {
            const LONG t = left;
            left = right, right = t;
        }
        if (top > bottom) {
            const LONG t = top;
            top = bottom, bottom = t;
        }
    }
    // The common part; an empty result sets all edges to 0 and returns FALSE (as Win32 does).
    constexpr BOOL IntersectRect(LPCRECT a, LPCRECT b) {
        // Larger near edges and smaller far edges: (0,0)-(10,10) and (5,5)-(20,20) give
        // (5,5)-(10,10). The result is built apart from this object because a or b may point to
        // it, as in operator&=.
        const CRect r(a->left > b->left ? a->left : b->left, a->top > b->top ? a->top : b->top,
                      a->right < b->right ? a->right : b->right,
                      a->bottom < b->bottom ? a->bottom : b->bottom);
        // Rectangles that only touch end here too: 0..10 and 10..20 give 10..10, which has no
        // width.
        if (r.IsRectEmpty()) {
            SetRectEmpty();
            return FALSE;
        }
        *this = r;
        return TRUE;
    }
    // The smallest rectangle holding both; empty inputs are ignored.
    constexpr BOOL UnionRect(LPCRECT a, LPCRECT b) {
        // Copies, because operator|= passes this object as an input and the code below overwrites
        // it.
        const CRect ra(a), rb(b);
        // Without this case an empty (0,0)-(0,0) would stretch the union with (5,5)-(10,10) to
        // (0,0)-(10,10). When both are empty the result is all zeros, whatever edges they had.
        if (ra.IsRectEmpty()) {
            *this = rb.IsRectEmpty() ? CRect() : rb;
        } else if (rb.IsRectEmpty()) {
            *this = ra;
        } else {
            // The gap between the inputs is covered as well: (0,0)-(10,10) and (20,5)-(30,15) give
            // (0,0)-(30,15).
            SetRect(ra.left < rb.left ? ra.left : rb.left, ra.top < rb.top ? ra.top : rb.top,
                    ra.right > rb.right ? ra.right : rb.right,
                    ra.bottom > rb.bottom ? ra.bottom : rb.bottom);
        }
        return !IsRectEmpty();
    }

    // Lets a CRect be passed straight to functions taking a RECT pointer. The pointer refers to
    // this object, so writes through it change the rectangle and it must not outlive it.
    constexpr operator LPRECT() { return this; }
    constexpr operator LPCRECT() const { return this; }

    constexpr bool operator==(const RECT& o) const { return EqualRect(&o); }
    constexpr bool operator!=(const RECT& o) const { return !EqualRect(&o); }
    constexpr CRect& operator+=(POINT p) {
        OffsetRect(p);
        return *this;
    }
    constexpr CRect& operator+=(SIZE s) {
        OffsetRect(s);
        return *this;
    }
    constexpr CRect& operator-=(POINT p) {
        OffsetRect(-p.x, -p.y);
        return *this;
    }
    constexpr CRect& operator-=(SIZE s) {
        OffsetRect(-s.cx, -s.cy);
        return *this;
    }
    // When the two do not overlap, this rectangle becomes all zeros and its position is lost.
    constexpr CRect& operator&=(const RECT& r) {
        IntersectRect(this, &r);
        return *this;
    }
    constexpr CRect& operator|=(const RECT& r) {
        UnionRect(this, &r);
        return *this;
    }
    constexpr CRect operator+(POINT p) const {
        CRect r(*this);
        r += p;
        return r;
    }
    constexpr CRect operator+(SIZE s) const {
        CRect r(*this);
        r += s;
        return r;
    }
    constexpr CRect operator-(POINT p) const {
        CRect r(*this);
        r -= p;
        return r;
    }
    constexpr CRect operator-(SIZE s) const {
        CRect r(*this);
        r -= s;
        return r;
    }
    // The result goes to a separate rectangle, so both operands keep their values.
    constexpr CRect operator&(const RECT& o) const {
        CRect r;
        r.IntersectRect(this, &o);
        return r;
    }
    constexpr CRect operator|(const RECT& o) const {
        CRect r;
        r.UnionRect(this, &o);
        return r;
    }
};

// The Win32 rectangle functions over RECT.
inline BOOL SetRect(LPRECT r, int l, int t, int rr, int b) {
    if (!r) return FALSE;
    *r = RECT{l, t, rr, b};
    return TRUE;
}
inline BOOL SetRectEmpty(LPRECT r) {
    return SetRect(r, 0, 0, 0, 0);
}
inline BOOL CopyRect(LPRECT dst, LPCRECT src) {
    // Checked before the write, so dst keeps its contents when src is null.
    if (!dst || !src) return FALSE;
    *dst = *src;
    return TRUE;
}
inline BOOL IsRectEmpty(LPCRECT r) {
    // A null pointer counts as empty, so a FALSE result also means that r can be dereferenced.
    return !r || CRect(*r).IsRectEmpty();
}
inline BOOL PtInRect(LPCRECT r, POINT p) {
    return r && CRect(*r).PtInRect(p);
}
inline BOOL EqualRect(LPCRECT a, LPCRECT b) {
    // A null pointer equals nothing, not even another null.
    return a && b && CRect(*a).EqualRect(b);
}
inline BOOL OffsetRect(LPRECT r, int dx, int dy) {
    if (!r) return FALSE;
    static_cast<CRect*>(r)->OffsetRect(dx, dy);
    return TRUE;
}
inline BOOL InflateRect(LPRECT r, int dx, int dy) {
    if (!r) return FALSE;
    static_cast<CRect*>(r)->InflateRect(dx, dy);
    return TRUE;
}
inline BOOL IntersectRect(LPRECT dst, LPCRECT a, LPCRECT b) {
    // Stricter than the member UnionRect: a null input is refused and dst left alone, not taken as
    // empty. The same test guards the union below.
    if (!dst || !a || !b) return FALSE;
    CRect r;
    // With no overlap this is FALSE, yet dst is still overwritten, with zeros.
    const BOOL ok = r.IntersectRect(a, b);
    *dst = r;
    return ok;
}
inline BOOL UnionRect(LPRECT dst, LPCRECT a, LPCRECT b) {
    // dst is written only after the union is complete, so it may be the same rectangle as a or b.
    if (!dst || !a || !b) return FALSE;
    CRect r;
    const BOOL ok = r.UnionRect(a, b);
    *dst = r;
    return ok;
}

// A font's description in logical units (see CFont in framework/core/GdiObjects.h).
inline constexpr int LF_FACESIZE = 32;
struct LOGFONT {
    LONG lfHeight; // < 0: character (em) height; > 0: cell height (ascent + descent); 0: default
    LONG lfWidth;  // average character width; 0: from the height
    LONG lfEscapement;  // text angle, tenths of a degree counter-clockwise
    LONG lfOrientation; // character angle, tenths of a degree
    LONG lfWeight;      // 0 default, 400 normal, 700 bold
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    // The zero takes one of the 32 bytes, which leaves at most 31 for the name.
    char lfFaceName[LF_FACESIZE]; // system text (Windows-1250), zero-terminated
};
typedef LOGFONT* LPLOGFONT;
typedef const LOGFONT* LPCLOGFONT;
