/*
 * Creates standard and common controls and turns calls on them into window messages, filling the
 * records those messages need. Child controls are created through one shared helper, while the
 * tooltip, being a popup, makes its own window. Owner-draw requests travel the other way:
 * OnChildNotify receives the parent's WM_DRAWITEM, calls the virtual DrawItem and leaves what it
 * does not handle to CWnd. Items, texts and selections live in the control's window, so that
 * window must exist before it is asked for them. What the objects keep here is the bitmap button's
 * pictures and the image list's handle, and both are released before being replaced.
 */
#include "framework/framework.h"

IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CBitmapButton, CButton)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBoxEx, CComboBox)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CAnimateCtrl, CWnd)
IMPLEMENT_DYNAMIC(CIPAddressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

static BOOL CreateControl(CWnd* pWnd, LPCSTR cls, LPCSTR text, DWORD style, const RECT& rect, CWnd* pParent, UINT nID,
                          DWORD exStyle = 0)
{
    // The common control classes have to be registered before CreateEx can find them by name, so
    // this comes first, even for BUTTON or EDIT, which do not need it.
    AfxInitCommonControls();
    // WS_CHILD is added here, so callers pass just the remaining styles, such as WS_VISIBLE or
    // WS_TABSTOP.
    return pWnd->CreateEx(exStyle, cls, text, style | WS_CHILD, rect, pParent, nID);
}

// An owner-drawn control draws itself when its parent hands WM_DRAWITEM back to it.
template <class Control>
static BOOL ReflectDrawItem(Control* pControl, UINT message, LPARAM lParam, LRESULT* pResult)
{
    // FALSE tells the calling OnChildNotify to go on with its own tests and then with CWnd;
    // *pResult is left untouched in that case.
    if (message != WM_DRAWITEM)
        return FALSE;
    // DrawItem is virtual, so a CBitmapButton arriving here as a CButton still runs its own
    // drawing code.
    pControl->DrawItem((LPDRAWITEMSTRUCT)lParam);
    *pResult = TRUE;
    return TRUE;
}

// ---- buttons and statics ---------------------------------------------------------------------------------

BOOL CButton::Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, "BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID);
}

// Does nothing, so a BS_OWNERDRAW button stays unpainted until a derived class overrides it; the
// message still counts as handled.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (ReflectDrawItem(this, message, lParam, pResult))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

// Loads the pictures and can be called again to exchange them. An id of 0 means that no such
// picture exists, and DrawItem then falls back to another one. The window is neither resized nor
// repainted here.
BOOL CBitmapButton::LoadBitmaps(UINT nNormal, UINT nSel, UINT nFocus, UINT nDisabled)
{
    // All four are released first, so a picture from an earlier call cannot survive when the new
    // call passes 0 for it.
    m_bitmap.DeleteObject();
    m_bitmapSel.DeleteObject();
    m_bitmapFocus.DeleteObject();
    m_bitmapDisabled.DeleteObject();
    // The normal picture is the one DrawItem falls back to, so without it nothing else is loaded
    // and the button stays blank.
    if (!m_bitmap.LoadBitmap(nNormal))
        return FALSE;
    BOOL ok = TRUE;
    // A missing optional picture makes the result FALSE, but loading continues and the button
    // remains usable with the pictures that did load.
    if (nSel && !m_bitmapSel.LoadBitmap(nSel))
        ok = FALSE;
    if (nFocus && !m_bitmapFocus.LoadBitmap(nFocus))
        ok = FALSE;
    if (nDisabled && !m_bitmapDisabled.LoadBitmap(nDisabled))
        ok = FALSE;
    return ok;
}

// The type bits are cleared before BS_OWNERDRAW is set because the button type is a number, not a
// set of flags. Type 6 combined with BS_OWNERDRAW (0xB) by OR alone would give 0xF, a different
// type; clearing first gives 0xB.
void CBitmapButton::PreSubclassWindow()
{
    // The pictures are the button: it draws itself.
    ::SetWindowLongPtrA(m_hWnd, GWL_STYLE,
                        (::GetWindowLongPtrA(m_hWnd, GWL_STYLE) & ~(LONG_PTR)BS_TYPEMASK) | BS_OWNERDRAW);
}

