// The picture area of the main view: draws the channel panes' pictures through one DrawDib session, their
// captions and the selection frame, selects panes by mouse and saves the whole area as a bitmap file.
#pragma once

#include "display/VideoBoardHost.h"
#include "framework/framework.h"

#include <vfw.h>

#include <cstdint>

class CChannelPane;
class CPrintInfo;

class CVideoBoard : public CWnd {
public:
    // The host is the main view, which makes the board with itself and outlives it.
    explicit CVideoBoard(IVideoBoardHost* pHost);
    ~CVideoBoard() override;

    virtual BOOL Create(UINT id, SIZE* size, POINT* position, CWnd* parent);
    void InitDrawDib();
    void SetPaneSize(int split);
    void ResetSelection();
    void DrawPanePicture(CChannelPane* pane);
    void DrawPaneCaption(uint16_t channel);
    void SelectPaneAt(int x, int y);
    void DrawSelectionFrame(CChannelPane* pane, BOOL on);
    void SaveSnapshot();
    HGLOBAL CopyBoardToDib(CBitmap* bitmap);
    // The printed page; defined with the printing work.
    void Print(CDC* pDC, CPrintInfo* pInfo);

    int PaneWidth() const { return m_nPaneWidth; }
    int PaneHeight() const { return m_nPaneHeight; }
    uint16_t GetPaneState(int channel) const { return channel >= 0 && channel < 16 ? m_wPaneState[channel] : 0; }
    const BITMAPINFOHEADER* BitmapInfo() const { return m_pBitmapInfo; }

protected:
    afx_msg void OnPaint();
    afx_msg void OnDestroy();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    IVideoBoardHost* m_pHost;
    CWnd* m_pCreateParent = nullptr;
    UINT m_nCreateId = 0;
    SIZE m_createSize = {};
    POINT m_createPosition = {};
    int m_nPaneWidth = 640;
    int m_nPaneHeight = 480;
    BITMAPINFOHEADER* m_pBitmapInfo = nullptr;
    HDRAWDIB m_hDrawDib = nullptr;
    BOOL m_bLButtonDown = FALSE;
    uint16_t m_wPaneState[16] = {};
};
