// GDI wrappers: CGdiObject and its kinds (pen, brush, font, bitmap, region), and CDC with separate output
// and attribute contexts. Drawing calls are virtual so a test can record them; state setters apply to both
// contexts, queries (device caps, text metrics) read the attribute context.
#pragma once

#include <windows.h>

#include "framework/Geometry.h"
#include "framework/Object.h"
#include "framework/String.h"

// Declared here because this header needs just pointers to them before their definitions; calling
// through a CWnd takes its own header.
class CWnd;
class CDC;

// Holds one GDI handle and deletes it on destruction unless Detach was called first. The derived
// kinds add create functions and a typed conversion but no data, so a wrapper is no more than its
// handle.
class CGdiObject : public CObject {
    DECLARE_DYNAMIC(CGdiObject)
public:
    CGdiObject() = default;
    ~CGdiObject() override { DeleteObject(); }
    // Copying is forbidden because two wrappers would delete the same handle.
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    // Writing this field directly bypasses Attach: the old object is not deleted, and the new one
    // will be when the wrapper dies.
    HGDIOBJ m_hObject = nullptr;
    // Lets a wrapper be passed straight to Windows functions. The handle is lent, so it must not
    // outlive the wrapper.
    operator HGDIOBJ() const { return m_hObject; }
    HGDIOBJ GetSafeHandle() const;
    // A temporary object (freed when the main loop goes idle) for a handle the framework does not own.
    static CGdiObject* FromHandle(HGDIOBJ h);
    BOOL Attach(HGDIOBJ h);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    BOOL CreateStockObject(int nIndex);
    // Returns the number of bytes stored in lpObject, or 0 on failure.
    int GetObject(int nCount, LPVOID lpObject) const { return ::GetObjectA(m_hObject, nCount, lpObject); }
};

class CPen : public CGdiObject {
    DECLARE_DYNAMIC(CPen)
public:
    CPen() = default;
    // A constructor cannot return failure, so check m_hObject for null when creation might fail.
    CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
    static CPen* FromHandle(HPEN h);
    // Can be called again on the same wrapper: the new pen is created first and the old one is
    // deleted when Attach takes over. The old pen must not be selected into a context at that
    // moment, or Windows cannot delete it properly.
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor)
    {
        return Attach(::CreatePen(nPenStyle, nWidth, crColor));
    }
    BOOL CreatePenIndirect(LPLOGPEN lpLogPen) { return Attach(::CreatePenIndirect(lpLogPen)); }
    operator HPEN() const { return (HPEN)m_hObject; }
};

class CBitmap;

class CBrush : public CGdiObject {
    DECLARE_DYNAMIC(CBrush)
public:
    CBrush() = default;
    // Explicit because COLORREF is a plain integer type, and a number should not turn into a brush
    // unnoticed.
    explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
    static CBrush* FromHandle(HBRUSH h);
    BOOL CreateSolidBrush(COLORREF crColor) { return Attach(::CreateSolidBrush(crColor)); }
    // The gaps between hatch lines follow the context's background mode and colour when the brush
    // is used.
    BOOL CreateHatchBrush(int nIndex, COLORREF crColor) { return Attach(::CreateHatchBrush(nIndex, crColor)); }
    BOOL CreatePatternBrush(CBitmap* pBitmap);
    BOOL CreateSysColorBrush(int nIndex) { return Attach(::GetSysColorBrush(nIndex)); }
    operator HBRUSH() const { return (HBRUSH)m_hObject; }
};

