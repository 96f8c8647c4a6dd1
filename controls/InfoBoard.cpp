/*
 * Shows a clock and three text lines on a filled box and keeps them current from timer ticks. The
 * setters and ticks change members and invalidate a band of the window; OnPaint then draws
 * everything from those members, and the update region limits what reaches the screen. Create
 * starts the 500 ms clock timer, while the rate and run-limit timers are handled here but not
 * started by this class. The blink flag is shared: it halves the clock's rate and gives the alarm
 * flash its phase.
 */
#include "controls/InfoBoard.h"

#include "ViewVocabulary.h"
#include "controls/InfoBoardLogic.h"
#include "controls/SkinButton.h"
#include "controls/SkinHost.h"
#include "display/FontCharset.h"

namespace {
const COLORREF kBoxFill = 0x70180F;
const COLORREF kText = 0xE0E0E0;
const COLORREF kSiteText = 0x40FFFF;
// Every change repaints whole lines, the panel's full width: the text of a stand-in font reaches past the
// narrower bands and seconds columns measured for the original one, and a part repainted alone leaves stale or
// half-drawn glyphs beside it.
const int kLineRight = 114;
}  // namespace

BEGIN_MESSAGE_MAP(CInfoBoard, CStatic)
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CInfoBoard::CInfoBoard()
    : m_pParent(nullptr), m_nId(0), m_size{0, 0}, m_pos{0, 0}, m_nCharset(DEFAULT_CHARSET), m_rcSeconds{0, 0, 0, 0},
      m_nRxBytes(0), m_nBlink(TRUE)
{
}

CInfoBoard::~CInfoBoard()
{
    m_fontBold.DeleteObject();
    m_fontNormal.DeleteObject();
}

BOOL CInfoBoard::Create(int id, const SIZE* size, const POINT* pos, CWnd* parent)
{
    m_nId = id;
    m_size = *size;
    m_pos = *pos;
    m_pParent = parent;
    const CRect rect(m_pos.x, m_pos.y, m_pos.x + m_size.cx, m_pos.y + m_size.cy);
    CStatic::Create("", WS_CHILD | WS_VISIBLE, rect, parent, UINT(id));
    if (GetSafeHwnd())
        SetTimer(TIMER_CLOCK, 500, nullptr);
    m_time = CTime::GetCurrentTime();
    m_nCharset = font_charset_from_locale();
    m_fontBold.CreateFont(16, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "MS Sans Serif");
    m_fontNormal.CreateFont(16, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, m_nCharset, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "MS Sans Serif");
    return TRUE;
}

void CInfoBoard::InvalidateBox(int left, int top, int right, int bottom)
{
    if (!GetSafeHwnd())
        return;
    RECT rc{left, top, right, bottom};
    InvalidateRect(&rc, TRUE);
}

void CInfoBoard::ClearLines()
{
    for (CString& line : m_strLine)
        line.Empty();
    m_nRxBytes = 0;
    InvalidateBox(0, 36, kLineRight, 127);
}

void CInfoBoard::SetLine(CString text, int line)
{
    if (line < 0 || line > 2)
        return;
    m_strLine[line] = text;
    InvalidateBox(0, 40 + 25 * line, kLineRight, 60 + 25 * line);
}

