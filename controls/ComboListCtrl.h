// A report list whose cells in columns 1 (site) and 2 (channel) are chosen from drop-down lists that open over
// the clicked cell.
#pragma once

#include "framework/framework.h"

class CCellCombo : public CComboBox {
public:
    CCellCombo() = default;
    ~CCellCombo() override = default;

    // A blank item (data 0), then every site of `sites` with its record as data, or, for NULL, " 1" to "16" with
    // data 0 to 15.
    void Fill(CObList* sites);

    void OnSelChange();
    void OnKillFocus();
    void OnCloseUp();

protected:
    DECLARE_MESSAGE_MAP()
};

class CComboListCtrl : public CListCtrl {
public:
    CComboListCtrl();
    ~CComboListCtrl() override;

    // (Re)creates both combos as children of the list window; the owner calls it once that window exists.
    void CreateCombos();
    void FillSiteCombo(CObList* sites);

    void OnLButtonDown(UINT flags, CPoint point);

protected:
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

    void OpenCombo(CCellCombo* combo, const CRect& rect, const CString& text);

public:
    int m_nEditRow;
    int m_nEditColumn;
    CCellCombo* m_pSiteCombo;
    CCellCombo* m_pChannelCombo;
};
