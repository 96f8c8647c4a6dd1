/*
 * Converts between calendar fields and 64-bit second counts through the C runtime, and formats
 * either local or UTC fields through the shared FormatTm.
 */
#include "framework/Time.h"

#include <cstring>

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST)
{
    struct tm t;
    std::memset(&t, 0, sizeof t);
    t.tm_year = nYear - 1900;
    t.tm_mon = nMonth - 1;
    t.tm_mday = nDay;
    t.tm_hour = nHour;
    t.tm_min = nMin;
    t.tm_sec = nSec;
    t.tm_isdst = nDST;
    // Fields out of range are normalised where possible: day 32 of January becomes 1 February.
    __time64_t v = _mktime64(&t);
    m_time = v == -1 ? 0 : v;
}

CTime::CTime(const SYSTEMTIME& st, int nDST)
    : CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST)
{
}

CTime CTime::GetCurrentTime() { return CTime(_time64(nullptr)); }

struct tm CTime::Local() const
{
    struct tm t;
    // On failure the zeroed fields read as year 1900 and day 0.
    if (_localtime64_s(&t, &m_time) != 0)
        std::memset(&t, 0, sizeof t);
    return t;
}

struct tm* CTime::GetLocalTm(struct tm* ptm) const
{
    if (!ptm)
        return nullptr;
    *ptm = Local();
    return ptm;
}

static CString FormatTm(const struct tm& t, LPCSTR pszFormat)
{
    char buf[512];
    if (!pszFormat || !*pszFormat)
        return CString();
    // strftime returns 0 when the text does not fit in buf, which yields an empty string.
    size_t n = std::strftime(buf, sizeof buf, pszFormat, &t);
    return CString(buf, (int)n);
}

CString CTime::Format(LPCSTR pszFormat) const { return FormatTm(Local(), pszFormat); }

CString CTime::FormatGmt(LPCSTR pszFormat) const
{
    struct tm t;
    if (_gmtime64_s(&t, &m_time) != 0)
        std::memset(&t, 0, sizeof t);
    return FormatTm(t, pszFormat);
}