// Takes the size from the normal picture, so LoadBitmaps has to come first and the window must
// exist. The position, the Z order and the activation stay as they are.
void CBitmapButton::SizeToContent()
{
    CSize s = m_bitmap.GetSize();
    // Without a loaded picture the width is not positive and the window keeps its size instead of
    // collapsing to nothing.
    if (s.cx > 0)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, s.cx, s.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Chooses one picture for the current state and copies it unscaled to the item's rectangle. The
// order is pushed, focused, disabled, normal. A state whose picture is not loaded is passed over:
// a button both pushed and focused, with no pushed picture, shows the focused one.
void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    CBitmap* pBitmap = &m_bitmap;
    UINT state = lpDIS->itemState;
    if ((state & ODS_SELECTED) && m_bitmapSel.m_hObject)
        pBitmap = &m_bitmapSel;
    else if ((state & ODS_FOCUS) && m_bitmapFocus.m_hObject)
        pBitmap = &m_bitmapFocus;
    else if ((state & ODS_DISABLED) && m_bitmapDisabled.m_hObject)
        pBitmap = &m_bitmapDisabled;
    if (!pBitmap->m_hObject)
        return;
    // BitBlt copies between device contexts, so the picture is selected into a temporary memory
    // context that matches the target. The previous object is selected back before that context is
    // deleted, which leaves the bitmap free for LoadBitmaps to delete or for the next drawing.
    HDC hMem = ::CreateCompatibleDC(lpDIS->hDC);
    HGDIOBJ old = ::SelectObject(hMem, pBitmap->m_hObject);
    const RECT& r = lpDIS->rcItem;
    ::BitBlt(lpDIS->hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, hMem, 0, 0, SRCCOPY);
    ::SelectObject(hMem, old);
    ::DeleteDC(hMem);
}

BOOL CStatic::Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, "STATIC", lpszText, dwStyle, rect, pParentWnd, nID);
}

// An owner-drawn static shows nothing until a derived class overrides this.
void CStatic::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (ReflectDrawItem(this, message, lParam, pResult))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

// ---- edit and combos -------------------------------------------------------------------------------------

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, "EDIT", "", dwStyle, rect, pParentWnd, nID);
}

// Windows takes 0 and -1 as the whole text, and a start of -1 as no selection.
void CEdit::SetSel(int nStartChar, int nEndChar, BOOL bNoScroll)
{
    SendMessage(EM_SETSEL, (WPARAM)nStartChar, (LPARAM)nEndChar);
    // EM_SETSEL does not scroll by itself, so the caret is brought into view unless the caller
    // declined.
    if (!bNoScroll)
        SendMessage(EM_SCROLLCARET);
}

// The positions are fetched through pointers because the message's return value packs them into 16
// bits each, which fails for text beyond 65535 characters. Equal values mean a bare caret without
// a selection.
void CEdit::GetSel(int& nStartChar, int& nEndChar) const
{
    DWORD s = 0, e = 0;
    SendMessage(EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
    nStartChar = (int)s;
    nEndChar = (int)e;
}

// nIndex is a zero-based line number, and a line that does not exist gives 0. The size travels in
// a WORD, so nMaxLength should not exceed 65535. Longer lines are cut off at nMaxLength.
int CEdit::GetLine(int nIndex, LPSTR lpszBuffer, int nMaxLength) const
{
    if (nMaxLength < 2) {
        // EM_GETLINE takes the buffer size from the buffer's first word.
        if (nMaxLength < 1)
            return 0;
        // A one-character buffer cannot hold the two-byte size, so a two-byte local takes its
        // place and just the first character is passed on.
        char tmp[2] = {0, 0};
        *(WORD*)tmp = 2;
        int n = (int)SendMessage(EM_GETLINE, (WPARAM)nIndex, (LPARAM)tmp);
        if (n > 0)
            lpszBuffer[0] = tmp[0];
        // The local buffer may receive two characters while the caller gets one: n = 2 is reported
        // as 1, and 0 stays 0 for an empty line.
        return n > 1 ? 1 : n;
    }
    *(WORD*)lpszBuffer = (WORD)nMaxLength;
    return (int)SendMessage(EM_GETLINE, (WPARAM)nIndex, (LPARAM)lpszBuffer);
}

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, "COMBOBOX", "", dwStyle, rect, pParentWnd, nID);
}