class CFont : public CGdiObject {
    DECLARE_DYNAMIC(CFont)
public:
    static CFont* FromHandle(HFONT h);
    BOOL CreateFontIndirect(const LOGFONTA* lpLogFont) { return Attach(::CreateFontIndirectA(lpLogFont)); }
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                    BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                    BYTE nQuality, BYTE nPitchAndFamily, LPCSTR lpszFacename)
    {
        return Attach(::CreateFontA(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline,
                                    cStrikeOut, nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily,
                                    lpszFacename));
    }
    // nPointSize in tenths of a point, converted with the DC's (or the screen's) vertical resolution.
    BOOL CreatePointFont(int nPointSize, LPCSTR lpszFaceName, CDC* pDC = nullptr);
    // Reads back the logical font, with its height in logical units: a font made by
    // CreatePointFont with 120 on a 96 dpi screen reports lfHeight -16, not 120.
    int GetLogFont(LOGFONTA* pLogFont) const { return ::GetObjectA(m_hObject, sizeof(LOGFONTA), pLogFont); }
    operator HFONT() const { return (HFONT)m_hObject; }
};

class CBitmap : public CGdiObject {
    DECLARE_DYNAMIC(CBitmap)
public:
    static CBitmap* FromHandle(HBITMAP h);
    BOOL LoadBitmap(UINT nIDResource);
    BOOL LoadBitmap(LPCSTR lpszResourceName);
    // With lpBits null the pixels start out undefined, so paint the bitmap before showing it.
    BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits)
    {
        return Attach(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
    }
    // The format follows what pDC has selected. A new memory context holds a monochrome bitmap, so
    // passing that one yields a monochrome result; pass the window or screen context to get
    // colour.
    BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
    int GetBitmap(BITMAP* pBitMap) const { return ::GetObjectA(m_hObject, sizeof(BITMAP), pBitMap); }
    CSize GetSize() const;
    operator HBITMAP() const { return (HBITMAP)m_hObject; }
};

// Right and bottom edges lie outside a rectangular region: CreateRectRgn(0, 0, 10, 5) contains x 0
// to 9 and y 0 to 4, so PtInRegion(10, 0) is false.
class CRgn : public CGdiObject {
    DECLARE_DYNAMIC(CRgn)
public:
    static CRgn* FromHandle(HRGN h);
    BOOL CreateRectRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateRectRgn(x1, y1, x2, y2)); }
    BOOL CreateRectRgnIndirect(LPCRECT r) { return Attach(::CreateRectRgnIndirect(r)); }
    BOOL CreateEllipticRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateEllipticRgn(x1, y1, x2, y2)); }
    BOOL CreateEllipticRgnIndirect(LPCRECT r) { return Attach(::CreateEllipticRgnIndirect(r)); }
    // nMode is ALTERNATE or WINDING and decides which parts are inside when the outline crosses
    // itself. The last point is joined to the first automatically.
    BOOL CreatePolygonRgn(const POINT* pts, int nCount, int nMode)
    {
        return Attach(::CreatePolygonRgn(pts, nCount, nMode));
    }
    BOOL CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3)
    {
        return Attach(::CreateRoundRectRgn(x1, y1, x2, y2, x3, y3));
    }
    // The region must exist already (CreateRectRgn(0, 0, 0, 0) first), as with ::CombineRgn.
    int CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode)
    {
        // The result overwrites this region and keeps its handle, so this region may also be one
        // of the sources. The return value is the kind of region, such as NULLREGION for an empty
        // result, or ERROR.
        return ::CombineRgn((HRGN)m_hObject, (HRGN)pRgn1->GetSafeHandle(), (HRGN)pRgn2->GetSafeHandle(), nCombineMode);
    }
    int CopyRgn(const CRgn* pSrc)
    {
        // RGN_COPY reads just the first source, hence the null second one. This region must hold a
        // handle beforehand here too.
        return ::CombineRgn((HRGN)m_hObject, (HRGN)pSrc->GetSafeHandle(), nullptr, RGN_COPY);
    }
    // Changes the existing region in place, whereas CreateRectRgn makes a new handle and deletes
    // the old one.
    void SetRectRgn(int x1, int y1, int x2, int y2) { ::SetRectRgn((HRGN)m_hObject, x1, y1, x2, y2); }
    int OffsetRgn(int x, int y) { return ::OffsetRgn((HRGN)m_hObject, x, y); }
    int GetRgnBox(LPRECT r) const { return ::GetRgnBox((HRGN)m_hObject, r); }
    BOOL PtInRegion(int x, int y) const { return ::PtInRegion((HRGN)m_hObject, x, y); }
    BOOL PtInRegion(POINT p) const { return ::PtInRegion((HRGN)m_hObject, p.x, p.y); }
    BOOL EqualRgn(const CRgn* p) const { return ::EqualRgn((HRGN)m_hObject, (HRGN)p->GetSafeHandle()); }
    operator HRGN() const { return (HRGN)m_hObject; }
};

