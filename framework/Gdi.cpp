/*
 * Implements the wrappers that own or borrow GDI handles and forwards device context calls to
 * Windows. FromHandle gives a borrowed handle a temporary wrapper, kept in a static table until
 * FwDeleteTempGdiObjects empties it, while a CDC that was attached is found through the permanent
 * map. The create functions hand their new handle to Attach, and Detach or the destructor ends the
 * hold. A CDC may carry two contexts: OnBothDCs sends state changes to both, drawing and clipping
 * go to m_hDC, and measurements come from m_hAttribDC.
 */
#include "framework/framework.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace {
// Temporary wrappers for handles the framework does not own; their handles are never deleted.
std::vector<std::unique_ptr<CGdiObject>>& TempGdi()
{
    // Never destroyed: objects with static lifetime may still look handles up at exit.
    static auto* v = new std::vector<std::unique_ptr<CGdiObject>>;
    return *v;
}
std::unordered_map<HDC, CDC*>& TempDCs()
{
    // Never destroyed: objects with static lifetime may still look handles up at exit.
    static auto* m = new std::unordered_map<HDC, CDC*>;
    return *m;
}
std::unordered_map<HDC, CDC*>& PermanentDCs()
{
    // Never destroyed: objects with static lifetime may still look handles up at exit.
    static auto* m = new std::unordered_map<HDC, CDC*>;
    return *m;
}

// Makes a new wrapper on each call, even for a handle that has one already, so compare handles and
// not wrapper pointers. T decides just the wrapper's type; nothing checks that h is that kind of
// object.
template <class T, class H>
T* TempObject(H h)
{
    if (!h)
        return nullptr;
    auto p = std::make_unique<T>();
    p->m_hObject = (HGDIOBJ)h;
    T* raw = p.get();
    // The list owns the wrapper through a pointer, so raw stays valid when the vector grows and
    // moves its elements.
    TempGdi().push_back(std::move(p));
    return raw;
}
}  // namespace

// Pointers obtained from the temporary tables die here, so none may be kept across this call. Code
// that needs the object for longer should keep the handle and wrap it again.
void FwDeleteTempGdiObjects()
{
    // The handles are cleared before the wrappers go, because ~CGdiObject would otherwise delete
    // objects that belong to someone else.
    for (auto& p : TempGdi())
        p->m_hObject = nullptr;
    TempGdi().clear();
    for (auto& kv : TempDCs()) {
        // With m_hDC null, ~CDC has nothing to delete and skips the permanent map.
        kv.second->m_hDC = kv.second->m_hAttribDC = nullptr;
        delete kv.second;
    }
    TempDCs().clear();
}

IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNAMIC(CDC, CObject)

HGDIOBJ CGdiObject::GetSafeHandle() const
{
    const CGdiObject* self = this;
    return self ? self->m_hObject : nullptr;
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ h) { return TempObject<CGdiObject>(h); }
CPen* CPen::FromHandle(HPEN h) { return TempObject<CPen>(h); }
CBrush* CBrush::FromHandle(HBRUSH h) { return TempObject<CBrush>(h); }
CFont* CFont::FromHandle(HFONT h) { return TempObject<CFont>(h); }
CBitmap* CBitmap::FromHandle(HBITMAP h) { return TempObject<CBitmap>(h); }
CRgn* CRgn::FromHandle(HRGN h) { return TempObject<CRgn>(h); }

// Takes ownership of h and deletes the object held before. A null h, the result of a failed create
// call, returns FALSE and leaves the present object in place. Do not pass the handle already held,
// since it would be deleted and then stored again.
BOOL CGdiObject::Attach(HGDIOBJ h)
{
    if (!h)
        return FALSE;
    DeleteObject();
    m_hObject = h;
    return TRUE;
}

// Gives the handle up without deleting it; from here on the caller is responsible for it.
HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    // The wrapper forgets the handle before the delete, so it ends up empty even if ::DeleteObject
    // fails.
    HGDIOBJ h = Detach();
    return ::DeleteObject(h);
}

BOOL CGdiObject::CreateStockObject(int nIndex)
{
    // Stock objects are never deleted; hold them without ownership.
    DeleteObject();
    m_hObject = ::GetStockObject(nIndex);
    return m_hObject != nullptr;
}

BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap)
{
    return Attach(::CreatePatternBrush((HBITMAP)pBitmap->GetSafeHandle()));
}

BOOL CFont::CreatePointFont(int nPointSize, LPCSTR lpszFaceName, CDC* pDC)
{
    HDC hDC = pDC ? pDC->m_hAttribDC : ::GetDC(nullptr);
    LOGFONTA lf = {};
    lf.lfCharSet = DEFAULT_CHARSET;
    // LF_FACESIZE includes the terminating NUL, so a longer face name is cut to 31 characters.
    lstrcpynA(lf.lfFaceName, lpszFaceName, LF_FACESIZE);
    // 720 is 72 points to the inch times ten. An nPointSize of 120 at 96 dots per inch gives 120 *
    // 96 / 720 = 16, stored as -16; the negative sign asks for character height instead of cell
    // height.
    lf.lfHeight = -MulDiv(nPointSize, ::GetDeviceCaps(hDC, LOGPIXELSY), 720);
    if (!pDC)
        ::ReleaseDC(nullptr, hDC);
    return CreateFontIndirect(&lf);
}

BOOL CBitmap::LoadBitmap(UINT nIDResource)
{
    return Attach(::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource)));
}

BOOL CBitmap::LoadBitmap(LPCSTR lpszResourceName)
{
    return Attach(::LoadBitmapA(AfxGetResourceHandle(), lpszResourceName));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
    return Attach(::CreateCompatibleBitmap(pDC->m_hDC, nWidth, nHeight));
}

CSize CBitmap::GetSize() const
{
    BITMAP bm = {};
    // An empty wrapper, or a handle that is not a bitmap, ends here with a default CSize.
    if (!GetBitmap(&bm))
        return CSize();
    return CSize(bm.bmWidth, bm.bmHeight);
}

// ---- CDC -------------------------------------------------------------------------------------------------

CDC::~CDC()
{
    // m_bOwnsDC is set just by CreateCompatibleDC and CreateDC. A context handed to Attach is left
    // for its provider to release.
    if (m_hDC && m_bOwnsDC) {
        ::DeleteDC(m_hDC);
    }
    if (m_hDC) {
        auto it = PermanentDCs().find(m_hDC);
        // Another CDC may have been attached to the same handle later and replaced the entry, so
        // only an entry that still points here is erased.
        if (it != PermanentDCs().end() && it->second == this)
            PermanentDCs().erase(it);
    }
}

HDC CDC::GetSafeHdc() const
{
    const CDC* self = this;
    return self ? self->m_hDC : nullptr;
}

// Looks for an attached CDC first, so the caller gets the real object with its overrides and any
// separate attribute context. Otherwise one temporary wrapper is made for the handle and reused
// until the next cleanup.
CDC* CDC::FromHandle(HDC hDC)
{
    if (!hDC)
        return nullptr;
    auto it = PermanentDCs().find(hDC);
    if (it != PermanentDCs().end())
        return it->second;
    auto t = TempDCs().find(hDC);
    if (t != TempDCs().end())
        return t->second;
    CDC* p = new CDC;
    p->m_hDC = p->m_hAttribDC = hDC;
    TempDCs()[hDC] = p;
    return p;
}

// Refuses a null handle and refuses to replace a context already held; call Detach first. Unlike
// CGdiObject::Attach it does not take ownership. If two CDCs attach the same handle, FromHandle
// finds the later one.
BOOL CDC::Attach(HDC hDC)
{
    if (!hDC || m_hDC)
        return FALSE;
    m_hDC = m_hAttribDC = hDC;
    PermanentDCs()[hDC] = this;
    return TRUE;
}

// Clears both contexts but returns just the output handle, so a caller with a separate attribute
// context must save that one beforehand.
HDC CDC::Detach()
{
    HDC h = m_hDC;
    if (h) {
        auto it = PermanentDCs().find(h);
        if (it != PermanentDCs().end() && it->second == this)
            PermanentDCs().erase(it);
    }
    m_hDC = m_hAttribDC = nullptr;
    m_bOwnsDC = FALSE;
    return h;
}