// Asks for the length first and then lets the control write straight into the string's buffer.
void CComboBox::GetLBText(int nIndex, CString& rString) const
{
    int n = GetLBTextLen(nIndex);
    // CB_ERR is -1, so a bad index ends here with an empty string, while an empty item has length
    // 0 and goes on.
    if (n < 0) {
        rString.Empty();
        return;
    }
    // CB_GETLBTEXT also writes the terminating null: a text of 4 characters needs 5.
    LPSTR p = rString.GetBuffer(n + 1);
    GetLBText(nIndex, p);
    rString.ReleaseBuffer();
}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (ReflectDrawItem(this, message, lParam, pResult))
        return TRUE;
    // An owner-drawn combo box also asks for its item height, and this goes to the virtual
    // MeasureItem in the same way as drawing goes to DrawItem.
    if (message == WM_MEASUREITEM) {
        MeasureItem((LPMEASUREITEMSTRUCT)lParam);
        *pResult = TRUE;
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CComboBoxEx::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, WC_COMBOBOXEXA, "", dwStyle, rect, pParentWnd, nID);
}

// The control uses the list without taking it over, so pImageList has to stay alive as long as the
// control shows its pictures.
CImageList* CComboBoxEx::SetImageList(CImageList* pImageList)
{
    SendMessage(CBEM_SETIMAGELIST, 0, (LPARAM)pImageList->GetSafeHandle());
    return nullptr;
}

// ---- image lists -----------------------------------------------------------------------------------------

HIMAGELIST CImageList::GetSafeHandle() const
{
    const CImageList* self = this;
    return self ? self->m_hImageList : nullptr;
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow)
{
    AfxInitCommonControls();
    return Attach(ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}

BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask)
{
    AfxInitCommonControls();
    // LR_CREATEDIBSECTION keeps the bitmap's own colour format instead of converting it to that of
    // the screen.
    return Attach(ImageList_LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nBitmapID), cx, nGrow, crMask,
                                       IMAGE_BITMAP, LR_CREATEDIBSECTION));
}

// Takes ownership of h and destroys the list held before. A null handle is refused first, so a
// failed Create leaves the old list in place. Do not pass the handle already held, because it
// would be destroyed.
BOOL CImageList::Attach(HIMAGELIST h)
{
    if (!h)
        return FALSE;
    DeleteImageList();
    m_hImageList = h;
    return TRUE;
}

// Gives the handle to the caller, who must then destroy it or pass it on; the destructor no longer
// touches it.
HIMAGELIST CImageList::Detach()
{
    HIMAGELIST h = m_hImageList;
    m_hImageList = nullptr;
    return h;
}

BOOL CImageList::DeleteImageList()
{
    if (!m_hImageList)
        return FALSE;
    // Detach clears the member before the list is destroyed, so a second call, or the destructor
    // afterwards, finds nothing to do.
    return ImageList_Destroy(Detach());
}

// ---- list and tree ---------------------------------------------------------------------------------------

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, WC_LISTVIEWA, "", dwStyle, rect, pParentWnd, nID);
}

// A width or subitem of -1 means not given: its mask bit stays off and the control uses its
// default. Returns the new column's index, or -1 on failure.
int CListCtrl::InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem)
{
    LVCOLUMNA c = {};
    c.mask = LVCF_FMT | LVCF_TEXT;
    c.fmt = nFormat;
    c.pszText = (LPSTR)lpszColumnHeading;
    if (nWidth != -1) {
        c.mask |= LVCF_WIDTH;
        c.cx = nWidth;
    }
    if (nSubItem != -1) {
        c.mask |= LVCF_SUBITEM;
        c.iSubItem = nSubItem;
    }
    return (int)SendMessage(LVM_INSERTCOLUMNA, (WPARAM)nCol, (LPARAM)&c);
}

int CListCtrl::InsertItem(int nItem, LPCSTR lpszItem)
{
    LVITEMA it = {};
    it.mask = LVIF_TEXT;
    it.iItem = nItem;
    // The structure serves reading and writing alike, hence the cast from const; when inserting,
    // the control reads the text and keeps its own copy.
    it.pszText = (LPSTR)lpszItem;
    return InsertItem(&it);
}

