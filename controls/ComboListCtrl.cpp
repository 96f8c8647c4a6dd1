/*
 * Lets cells of a report list be edited in place. A left click is hit-tested, its row and column
 * are kept in the list, and the matching drop-down child is moved over the cell and opened. The
 * combo gets its own notifications back by reflection; on a new selection it casts its parent to
 * the list and writes the text, and for column 1 the item data, into the remembered cell.
 * CreateCombos has to run first, since filling and opening do nothing without the combos.
 */
#include "controls/ComboListCtrl.h"

#include <cstdio>
#include <cstring>

#include "config/ConfigRecords.h"

// ---- CCellCombo -------------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCellCombo, CComboBox)
    ON_CONTROL_REFLECT(CBN_SELCHANGE, OnSelChange)
    ON_CONTROL_REFLECT(CBN_KILLFOCUS, OnKillFocus)
    ON_CONTROL_REFLECT(CBN_CLOSEUP, OnCloseUp)
END_MESSAGE_MAP()

void CCellCombo::Fill(CObList* sites)
{
    HWND hwnd = GetSafeHwnd();
    if (!hwnd)
        return;
    ::SendMessageA(hwnd, CB_RESETCONTENT, 0, 0);
    LRESULT item = ::SendMessageA(hwnd, CB_ADDSTRING, 0, LPARAM(" "));
    ::SendMessageA(hwnd, CB_SETITEMDATA, WPARAM(item), 0);
    if (sites) {
        for (POSITION pos = sites->GetHeadPosition(); pos != nullptr;) {
            // The store keeps plain site records in its list.
            SiteRecord* site = reinterpret_cast<SiteRecord*>(sites->GetNext(pos));
            char name[sizeof site->name + 1] = {};
            std::memcpy(name, site->name, sizeof site->name);  // terminated even if the record is not
            // The item data is the record's own address, not a copy, so the records must outlive
            // the items and the rows that take it over.
            item = ::SendMessageA(hwnd, CB_ADDSTRING, 0, LPARAM(name));
            ::SendMessageA(hwnd, CB_SETITEMDATA, WPARAM(item), LPARAM(site));
        }
        return;
    }
    for (int channel = 1; channel <= 16; ++channel) {
        char text[8];
        std::snprintf(text, sizeof text, "%2d", channel);
        item = ::SendMessageA(hwnd, CB_ADDSTRING, 0, LPARAM(text));
        ::SendMessageA(hwnd, CB_SETITEMDATA, WPARAM(item), LPARAM(channel - 1));
    }
}

void CCellCombo::OnSelChange()
{
    CComboListCtrl* list = static_cast<CComboListCtrl*>(GetParent());
    HWND hwnd = GetSafeHwnd();
    const int sel = int(::SendMessageA(hwnd, CB_GETCURSEL, 0, 0));
    if (list && sel != CB_ERR) {
        char text[64] = {};
        // CB_GETLBTEXT takes no buffer size, so the length is checked first; a text of 64
        // characters or more is not fetched and the cell becomes empty.
        if (::SendMessageA(hwnd, CB_GETLBTEXTLEN, WPARAM(sel), 0) < LRESULT(sizeof text))
            ::SendMessageA(hwnd, CB_GETLBTEXT, WPARAM(sel), LPARAM(text));
        const int row = list->m_nEditRow;
        list->SetItemText(row, list->m_nEditColumn, text);
        // Column 1 also hands its site record, or 0 for the blank item, to the row. Item 0 is the
        // blank one, and choosing it resets the channel to a single space.
        if (list->m_nEditColumn == 1) {
            list->SetItemData(row, DWORD_PTR(::SendMessageA(hwnd, CB_GETITEMDATA, WPARAM(sel), 0)));
            if (sel == 0)
                list->SetItemText(row, 2, " ");
        }
    }
    ::SendMessageA(hwnd, CB_SHOWDROPDOWN, FALSE, 0);
}

void CCellCombo::OnKillFocus() { ::SendMessageA(GetSafeHwnd(), CB_SHOWDROPDOWN, FALSE, 0); }

// Closing the list sends CBN_CLOSEUP, so the closings asked for in OnSelChange and OnKillFocus
// also end here; the window is kept for the next click.
void CCellCombo::OnCloseUp() { ShowWindow(SW_HIDE); }

// ---- CComboListCtrl ---------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CComboListCtrl, CListCtrl)
    ON_WM_DESTROY()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CComboListCtrl::CComboListCtrl() : m_nEditRow(0), m_nEditColumn(0), m_pSiteCombo(nullptr), m_pChannelCombo(nullptr) {}

CComboListCtrl::~CComboListCtrl()
{
    delete m_pSiteCombo;
    delete m_pChannelCombo;
}

void CComboListCtrl::CreateCombos()
{
    // CBS_SORT is left out so that items keep the order in which they were added; OnSelChange
    // relies on the blank one being at index 0.
    const DWORD style = WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL | WS_BORDER;
    const LRESULT font = ::SendMessageA(GetSafeHwnd(), WM_GETFONT, 0, 0);
    for (CCellCombo** combo : {&m_pSiteCombo, &m_pChannelCombo}) {
        // Deleting the object destroys its window too, so a second call leaves an empty site combo
        // that needs FillSiteCombo again.
        delete *combo;
        *combo = new CCellCombo;
        (*combo)->Create(style, CRect(0, 0, 0, 0), this, 0);
        ::SendMessageA((*combo)->GetSafeHwnd(), WM_SETFONT, WPARAM(font), TRUE);
    }
    m_pChannelCombo->Fill(nullptr);
}

void CComboListCtrl::FillSiteCombo(CObList* sites)
{
    if (m_pSiteCombo)
        m_pSiteCombo->Fill(sites);
}

void CComboListCtrl::OpenCombo(CCellCombo* combo, const CRect& rect, const CString& text)
{
    if (!combo || !combo->GetSafeHwnd())
        return;
    HWND hwnd = combo->GetSafeHwnd();
    ::MoveWindow(hwnd, rect.left, rect.top, rect.Width(), rect.Height(), TRUE);
    ::SendMessageA(hwnd, CB_SELECTSTRING, WPARAM(-1), LPARAM(static_cast<const char*>(text)));
    ::ShowWindow(hwnd, SW_SHOW);
    ::SetFocus(hwnd);
    ::SendMessageA(hwnd, CB_SHOWDROPDOWN, TRUE, 0);
}

void CComboListCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    CListCtrl::OnLButtonDown(flags, point);
    LVHITTESTINFO hit{};
    hit.pt = point;
    ::SendMessageA(GetSafeHwnd(), LVM_SUBITEMHITTEST, 0, LPARAM(&hit));
    // Stored before a combo opens, because OnSelChange reads them to find its cell. A click beside
    // the items stores row -1 and opens nothing.
    m_nEditRow = hit.iItem;
    m_nEditColumn = hit.iSubItem;
    if (hit.iItem < 0)
        return;
    CRect rect;
    GetSubItemRect(hit.iItem, hit.iSubItem, LVIR_BOUNDS, rect);
    rect.bottom += 100;  // room for the dropped list
    if (hit.iSubItem == 1) {
        OpenCombo(m_pSiteCombo, rect, GetItemText(hit.iItem, 1));
    } else if (hit.iSubItem == 2) {
        // A channel is chosen only once the row has a site.
        if (GetItemText(hit.iItem, 1) != " ")
            OpenCombo(m_pChannelCombo, rect, GetItemText(hit.iItem, 2));
    }
}

void CComboListCtrl::OnDestroy() { CListCtrl::OnDestroy(); }
