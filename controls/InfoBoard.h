// The status panel at the right of the main window: a clock and three text lines, and the timers that tick the
// clock (blinking the Sensor Information button while alarms are pending), the receive rate and the time-out of
// an unattended run.
#pragma once

#include <cstdint>

#include "framework/framework.h"

enum : UINT_PTR {
    TIMER_CLOCK = 2,
    TIMER_RX_RATE = 4,
    TIMER_RUN_LIMIT = 5,
};

class CInfoBoard : public CStatic {
public:
    CInfoBoard();
    ~CInfoBoard() override;

    // Always TRUE. Starts the clock timer.
    virtual BOOL Create(int id, const SIZE* size, const POINT* pos, CWnd* parent);

    // Empties the three lines and the byte counter.
    void ClearLines();
    // Line 0 to 2; repaints only its line.
    void SetLine(CString text, int line);

protected:
    void OnPaint();
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

    void ClockTick();
    void RateTick();
    void RunLimitTick();
    void InvalidateBox(int left, int top, int right, int bottom);

public:
    CWnd* m_pParent;
    int m_nId;
    SIZE m_size;
    POINT m_pos;
    BYTE m_nCharset;
    CFont m_fontBold;
    CFont m_fontNormal;
    // Written by the system page, which repaints the clock itself.
    CString m_strTimeFormat;
    CString m_strDateFormat;
    CTime m_time;
    // Where the seconds stand in the original font; the clock repaints its whole time line, which holds them in
    // any font.
    RECT m_rcSeconds;
    CString m_strLine[3];
    // Increased directly by the live video receivers; decayed by the rate timer.
    uint32_t m_nRxBytes;
    BOOL m_nBlink;
};