int CListCtrl::InsertItem(int nItem, LPCSTR lpszItem, int nImage)
{
    LVITEMA it = {};
    it.mask = LVIF_TEXT | LVIF_IMAGE;
    it.iItem = nItem;
    it.pszText = (LPSTR)lpszItem;
    it.iImage = nImage;
    return InsertItem(&it);
}

// LVM_SETITEMTEXT takes the item from wParam and the column from iSubItem, so no mask or iItem is
// set. Subitem 0 is the item's own label.
BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCSTR lpszText)
{
    LVITEMA it = {};
    it.iSubItem = nSubItem;
    it.pszText = (LPSTR)lpszText;
    return (BOOL)SendMessage(LVM_SETITEMTEXTA, (WPARAM)nItem, (LPARAM)&it);
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    // The control copies at most the buffer's size; grow until the text fits.
    for (int size = 256;; size *= 4) {
        CString s;
        LVITEMA it = {};
        it.iSubItem = nSubItem;
        it.cchTextMax = size;
        it.pszText = s.GetBuffer(size);
        int n = (int)SendMessage(LVM_GETITEMTEXTA, (WPARAM)nItem, (LPARAM)&it);
        s.ReleaseBuffer(n < 0 ? 0 : n);
        // A result of size - 1 may be a cut-off text, so the next turn asks with four times the
        // room. A text of 300 characters gives 255 at size 256 and is fetched again, then 300 at
        // size 1024 and is returned. At 65536 the loop ends with whatever was copied.
        if (n < size - 1 || size >= 65536)
            return s;
    }
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData)
{
    LVITEMA it = {};
    it.mask = LVIF_PARAM;
    it.iItem = nItem;
    it.lParam = (LPARAM)dwData;
    return SetItem(&it);
}

// Returns 0 for a missing item, which looks the same as a stored value of 0.
DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
    LVITEMA it = {};
    it.mask = LVIF_PARAM;
    it.iItem = nItem;
    if (!GetItem(&it))
        return 0;
    return (DWORD_PTR)it.lParam;
}

// Bits outside nMask keep their value. LVIS_SELECTED as state with LVIS_SELECTED | LVIS_FOCUSED as
// mask selects the item and takes the focus from it. An nItem of -1 applies the change to every
// item.
BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    LVITEMA it = {};
    it.state = nState;
    it.stateMask = nMask;
    return (BOOL)SendMessage(LVM_SETITEMSTATE, (WPARAM)nItem, (LPARAM)&it);
}

// A list view destroys its image lists together with itself unless it has LVS_SHAREIMAGELISTS, and
// CImageList destroys its list too. Use that style, or Detach the list from its object, so that
// one owner remains.
CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    SendMessage(LVM_SETIMAGELIST, (WPARAM)nImageListType, (LPARAM)pImageList->GetSafeHandle());
    return nullptr;
}

// pt is in client coordinates. Returns -1 when no item is hit; the flags then tell where the point
// lies.
int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    LVHITTESTINFO hti = {};
    hti.pt = pt;
    int n = (int)SendMessage(LVM_HITTEST, 0, (LPARAM)&hti);
    if (pFlags)
        *pFlags = hti.flags;
    return n;
}

BOOL CListCtrl::GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const
{
    RECT r = {};
    // The rectangle carries the request in: top holds the subitem and left the LVIR_ code. The
    // reply overwrites both. A local is used so that ref stays unchanged on failure.
    r.top = iSubItem;
    r.left = nArea;
    BOOL ok = (BOOL)SendMessage(LVM_GETSUBITEMRECT, (WPARAM)iItem, (LPARAM)&r);
    if (ok)
        ref = r;
    return ok;
}

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const
{
    // The LVIR_ code goes in through left, so the caller's rectangle is changed even if the call
    // fails.
    lpRect->left = (LONG)nCode;
    return (BOOL)SendMessage(LVM_GETITEMRECT, (WPARAM)nItem, (LPARAM)lpRect);
}

BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (ReflectDrawItem(this, message, lParam, pResult))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, WC_TREEVIEWA, "", dwStyle, rect, pParentWnd, nID);
}

