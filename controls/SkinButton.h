// Bitmap-drawn push buttons and the bitmap panel behind a group of them. Each button's look is one cell of the
// strip whose resource id is its control id, its outline is the window region of that id, and it reports to
// the main view with the control-id message (wParam -1 for a click; direction buttons 0 on press and -1 on
// every release).
#pragma once

#include "framework/framework.h"

class CSkinButton : public CButton {
public:
    CSkinButton();
    ~CSkinButton() override;

    // Always TRUE: a missing bitmap leaves the button undrawn.
    virtual BOOL Create(int id, const SIZE* size, const POINT* pos, CWnd* parent);

    int GetState() const { return m_nState; }
    void SetState(int state);
    // Enabling or disabling also resets the state to 0.
    void Enable(BOOL enable);
    // -1 stops, 0 shows the normal cell again, anything else draws the flash cell (7) at once.
    void Flash(int phase);

protected:
    void PreSubclassWindow() override;
    void DrawItem(LPDRAWITEMSTRUCT item) override;

    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnMouseHover(UINT flags, CPoint point);
    void OnMouseLeave();
    BOOL OnEraseBkgnd(CDC* dc);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnCaptureChanged(CWnd* wnd);
    DECLARE_MESSAGE_MAP()

    // Whether a point in client coordinates lies inside the button's shape (the same shape that clips drawing).
    bool HitsShape(CPoint point) const;
    void DrawCell(HDC dc, int cell);

public:
    CWnd* m_pParent;
    HRGN m_hRgn;
    int m_nId;
    SIZE m_size;
    POINT m_pos;
    CBitmap m_bitmap;
    BOOL m_bPressed;
    BOOL m_bHover;
    int m_nState;
    BOOL m_bFlashing;

private:
    bool m_bRgnGiven;  // the window owns m_hRgn
};

class CSkinPanel : public CStatic {
public:
    CSkinPanel();
    ~CSkinPanel() override;

    // Always TRUE. The panel is created hidden; the view shows one panel per mode.
    virtual BOOL Create(int id, const SIZE* size, const POINT* pos, CWnd* parent);

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

public:
    CWnd* m_pParent;
    int m_nId;
    SIZE m_size;
    POINT m_pos;
    CBitmap m_bitmap;
};