void CInfoBoard::OnPaint()
{
    PAINTSTRUCT ps;
    HWND hwnd = GetSafeHwnd();
    HDC dc = ::BeginPaint(hwnd, &ps);
    HGDIOBJ oldFont = SelectObject(dc, HFONT(m_fontBold.GetSafeHandle()));
    HBRUSH fill = CreateSolidBrush(kBoxFill);
    // FillRect leaves out the right and bottom edges, so row 35 between the two boxes stays
    // unfilled.
    const RECT upper{0, 0, 114, 35};
    FillRect(dc, &upper, fill);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kText);
    // Empty patterns (before the system page wrote them) give empty clock lines.
    CString date = m_strDateFormat.IsEmpty() ? CString() : m_time.Format(m_strDateFormat);
    CString time = m_strTimeFormat.IsEmpty() ? CString() : m_time.Format(m_strTimeFormat);
    RECT dateLine{0, 0, 114, 15};
    DrawTextA(dc, date, date.GetLength(), &dateLine, DT_CENTER | DT_TOP | DT_NOPREFIX);
    RECT timeLine{0, 16, 114, 31};
    DrawTextA(dc, time, time.GetLength(), &timeLine, DT_CENTER | DT_TOP | DT_NOPREFIX);
    const RECT lower{0, 36, 114, 127};
    FillRect(dc, &lower, fill);
    DeleteObject(fill);
    RECT line0{0, 40, 114, 60};
    DrawTextA(dc, m_strLine[0], m_strLine[0].GetLength(), &line0, DT_LEFT | DT_TOP | DT_NOPREFIX);
    RECT line1{0, 65, 114, 85};
    DrawTextA(dc, m_strLine[1], m_strLine[1].GetLength(), &line1, DT_LEFT | DT_TOP | DT_NOPREFIX);
    SelectObject(dc, HFONT(m_fontNormal.GetSafeHandle()));
    SetTextColor(dc, kSiteText);
    RECT line2{0, 90, 114, 110};
    DrawTextA(dc, m_strLine[2], m_strLine[2].GetLength(), &line2, DT_CENTER | DT_TOP | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    ::EndPaint(hwnd, &ps);
}

void CInfoBoard::ClockTick()
{
    // The clock is read on every second tick, about once a second at 500 ms; the old day is taken
    // before m_time is replaced.
    if (m_nBlink) {
        const int oldDay = m_time.GetDay();
        m_time = CTime::GetCurrentTime();
        switch (skin::ClockTickRepaint(true, oldDay, m_time.GetDay(), m_time.GetSecond())) {
        case skin::ClockRepaint::BothLines:
            InvalidateBox(0, 0, kLineRight, 31);
            break;
        case skin::ClockRepaint::TimeLine:
        case skin::ClockRepaint::Seconds:
            InvalidateBox(0, 16, kLineRight, 31);
            break;
        case skin::ClockRepaint::None:
            break;
        }
    }
    // The phase flips before the alarm is worked out, so a tick that read the clock passes on
    // phase 0, the normal cell, and the tick after it phase 1, the flash cell.
    m_nBlink = skin::NextBlink(m_nBlink);
    skin::IHost& host = skin::GetHost();
    const skin::AlarmTick alarm = skin::ClockTickAlarm(host.PendingAlarmMask(), host.BeepOn(), m_nBlink);
    if (alarm.flash)
        if (CSkinButton* sensor = host.SensorButton())
            sensor->Flash(alarm.flashPhase);
    if (alarm.beep)
        MessageBeep(MB_ICONEXCLAMATION);
}

void CInfoBoard::RateTick()
{
    // The line is made from the counter before it decays: 30000 shows 32 and leaves 10000, which
    // shows 10 if nothing arrives in between.
    m_strLine[0] = skin::RxRateLine(m_nRxBytes).c_str();
    m_nRxBytes = skin::RxDecay(m_nRxBytes);
    InvalidateBox(0, 40, kLineRight, 60);
}

void CInfoBoard::RunLimitTick()
{
    // Killed first so that the time-out fires once; the mark is set before the exit command goes
    // out, so it is in place when the command is handled.
    KillTimer(TIMER_RUN_LIMIT);
    skin::GetHost().MarkUnattended();
    skin::PostToView(ID_EXIT, 0);
}

void CInfoBoard::OnTimer(UINT_PTR id)
{
    CStatic::OnTimer(id);
    switch (id) {
    case TIMER_CLOCK:
        ClockTick();
        break;
    case TIMER_RX_RATE:
        RateTick();
        break;
    case TIMER_RUN_LIMIT:
        RunLimitTick();
        break;
    default:
        break;
    }
}

void CInfoBoard::OnDestroy()
{
    CStatic::OnDestroy();
    KillTimer(TIMER_CLOCK);
}
