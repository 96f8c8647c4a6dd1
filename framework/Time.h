// CTime: a calendar time in seconds (64-bit), local-time fields and strftime formatting.
#pragma once

#include <windows.h>
#include <ctime>

#include "framework/String.h"

#ifdef GetCurrentTime
#undef GetCurrentTime  // the Win16 alias for GetTickCount would hide CTime::GetCurrentTime
#endif

// A signed number of seconds. GetDays gives the whole days; GetHours, GetMinutes and GetSeconds
// give what is left below them: 90061 seconds read as 1 day, 1 hour, 1 minute and 1 second.
// Division truncates toward zero, so a negative span gives negative parts.
class CTimeSpan {
public:
    CTimeSpan() = default;
    explicit CTimeSpan(__time64_t s) : m_span(s) {}
    // days is widened before multiplying, so long spans do not overflow 32 bits.
    CTimeSpan(LONG days, int hours, int mins, int secs)
        : m_span(((__time64_t)days * 24 + hours) * 3600 + (__time64_t)mins * 60 + secs)
    {
    }
    __time64_t GetTotalSeconds() const { return m_span; }
    LONG GetDays() const { return (LONG)(m_span / 86400); }
    int GetHours() const { return (int)((m_span / 3600) % 24); }
    int GetMinutes() const { return (int)((m_span / 60) % 60); }
    int GetSeconds() const { return (int)(m_span % 60); }

private:
    __time64_t m_span = 0;
};

// Stores seconds since 1 January 1970 UTC. The field getters call Local() anew each time, so
// GetLocalTm is cheaper when several fields of one time are needed.
class CTime {
public:
    CTime() = default;
    CTime(__time64_t t) : m_time(t) {}
    // Local time; nDST -1 lets the C library decide on daylight saving. Invalid fields give time 0.
    CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);
    CTime(const SYSTEMTIME& st, int nDST = -1);

    static CTime GetCurrentTime();
    __time64_t GetTime() const { return m_time; }

    int GetYear() const { return Local().tm_year + 1900; }
    int GetMonth() const { return Local().tm_mon + 1; }
    int GetDay() const { return Local().tm_mday; }
    int GetHour() const { return Local().tm_hour; }
    int GetMinute() const { return Local().tm_min; }
    int GetSecond() const { return Local().tm_sec; }
    int GetDayOfWeek() const { return Local().tm_wday + 1; }  // 1 = Sunday
    struct tm* GetLocalTm(struct tm* ptm) const;

    CString Format(LPCSTR pszFormat) const;
    CString FormatGmt(LPCSTR pszFormat) const;

    CTimeSpan operator-(CTime t) const { return CTimeSpan(m_time - t.m_time); }
    // Spans count elapsed seconds, so adding 24 hours across a daylight saving change moves the
    // local hour.
    CTime operator+(CTimeSpan s) const { return CTime(m_time + s.GetTotalSeconds()); }
    CTime operator-(CTimeSpan s) const { return CTime(m_time - s.GetTotalSeconds()); }
    bool operator==(CTime t) const { return m_time == t.m_time; }
    bool operator!=(CTime t) const { return m_time != t.m_time; }
    bool operator<(CTime t) const { return m_time < t.m_time; }
    bool operator>(CTime t) const { return m_time > t.m_time; }
    bool operator<=(CTime t) const { return m_time <= t.m_time; }
    bool operator>=(CTime t) const { return m_time >= t.m_time; }

private:
    struct tm Local() const;
    // 0 is the epoch, the default, and the result of a failed field conversion alike.
    __time64_t m_time = 0;
};