BOOL CDC::CreateCompatibleDC(CDC* pDC)
{
    HDC h = ::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr);
    // Attach also fails when this CDC already holds a context. The new one then has no owner and
    // is deleted here.
    if (!Attach(h)) {
        if (h)
            ::DeleteDC(h);
        return FALSE;
    }
    m_bOwnsDC = TRUE;
    return TRUE;
}

BOOL CDC::CreateDC(LPCSTR lpszDriverName, LPCSTR lpszDeviceName, LPCSTR lpszOutput, const void* lpInitData)
{
    HDC h = ::CreateDCA(lpszDriverName, lpszDeviceName, lpszOutput, (const DEVMODEA*)lpInitData);
    // As in CreateCompatibleDC, a context that could not be attached must not leak.
    if (!Attach(h)) {
        if (h)
            ::DeleteDC(h);
        return FALSE;
    }
    m_bOwnsDC = TRUE;
    return TRUE;
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    // Detach clears m_bOwnsDC, so it is read beforehand. A context that is not owned is merely let
    // go, which counts as success.
    BOOL owns = m_bOwnsDC;
    HDC h = Detach();
    return owns ? ::DeleteDC(h) : TRUE;
}

// The output context is saved last, so its level is the one returned. That number fits both
// contexts only while their save stacks are equally deep; -1, meaning the latest save, does not
// depend on this.
int CDC::SaveDC()
{
    int n = 0;
    if (m_hAttribDC && m_hAttribDC != m_hDC)
        n = ::SaveDC(m_hAttribDC);
    if (m_hDC)
        n = ::SaveDC(m_hDC);
    return n;
}

BOOL CDC::RestoreDC(int nSavedDC)
{
    BOOL ok = TRUE;
    if (m_hAttribDC && m_hAttribDC != m_hDC)
        ok = ::RestoreDC(m_hAttribDC, nSavedDC);
    if (m_hDC)
        ok = ::RestoreDC(m_hDC, nSavedDC) && ok;
    return ok;
}

namespace {
// A state goes to the output context and, when it is another one, to the attribute context as well, which
// answers last: the previous state returned is the attribute context's.
template <class R, class Call>
R OnBothDCs(const CDC* pDC, Call call)
{
    // With no context at all nothing is called, and the setters return 0 or null.
    R r = 0;
    // When both handles are equal this branch is skipped. A second call on the same context would
    // return the value just set instead of the previous one.
    if (pDC->m_hDC && pDC->m_hDC != pDC->m_hAttribDC)
        r = call(pDC->m_hDC);
    if (pDC->m_hAttribDC)
        r = call(pDC->m_hAttribDC);
    return r;
}
}  // namespace

HGDIOBJ CDC::SelectGdiObject(HGDIOBJ hObject)
{
    if (!hObject)
        return nullptr;
    return OnBothDCs<HGDIOBJ>(this, [&](HDC h) { return ::SelectObject(h, hObject); });
}

CGdiObject* CDC::SelectStockObject(int nIndex)
{
    return CGdiObject::FromHandle(SelectGdiObject(::GetStockObject(nIndex)));
}

