// A slider drawn from a three-row track picture and a four-cell thumb strip, reporting a finished move to the
// main view (control id, wParam 0) once per drag or click that changed the position; and a two-colour percent bar.
#pragma once

#include "framework/framework.h"

class CSkinSlider : public CSliderCtrl {
public:
    CSkinSlider();
    ~CSkinSlider() override;

    // Always TRUE.
    virtual BOOL Create(int id, const SIZE* size, const POINT* pos, CWnd* parent, int show);

    // The selection [min(a, b), max(a, b)]; from then on positions are clamped into it.
    void SetSelection(int a, int b);
    void SetPos(int pos);
    void Enable(BOOL enable);

protected:
    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnMouseHover(UINT flags, CPoint point);
    void OnMouseLeave();
    void OnCaptureChanged(CWnd* wnd);
    BOOL OnEraseBkgnd(CDC* dc);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    DECLARE_MESSAGE_MAP()

    int ThumbLeftNow() const;
    void InvalidateThumb();
    int RangeMin() const;
    int RangeMax() const;

public:
    BOOL m_bHover;
    CWnd* m_pParent;
    int m_nSelStartPx;
    int m_nSelEndPx;
    int m_nGrabOffset;
    int m_nLastPos;
    int m_nId;
    SIZE m_size;
    POINT m_pos;
    int m_nTrackLength;
    CBitmap m_bmpTrack;
    SIZE m_sizeThumb;
    int m_nThumbLeft;
    CBitmap m_bmpThumb;
    BOOL m_bDragging;
    BOOL m_bClampToSelection;
    BOOL m_bEnabled;
};

class CSkinProgress : public CProgressCtrl {
public:
    CSkinProgress();
    ~CSkinProgress() override;

    void SetPercent(int percent);
    // Active: blue on white; inactive: grey on light grey.
    void SetActive(BOOL active);

protected:
    void OnPaint();
    DECLARE_MESSAGE_MAP()

public:
    COLORREF m_crBar;
    COLORREF m_crRest;
    int m_nPercent;
    CString m_strText;
};