// Attach and FromHandle set both handles to one context; the SetAttribDC and SetOutputDC functions
// can split them. Two separate contexts share no fonts, colours or mapping, so state set on one
// directly through its handle makes measurements and drawing disagree.
class CDC : public CObject {
    DECLARE_DYNAMIC(CDC)
public:
    CDC() = default;
    ~CDC() override;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC m_hDC = nullptr;        // output
    HDC m_hAttribDC = nullptr;  // attributes: device caps, text metrics
    // StartDoc and EndDoc leave this flag alone, so IsPrinting reports just what was stored here.
    BOOL m_bPrinting = FALSE;
    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const;
    static CDC* FromHandle(HDC hDC);
    BOOL Attach(HDC hDC);
    HDC Detach();
    // These four functions change one handle and nothing more. The permanent map and m_bOwnsDC
    // stay as they were, and no context is deleted or released, whatever the names suggest.
    virtual void SetAttribDC(HDC hDC) { m_hAttribDC = hDC; }
    virtual void SetOutputDC(HDC hDC) { m_hDC = hDC; }
    virtual void ReleaseAttribDC() { m_hAttribDC = nullptr; }
    virtual void ReleaseOutputDC() { m_hDC = nullptr; }
    BOOL IsPrinting() const { return m_bPrinting; }

    BOOL CreateCompatibleDC(CDC* pDC);
    BOOL CreateDC(LPCSTR lpszDriverName, LPCSTR lpszDeviceName, LPCSTR lpszOutput, const void* lpInitData);
    BOOL DeleteDC();
    virtual int SaveDC();
    virtual BOOL RestoreDC(int nSavedDC);

    // Objects.
    virtual CGdiObject* SelectStockObject(int nIndex);
    // Returns the previous pen so it can be selected back, which must happen before the new pen is
    // deleted. The returned wrapper is temporary; to keep the old pen beyond the next cleanup,
    // store its HPEN. The brush, font and bitmap forms follow the same rule.
    CPen* SelectObject(CPen* pPen) { return CPen::FromHandle((HPEN)SelectGdiObject(pPen->GetSafeHandle())); }
    CBrush* SelectObject(CBrush* pBrush)
    {
        return CBrush::FromHandle((HBRUSH)SelectGdiObject(pBrush->GetSafeHandle()));
    }
    CFont* SelectObject(CFont* pFont) { return CFont::FromHandle((HFONT)SelectGdiObject(pFont->GetSafeHandle())); }
    CBitmap* SelectObject(CBitmap* pBitmap)
    {
        return CBitmap::FromHandle((HBITMAP)SelectGdiObject(pBitmap->GetSafeHandle()));
    }
    CGdiObject* SelectObject(CGdiObject* pObject)
    {
        return CGdiObject::FromHandle(SelectGdiObject(pObject->GetSafeHandle()));
    }
    // A region becomes the clipping area and is not held as a selected object, so this returns the
    // kind of region and there is nothing to select back.
    int SelectObject(CRgn* pRgn) { return SelectClipRgn(pRgn); }
    // SelectStockObject and the SelectObject overloads other than the region one pass through
    // here, so one override catches them.
    virtual HGDIOBJ SelectGdiObject(HGDIOBJ hObject);
    // The current objects are read from the output context, unlike the colour and mode getters
    // below, which read the attribute context.
    CPen* GetCurrentPen() const { return CPen::FromHandle((HPEN)::GetCurrentObject(m_hDC, OBJ_PEN)); }
    CBrush* GetCurrentBrush() const { return CBrush::FromHandle((HBRUSH)::GetCurrentObject(m_hDC, OBJ_BRUSH)); }
    CFont* GetCurrentFont() const { return CFont::FromHandle((HFONT)::GetCurrentObject(m_hDC, OBJ_FONT)); }