COLORREF CDC::SetTextColor(COLORREF c)
{
    return OnBothDCs<COLORREF>(this, [&](HDC h) { return ::SetTextColor(h, c); });
}
COLORREF CDC::SetBkColor(COLORREF c)
{
    return OnBothDCs<COLORREF>(this, [&](HDC h) { return ::SetBkColor(h, c); });
}
int CDC::SetBkMode(int n)
{
    return OnBothDCs<int>(this, [&](HDC h) { return ::SetBkMode(h, n); });
}
UINT CDC::SetTextAlign(UINT n)
{
    return OnBothDCs<UINT>(this, [&](HDC h) { return ::SetTextAlign(h, n); });
}
int CDC::SetMapMode(int n)
{
    return OnBothDCs<int>(this, [&](HDC h) { return ::SetMapMode(h, n); });
}
int CDC::SetStretchBltMode(int n)
{
    return OnBothDCs<int>(this, [&](HDC h) { return ::SetStretchBltMode(h, n); });
}
int CDC::SetPolyFillMode(int n)
{
    return OnBothDCs<int>(this, [&](HDC h) { return ::SetPolyFillMode(h, n); });
}
int CDC::SetROP2(int n)
{
    return OnBothDCs<int>(this, [&](HDC h) { return ::SetROP2(h, n); });
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    POINT p = {};
    // Each call overwrites p, so with two contexts the attribute context's old origin is returned.
    // The other origin and extent setters work the same way.
    OnBothDCs<BOOL>(this, [&](HDC h) { return ::SetViewportOrgEx(h, x, y, &p); });
    return CPoint(p);
}
CPoint CDC::SetWindowOrg(int x, int y)
{
    POINT p = {};
    OnBothDCs<BOOL>(this, [&](HDC h) { return ::SetWindowOrgEx(h, x, y, &p); });
    return CPoint(p);
}
CSize CDC::SetViewportExt(int cx, int cy)
{
    SIZE s = {};
    OnBothDCs<BOOL>(this, [&](HDC h) { return ::SetViewportExtEx(h, cx, cy, &s); });
    return CSize(s);
}
CSize CDC::SetWindowExt(int cx, int cy)
{
    SIZE s = {};
    OnBothDCs<BOOL>(this, [&](HDC h) { return ::SetWindowExtEx(h, cx, cy, &s); });
    return CSize(s);
}

int CDC::GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hAttribDC, nIndex); }

CSize CDC::GetTextExtent(LPCSTR lpszString, int nCount) const
{
    SIZE s = {};
    ::GetTextExtentPoint32A(m_hAttribDC, lpszString, nCount, &s);
    return CSize(s);
}

BOOL CDC::GetTextMetrics(LPTEXTMETRICA lpMetrics) const { return ::GetTextMetricsA(m_hAttribDC, lpMetrics); }

int CDC::SelectClipRgn(CRgn* pRgn) { return ::SelectClipRgn(m_hDC, (HRGN)pRgn->GetSafeHandle()); }
int CDC::IntersectClipRect(int x1, int y1, int x2, int y2) { return ::IntersectClipRect(m_hDC, x1, y1, x2, y2); }
int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2) { return ::ExcludeClipRect(m_hDC, x1, y1, x2, y2); }

CPoint CDC::MoveTo(int x, int y)
{
    POINT p = {};
    OnBothDCs<BOOL>(this, [&](HDC h) { return ::MoveToEx(h, x, y, &p); });
    return CPoint(p);
}

// A separate attribute context draws nothing, but its current position moves to the end point,
// because MoveTo reports the previous position from there.
BOOL CDC::LineTo(int x, int y)
{
    if (m_hAttribDC && m_hAttribDC != m_hDC)
        ::MoveToEx(m_hAttribDC, x, y, nullptr);
    return ::LineTo(m_hDC, x, y);
}

BOOL CDC::Polyline(const POINT* p, int n) { return ::Polyline(m_hDC, p, n); }
BOOL CDC::Polygon(const POINT* p, int n) { return ::Polygon(m_hDC, p, n); }
BOOL CDC::Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(m_hDC, x1, y1, x2, y2); }
BOOL CDC::Ellipse(int x1, int y1, int x2, int y2) { return ::Ellipse(m_hDC, x1, y1, x2, y2); }
BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3)
{
    return ::RoundRect(m_hDC, x1, y1, x2, y2, x3, y3);
}
void CDC::FillRect(LPCRECT r, CBrush* pBrush) { ::FillRect(m_hDC, r, (HBRUSH)pBrush->GetSafeHandle()); }
void CDC::FrameRect(LPCRECT r, CBrush* pBrush) { ::FrameRect(m_hDC, r, (HBRUSH)pBrush->GetSafeHandle()); }
void CDC::InvertRect(LPCRECT r) { ::InvertRect(m_hDC, r); }

// Opaque text output with no characters fills the rectangle with the background colour, so no
// brush is needed. The colour is set and put back on m_hDC directly, leaving the attribute context
// and any SetBkColor override out of it.
void CDC::FillSolidRect(LPCRECT r, COLORREF clr)
{
    COLORREF old = ::SetBkColor(m_hDC, clr);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, r, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}

