// CPoint, CSize and CRect: the Win32 structures with the arithmetic the program uses.
#pragma once

#include <windows.h>

// Adds constructors and operators to SIZE but no data and no virtual functions, so the layout
// stays that of SIZE and a CSize can go wherever Win32 wants one. The operators take a plain SIZE
// by value, so raw structures and CSize objects mix freely.
class CSize : public SIZE {
public:
    CSize() { cx = cy = 0; }
    CSize(int x, int y)
    {
        cx = x;
        cy = y;
    }
    CSize(SIZE s)
    {
        cx = s.cx;
        cy = s.cy;
    }
    bool operator==(SIZE s) const { return cx == s.cx && cy == s.cy; }
    bool operator!=(SIZE s) const { return !(*this == s); }
    CSize operator+(SIZE s) const { return CSize(cx + s.cx, cy + s.cy); }
    CSize operator-(SIZE s) const { return CSize(cx - s.cx, cy - s.cy); }
};

class CPoint : public POINT {
public:
    CPoint() { x = y = 0; }
    CPoint(int ix, int iy)
    {
        x = ix;
        y = iy;
    }
    CPoint(POINT p)
    {
        x = p.x;
        y = p.y;
    }
    CPoint(SIZE s)
    {
        x = s.cx;
        y = s.cy;
    }
    // A mouse message's lParam: signed 16-bit coordinates.
    explicit CPoint(LPARAM lParam)
    {
        // LOWORD gives an unsigned value, so the cast to short restores the sign. A point 5 pixels
        // left of the origin arrives as 0xFFFB and becomes -5 instead of 65531.
        x = (short)LOWORD(lParam);
        y = (short)HIWORD(lParam);
    }
    void Offset(int dx, int dy)
    {
        x += dx;
        y += dy;
    }
    void Offset(POINT p)
    {
        x += p.x;
        y += p.y;
    }
    void SetPoint(int ix, int iy)
    {
        x = ix;
        y = iy;
    }
    bool operator==(POINT p) const { return x == p.x && y == p.y; }
    bool operator!=(POINT p) const { return !(*this == p); }
    CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
    CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
    // The difference of two points is a distance, hence CSize: (10, 20) - (4, 5) gives 6 by 15.
    // Subtracting a SIZE moves the point instead and stays a CPoint.
    CSize operator-(POINT p) const { return CSize(x - p.x, y - p.y); }
    CPoint operator-() const { return CPoint(-x, -y); }
    CPoint& operator+=(SIZE s)
    {
        x += s.cx;
        y += s.cy;
        return *this;
    }
    CPoint& operator-=(SIZE s)
    {
        x -= s.cx;
        y -= s.cy;
        return *this;
    }
    CPoint& operator+=(POINT p)
    {
        x += p.x;
        y += p.y;
        return *this;
    }
    CPoint& operator-=(POINT p)
    {
        x -= p.x;
        y -= p.y;
        return *this;
    }
};

// A RECT with no extra data. Right and bottom lie just outside the area, so the width is right -
// left with no + 1. The constructors keep edges as given, even reversed ones.
class CRect : public RECT {
public:
    CRect() { left = top = right = bottom = 0; }
    CRect(int l, int t, int r, int b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    CRect(const RECT& r) { ::CopyRect(this, &r); }
    CRect(LPCRECT p) { ::CopyRect(this, p); }
    CRect(POINT p, SIZE s)
    {
        left = p.x;
        top = p.y;
        right = p.x + s.cx;
        bottom = p.y + s.cy;
    }
    CRect(POINT tl, POINT br)
    {
        left = tl.x;
        top = tl.y;
        right = br.x;
        bottom = br.y;
    }

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division drops the half pixel: edges 0 and 5 give 2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    // Empty means no area, so (5, 5, 5, 9) and reversed rectangles count; IsRectNull asks for four
    // zeros.
    BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
    BOOL IsRectNull() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
    // The left and top edges are inside, the right and bottom edges are not, and a reversed
    // rectangle contains no point.
    BOOL PtInRect(POINT p) const { return ::PtInRect(this, p); }
    void SetRect(int l, int t, int r, int b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void SetRectEmpty() { left = top = right = bottom = 0; }
    void CopyRect(LPCRECT p) { ::CopyRect(this, p); }
    BOOL EqualRect(LPCRECT p) const { return ::EqualRect(this, p); }
    // Both opposite sides move, so the width grows by 2 * dx and the height by 2 * dy.
    void InflateRect(int dx, int dy) { ::InflateRect(this, dx, dy); }
    void InflateRect(int l, int t, int r, int b)
    {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    void DeflateRect(int dx, int dy) { ::InflateRect(this, -dx, -dy); }
    void DeflateRect(int l, int t, int r, int b)
    {
        left += l;
        top += t;
        right -= r;
        bottom -= b;
    }
    void OffsetRect(int dx, int dy) { ::OffsetRect(this, dx, dy); }
    void OffsetRect(POINT p) { ::OffsetRect(this, p.x, p.y); }
    void OffsetRect(SIZE s) { ::OffsetRect(this, s.cx, s.cy); }
    void MoveToXY(int x, int y)
    {
        // Right and bottom must change first because they need the old left and top. Moving (10,
        // 10, 30, 20) to (100, 50) adds 90 and 40, giving (100, 50, 120, 60), so the size is kept.
        right += x - left;
        bottom += y - top;
        left = x;
        top = y;
    }
    void MoveToXY(POINT p) { MoveToXY(p.x, p.y); }
    // Puts each axis in order on its own, as needed after a drag up or to the left, when Width or
    // Height would be negative.
    void NormalizeRect()
    {
        if (left > right) {
            LONG t = left;
            left = right;
            right = t;
        }
        if (top > bottom) {
            LONG t = top;
            top = bottom;
            bottom = t;
        }
    }
    // Without an overlap the result is FALSE and this rectangle becomes all zeros.
    BOOL IntersectRect(LPCRECT a, LPCRECT b) { return ::IntersectRect(this, a, b); }
    BOOL UnionRect(LPCRECT a, LPCRECT b) { return ::UnionRect(this, a, b); }
    // The result must be one rectangle, so b is cut away only where it spans a completely in one
    // direction. (0, 0, 100, 100) minus (50, 0, 150, 100) leaves (0, 0, 50, 100); minus (50, 50,
    // 150, 150) it stays whole.
    BOOL SubtractRect(LPCRECT a, LPCRECT b) { return ::SubtractRect(this, a, b); }
    bool operator==(const RECT& r) const { return ::EqualRect(this, &r) != 0; }
    bool operator!=(const RECT& r) const { return !(*this == r); }
    CRect& operator=(const RECT& r)
    {
        ::CopyRect(this, &r);
        return *this;
    }
};