    // State (both contexts).
    virtual COLORREF SetTextColor(COLORREF crColor);
    virtual COLORREF SetBkColor(COLORREF crColor);
    virtual int SetBkMode(int nBkMode);
    virtual UINT SetTextAlign(UINT nFlags);
    virtual int SetMapMode(int nMapMode);
    virtual CPoint SetViewportOrg(int x, int y);
    virtual CPoint SetWindowOrg(int x, int y);
    // Extents take effect just in the MM_ISOTROPIC and MM_ANISOTROPIC modes, so call SetMapMode
    // first. In isotropic mode set the window extent before the viewport extent.
    virtual CSize SetViewportExt(int cx, int cy);
    virtual CSize SetWindowExt(int cx, int cy);
    virtual int SetStretchBltMode(int nMode);
    virtual int SetPolyFillMode(int nMode);
    virtual int SetROP2(int nDrawMode);
    // Matches what SetTextColor returns, as that also answers from the attribute context.
    COLORREF GetTextColor() const { return ::GetTextColor(m_hAttribDC); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hAttribDC); }
    int GetBkMode() const { return ::GetBkMode(m_hAttribDC); }
    int GetMapMode() const { return ::GetMapMode(m_hAttribDC); }

    // Queries (attribute context).
    virtual int GetDeviceCaps(int nIndex) const;
    virtual CSize GetTextExtent(LPCSTR lpszString, int nCount) const;
    CSize GetTextExtent(const CString& str) const { return GetTextExtent(str, str.GetLength()); }
    virtual BOOL GetTextMetrics(LPTEXTMETRICA lpMetrics) const;
    void LPtoDP(LPPOINT lpPoints, int nCount = 1) const { ::LPtoDP(m_hAttribDC, lpPoints, nCount); }
    void DPtoLP(LPPOINT lpPoints, int nCount = 1) const { ::DPtoLP(m_hAttribDC, lpPoints, nCount); }
    // A RECT is laid out as two POINTs, left and top, then right and bottom, so a count of 2
    // converts both corners. Where the y axis points up, top can end up greater than bottom.
    void LPtoDP(LPRECT lpRect) const { ::LPtoDP(m_hAttribDC, (LPPOINT)lpRect, 2); }
    void DPtoLP(LPRECT lpRect) const { ::DPtoLP(m_hAttribDC, (LPPOINT)lpRect, 2); }

    // Clipping.
    virtual int SelectClipRgn(CRgn* pRgn);
    virtual int IntersectClipRect(int x1, int y1, int x2, int y2);
    virtual int ExcludeClipRect(int x1, int y1, int x2, int y2);
    // Forwards to the virtual four-number form, so an override sees both. A derived class that
    // overrides one overload hides the others of that name unless it adds a using declaration.
    int IntersectClipRect(LPCRECT r) { return IntersectClipRect(r->left, r->top, r->right, r->bottom); }
    int ExcludeClipRect(LPCRECT r) { return ExcludeClipRect(r->left, r->top, r->right, r->bottom); }
    // Gives the bounding box of the clipping area in logical units, from the output context.
    virtual int GetClipBox(LPRECT lpRect) const { return ::GetClipBox(m_hDC, lpRect); }

    // Drawing (output context).
    virtual CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    virtual BOOL LineTo(int x, int y);
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    virtual BOOL Polyline(const POINT* lpPoints, int nCount);
    virtual BOOL Polygon(const POINT* lpPoints, int nCount);
    virtual BOOL Rectangle(int x1, int y1, int x2, int y2);
    BOOL Rectangle(LPCRECT r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
    virtual BOOL Ellipse(int x1, int y1, int x2, int y2);
    BOOL Ellipse(LPCRECT r) { return Ellipse(r->left, r->top, r->right, r->bottom); }
    virtual BOOL RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
    BOOL RoundRect(LPCRECT r, POINT p) { return RoundRect(r->left, r->top, r->right, r->bottom, p.x, p.y); }
    virtual void FillRect(LPCRECT lpRect, CBrush* pBrush);
    virtual void FrameRect(LPCRECT lpRect, CBrush* pBrush);
    virtual void InvertRect(LPCRECT lpRect);
    virtual void FillSolidRect(LPCRECT lpRect, COLORREF clr);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
    {
        // A negative size is allowed and reaches back from the start: x 10 with cx -1 gives left
        // 10 and right 9, which is column 9. Draw3dRect uses this for its right and bottom edges.
        RECT r = {x, y, x + cx, y + cy};
        FillSolidRect(&r, clr);
    }
    virtual void Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight);
    virtual BOOL DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags);
    // Drawn with XOR, so a second call with the same rectangle removes it.
    virtual void DrawFocusRect(LPCRECT lpRect);
    virtual BOOL FillRgn(CRgn* pRgn, CBrush* pBrush);
    virtual BOOL FrameRgn(CRgn* pRgn, CBrush* pBrush, int nWidth, int nHeight);
    virtual COLORREF SetPixel(int x, int y, COLORREF crColor);
    // Returns CLR_INVALID for a point outside the clipping area.
    virtual COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    virtual BOOL TextOut(int x, int y, LPCSTR lpszString, int nCount);
    BOOL TextOut(int x, int y, const CString& str) { return TextOut(x, y, str, str.GetLength()); }
    virtual BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCSTR lpszString, UINT nCount,
                            LPINT lpDxWidths);
    // With DT_CALCRECT nothing is drawn and lpRect is changed to the size the text needs, so pass
    // a copy if the original is still wanted.
    virtual int DrawText(LPCSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat);
    int DrawText(const CString& str, LPRECT lpRect, UINT nFormat)
    {
        return DrawText(str, str.GetLength(), lpRect, nFormat);
    }
    virtual BOOL DrawIcon(int x, int y, HICON hIcon);
    virtual BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop);
    virtual BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop);
    // How pixels are dropped or merged when shrinking follows SetStretchBltMode on this context,
    // not on the source.
    virtual BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                            int nSrcHeight, DWORD dwRop);
    virtual int StretchDIBits(int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc, int ySrc, int nSrcWidth,
                              int nSrcHeight, const void* lpBits, const BITMAPINFO* lpBitsInfo, UINT iUsage,
                              DWORD dwRop);

    // Printing.
    virtual int StartDoc(LPDOCINFOA lpDocInfo);
    // Each page is drawn between StartPage and EndPage, and all pages between StartDoc and EndDoc.
    // These functions just forward, so keeping the order and checking for results of 0 or less is
    // up to the caller.
    virtual int StartPage();
    virtual int EndPage();
    virtual int EndDoc();
    virtual int AbortDoc();

protected:
    BOOL m_bOwnsDC = FALSE;  // DeleteDC on destruction
};

// The paint context of one WM_PAINT.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;
    // Filled by ::BeginPaint; rcPaint is the area to repaint. ::EndPaint gets the same structure
    // back, so leave it unchanged.
    PAINTSTRUCT m_ps;

protected:
    // Kept because the destructor needs the window again and the CWnd pointer is not stored.
    HWND m_hWnd;
};

// Borrows the client area's context from construction to destruction, with the origin at the
// client area's top left corner. Use it as a short-lived local and destroy it on the thread that
// created it, as ::ReleaseDC requires.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

protected:
    HWND m_hWnd;
};

// Like CClientDC, but covers the whole window with caption and borders, and the origin is the
// window's own top left corner.
class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* pWnd);
    ~CWindowDC() override;

protected:
    HWND m_hWnd;
};