// The bottom and right edges own the two shared corners. For a rectangle 0, 0, 10, 5 the top edge
// covers x 0 to 8 and the left edge y 0 to 3, then br fills column 9 and row 4 in full.
void CDC::Draw3dRect(LPCRECT r, COLORREF tl, COLORREF br)
{
    int x = r->left, y = r->top, cx = r->right - r->left, cy = r->bottom - r->top;
    FillSolidRect(x, y, cx - 1, 1, tl);
    FillSolidRect(x, y, 1, cy - 1, tl);
    FillSolidRect(x + cx, y, -1, cy, br);
    FillSolidRect(x, y + cy, cx, -1, br);
}

BOOL CDC::DrawEdge(LPRECT r, UINT nEdge, UINT nFlags) { return ::DrawEdge(m_hDC, r, nEdge, nFlags); }
void CDC::DrawFocusRect(LPCRECT r) { ::DrawFocusRect(m_hDC, r); }
BOOL CDC::FillRgn(CRgn* pRgn, CBrush* pBrush)
{
    return ::FillRgn(m_hDC, (HRGN)pRgn->GetSafeHandle(), (HBRUSH)pBrush->GetSafeHandle());
}
BOOL CDC::FrameRgn(CRgn* pRgn, CBrush* pBrush, int w, int h)
{
    return ::FrameRgn(m_hDC, (HRGN)pRgn->GetSafeHandle(), (HBRUSH)pBrush->GetSafeHandle(), w, h);
}
COLORREF CDC::SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
BOOL CDC::TextOut(int x, int y, LPCSTR s, int n) { return ::TextOutA(m_hDC, x, y, s, n); }
BOOL CDC::ExtTextOut(int x, int y, UINT o, LPCRECT r, LPCSTR s, UINT n, LPINT dx)
{
    return ::ExtTextOutA(m_hDC, x, y, o, r, s, n, dx);
}
int CDC::DrawText(LPCSTR s, int n, LPRECT r, UINT f) { return ::DrawTextA(m_hDC, s, n, r, f); }
BOOL CDC::DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }
BOOL CDC::PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }
BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* pSrc, int xs, int ys, DWORD rop)
{
    // A null source suits raster operations that read no source pixels, such as PATCOPY.
    return ::BitBlt(m_hDC, x, y, w, h, pSrc ? pSrc->m_hDC : nullptr, xs, ys, rop);
}
BOOL CDC::StretchBlt(int x, int y, int w, int h, CDC* pSrc, int xs, int ys, int ws, int hs, DWORD rop)
{
    return ::StretchBlt(m_hDC, x, y, w, h, pSrc ? pSrc->m_hDC : nullptr, xs, ys, ws, hs, rop);
}
int CDC::StretchDIBits(int xd, int yd, int wd, int hd, int xs, int ys, int ws, int hs, const void* bits,
                       const BITMAPINFO* info, UINT usage, DWORD rop)
{
    return ::StretchDIBits(m_hDC, xd, yd, wd, hd, xs, ys, ws, hs, bits, info, usage, rop);
}

int CDC::StartDoc(LPDOCINFOA lpDocInfo) { return ::StartDocA(m_hDC, lpDocInfo); }
int CDC::StartPage() { return ::StartPage(m_hDC); }
int CDC::EndPage() { return ::EndPage(m_hDC); }
int CDC::EndDoc() { return ::EndDoc(m_hDC); }
int CDC::AbortDoc() { return ::AbortDoc(m_hDC); }

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd->m_hWnd) { Attach(::BeginPaint(m_hWnd, &m_ps)); }
CPaintDC::~CPaintDC()
{
    // Detaching first removes the map entry and leaves ~CDC nothing to do; ::EndPaint then gives
    // the context back.
    Detach();
    ::EndPaint(m_hWnd, &m_ps);
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd->GetSafeHwnd()) { Attach(::GetDC(m_hWnd)); }
CClientDC::~CClientDC()
{
    // Detach returns the handle that ::ReleaseDC needs, since m_hDC is null afterwards.
    HDC h = Detach();
    ::ReleaseDC(m_hWnd, h);
}

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd->GetSafeHwnd()) { Attach(::GetWindowDC(m_hWnd)); }
CWindowDC::~CWindowDC()
{
    HDC h = Detach();
    ::ReleaseDC(m_hWnd, h);
}