HTREEITEM CTreeCtrl::InsertItem(LPCSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    TVINSERTSTRUCTA tvis = {};
    tvis.hParent = hParent;
    tvis.hInsertAfter = hInsertAfter;
    tvis.item.mask = TVIF_TEXT;
    tvis.item.pszText = (LPSTR)lpszItem;
    return InsertItem(&tvis);
}

// The selected picture is a separate index; pass the same number twice when the picture should not
// change on selection.
HTREEITEM CTreeCtrl::InsertItem(LPCSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent,
                                HTREEITEM hInsertAfter)
{
    TVINSERTSTRUCTA tvis = {};
    tvis.hParent = hParent;
    tvis.hInsertAfter = hInsertAfter;
    tvis.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    tvis.item.pszText = (LPSTR)lpszItem;
    tvis.item.iImage = nImage;
    tvis.item.iSelectedImage = nSelectedImage;
    return InsertItem(&tvis);
}

// Texts beyond 1023 characters are cut off, since the fixed buffer also holds the null. An invalid
// request gives an empty string.
CString CTreeCtrl::GetItemText(HTREEITEM hItem) const
{
    char buf[1024] = "";
    TVITEMA it = {};
    it.mask = TVIF_TEXT;
    it.hItem = hItem;
    it.pszText = buf;
    it.cchTextMax = sizeof buf;
    if (!SendMessage(TVM_GETITEMA, 0, (LPARAM)&it))
        return CString();
    return CString(buf);
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCSTR lpszItem)
{
    TVITEMA it = {};
    it.mask = TVIF_TEXT;
    it.hItem = hItem;
    it.pszText = (LPSTR)lpszItem;
    return (BOOL)SendMessage(TVM_SETITEMA, 0, (LPARAM)&it);
}

// A failed request and a stored value of 0 both come back as 0.
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const
{
    TVITEMA it = {};
    it.mask = TVIF_PARAM;
    it.hItem = hItem;
    if (!SendMessage(TVM_GETITEMA, 0, (LPARAM)&it))
        return 0;
    return (DWORD_PTR)it.lParam;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData)
{
    TVITEMA it = {};
    it.mask = TVIF_PARAM;
    it.hItem = hItem;
    it.lParam = (LPARAM)dwData;
    return (BOOL)SendMessage(TVM_SETITEMA, 0, (LPARAM)&it);
}

// The tree does not destroy this list, so its owner must keep it alive while the tree uses it.
CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    SendMessage(TVM_SETIMAGELIST, (WPARAM)nImageListType, (LPARAM)pImageList->GetSafeHandle());
    return nullptr;
}

// Returns null when the point is on no item. A hit can also be on the item's button or indent, so
// check the flags if just the label should count.
HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    TVHITTESTINFO hti = {};
    hti.pt = pt;
    HTREEITEM h = (HTREEITEM)SendMessage(TVM_HITTEST, 0, (LPARAM)&hti);
    if (pFlags)
        *pFlags = hti.flags;
    return h;
}

// ---- bars, animation, address --------------------------------------------------------------------------

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, TRACKBAR_CLASSA, "", dwStyle, rect, pParentWnd, nID);
}

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, PROGRESS_CLASSA, "", dwStyle, rect, pParentWnd, nID);
}

BOOL CAnimateCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, ANIMATE_CLASSA, "", dwStyle, rect, pParentWnd, nID);
}

BOOL CIPAddressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, WC_IPADDRESSA, "", dwStyle, rect, pParentWnd, nID);
}

// Returns the number of fields filled in, from 0 to 4; blank fields read as 0. The first field is
// the highest byte: 0x01020304 gives 1, 2, 3 and 4.
int CIPAddressCtrl::GetAddress(BYTE& b0, BYTE& b1, BYTE& b2, BYTE& b3) const
{
    DWORD a = 0;
    int n = GetAddress(a);
    b0 = (BYTE)FIRST_IPADDRESS(a);
    b1 = (BYTE)SECOND_IPADDRESS(a);
    b2 = (BYTE)THIRD_IPADDRESS(a);
    b3 = (BYTE)FOURTH_IPADDRESS(a);
    return n;
}

// ---- tooltips --------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle)
{
    AfxInitCommonControls();
    // A tooltip is a popup owned by pParentWnd, so it cannot go through CreateControl, which adds
    // WS_CHILD.
    BOOL ok = CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | dwStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                       CW_USEDEFAULT, CW_USEDEFAULT, pParentWnd->GetSafeHwnd(), nullptr);
    if (ok)
        ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return ok;
}

// Builds the key under which the control knows a tool: hwnd together with uId. Adding, finding,
// changing and deleting go through here, so they agree on it. Callers add text or rectangle
// afterwards, since the record is cleared first.
void CToolTipCtrl::FillInToolInfo(TTTOOLINFOA& ti, CWnd* pWnd, UINT_PTR nIDTool) const
{
    std::memset(&ti, 0, sizeof ti);
    // The older, shorter record works with every version of the control.
    ti.cbSize = TTTOOLINFOA_V2_SIZE;
    if (nIDTool == 0) {
        // A tool that is a whole window is registered under its parent, with its own handle as the
        // id; a window without a parent stands in for it. Moving the window to another parent
        // later changes the key.
        HWND hParent = ::GetParent(pWnd->GetSafeHwnd());
        ti.hwnd = hParent ? hParent : pWnd->GetSafeHwnd();
        ti.uFlags = TTF_IDISHWND;
        ti.uId = (UINT_PTR)pWnd->GetSafeHwnd();
    } else {
        ti.hwnd = pWnd->GetSafeHwnd();
        ti.uId = nIDTool;
    }
}

BOOL CToolTipCtrl::HasTool(CWnd* pWnd, UINT_PTR nIDTool) const
{
    TTTOOLINFOA ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    // The text pointer is still null here, so the control fills in the record without copying any
    // text.
    return (BOOL)SendMessage(TTM_GETTOOLINFOA, 0, (LPARAM)&ti);
}

// With the default text the control asks the tool's hwnd for the text each time it is to be shown.
// A null pWnd, or one without a window, gives FALSE.
BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    if (!pWnd || !pWnd->m_hWnd)
        return FALSE;
    TTTOOLINFOA ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    if (lpRectTool)
        ti.rect = *lpRectTool;
    ti.lpszText = (LPSTR)lpszText;
    // HasTool fills a record of its own, so the text and rectangle prepared in ti survive the
    // question.
    if (HasTool(pWnd, nIDTool)) {
        // Registering a tool again (a language change) gives it the new text, not a second entry.
        SendMessage(TTM_UPDATETIPTEXTA, 0, (LPARAM)&ti);
        // A registered tool keeps its old rectangle when none is given.
        if (lpRectTool)
            SendMessage(TTM_NEWTOOLRECTA, 0, (LPARAM)&ti);
        return TRUE;
    }
    return (BOOL)SendMessage(TTM_ADDTOOLA, 0, (LPARAM)&ti);
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    CString text;
    text.LoadString(nIDText);
    // The local string ends with this call, which works because the control copies the text.
    return AddTool(pWnd, text, lpRectTool, nIDTool);
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool)
{
    TTTOOLINFOA ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    SendMessage(TTM_DELTOOLA, 0, (LPARAM)&ti);
}

// Changes a tool that is already registered; unlike AddTool, it does not add a missing one.
void CToolTipCtrl::UpdateTipText(LPCSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool)
{
    TTTOOLINFOA ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    ti.lpszText = (LPSTR)lpszText;
    SendMessage(TTM_UPDATETIPTEXTA, 0, (LPARAM)&ti);
}

CString CToolTipCtrl::GetText(CWnd* pWnd, UINT_PTR nIDTool) const
{
    // TTM_GETTEXT reports no failure, so the tool's existence is checked beforehand.
    if (!HasTool(pWnd, nIDTool))
        return CString();
    // TTM_GETTEXT has no size; tooltip texts are short, and 1024 is what the control itself keeps at most.
    char buf[1024] = "";
    TTTOOLINFOA ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    ti.lpszText = buf;
    SendMessage(TTM_GETTEXTA, sizeof buf, (LPARAM)&ti);
    buf[sizeof buf - 1] = 0;
    return CString(buf);
}
