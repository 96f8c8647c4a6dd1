/*
 * Implements the text operations of CString on top of std::string: formatting, resource loading,
 * searching, slicing, editing and raw buffer access. Null search text counts as empty or finds
 * nothing, and the slicing and editing methods clamp positions and counts before they touch
 * storage. Mid does the bounds work for Left, which in turn serves the two Span methods. GetBuffer
 * and ReleaseBuffer belong together, as the length is only right again after the release.
 */
#include "framework/String.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

int CString::Compare(LPCSTR psz) const { return std::strcmp(m_str.c_str(), psz ? psz : ""); }

int CString::CompareNoCase(LPCSTR psz) const { return _stricmp(m_str.c_str(), psz ? psz : ""); }

// Formats in two passes: the first measures, the second writes into a buffer of that size plus the
// terminator. The list is copied because the first pass uses it up.
void CString::FormatV(LPCSTR pszFormat, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, pszFormat, copy);
    va_end(copy);
    if (n < 0) {
        m_str.clear();
        return;
    }
    // The result is built apart from m_str and swapped in last, so an argument may point into this
    // string's own text.
    std::string out((size_t)n + 1, '\0');
    std::vsnprintf(out.data(), out.size(), pszFormat, args);
    out.resize((size_t)n);
    m_str.swap(out);
}

void CString::Format(LPCSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::AppendFormat(LPCSTR pszFormat, ...)
{
    // A separate string keeps m_str intact while arguments that point into it are read; a
    // formatting error leaves the tail empty and adds nothing.
    CString tail;
    va_list args;
    va_start(args, pszFormat);
    tail.FormatV(pszFormat, args);
    va_end(args);
    m_str += tail.m_str;
}

HINSTANCE AfxGetResourceHandle();

BOOL CString::LoadString(UINT nID)
{
    // String resources are at most 4095 characters long.
    char buf[4096];
    int n = ::LoadStringA(AfxGetResourceHandle(), nID, buf, sizeof buf);
    if (n <= 0) {
        m_str.clear();
        return FALSE;
    }
    m_str.assign(buf, (size_t)n);
    return TRUE;
}

int CString::Find(char ch, int nStart) const
{
    if (nStart < 0)
        nStart = 0;
    if ((size_t)nStart >= m_str.size())
        return -1;
    size_t p = m_str.find(ch, (size_t)nStart);
    return p == std::string::npos ? -1 : (int)p;
}

int CString::Find(LPCSTR psz, int nStart) const
{
    if (!psz)
        return -1;
    if (nStart < 0)
        nStart = 0;
    // Unlike the char overload, a start equal to the length is let through, so an empty psz is
    // found there: Find("", 3) on "abc" gives 3.
    if ((size_t)nStart > m_str.size())
        return -1;
    size_t p = m_str.find(psz, (size_t)nStart);
    return p == std::string::npos ? -1 : (int)p;
}

int CString::ReverseFind(char ch) const
{
    size_t p = m_str.rfind(ch);
    return p == std::string::npos ? -1 : (int)p;
}

int CString::FindOneOf(LPCSTR pszCharSet) const
{
    size_t p = m_str.find_first_of(pszCharSet ? pszCharSet : "");
    return p == std::string::npos ? -1 : (int)p;
}

CString CString::Mid(int nFirst) const { return Mid(nFirst, GetLength()); }

CString CString::Mid(int nFirst, int nCount) const
{
    int len = GetLength();
    if (nFirst < 0)
        nFirst = 0;
    if (nCount < 0)
        nCount = 0;
    if (nFirst >= len)
        return CString();
    // For "abcdef", Mid(4, 10) has 6 - 4 = 2 characters left and returns "ef". Subtracting,
    // instead of adding nFirst and nCount, avoids int overflow.
    if (nCount > len - nFirst)
        nCount = len - nFirst;
    return CString(m_str.c_str() + nFirst, nCount);
}

CString CString::Left(int nCount) const { return Mid(0, nCount); }

CString CString::Right(int nCount) const
{
    int len = GetLength();
    if (nCount < 0)
        nCount = 0;
    if (nCount > len)
        nCount = len;
    return CString(m_str.c_str() + (len - nCount), nCount);
}

CString CString::SpanIncluding(LPCSTR pszCharSet) const
{
    // With a null set no character qualifies, so the result is empty.
    size_t p = m_str.find_first_not_of(pszCharSet ? pszCharSet : "");
    return Left(p == std::string::npos ? GetLength() : (int)p);
}

CString CString::SpanExcluding(LPCSTR pszCharSet) const
{
    size_t p = m_str.find_first_of(pszCharSet ? pszCharSet : "");
    return Left(p == std::string::npos ? GetLength() : (int)p);
}

int CString::Insert(int nIndex, char ch)
{
    char s[2] = {ch, 0};
    return Insert(nIndex, s);
}

int CString::Insert(int nIndex, LPCSTR psz)
{
    if (nIndex < 0)
        nIndex = 0;
    if (nIndex > GetLength())
        nIndex = GetLength();
    if (psz)
        m_str.insert((size_t)nIndex, psz);
    return GetLength();
}

int CString::Delete(int nIndex, int nCount)
{
    if (nIndex < 0)
        nIndex = 0;
    int len = GetLength();
    if (nCount > 0 && nIndex < len) {
        if (nCount > len - nIndex)
            nCount = len - nIndex;
        m_str.erase((size_t)nIndex, (size_t)nCount);
    }
    return GetLength();
}

int CString::Replace(char chOld, char chNew)
{
    int n = 0;
    for (char& c : m_str)
        if (c == chOld) {
            c = chNew;
            ++n;
        }
    return n;
}

int CString::Replace(LPCSTR pszOld, LPCSTR pszNew)
{
    if (!pszOld || !*pszOld)
        return 0;
    // Both arguments are copied first, since they may point into the text being changed.
    std::string from(pszOld), to(pszNew ? pszNew : "");
    int n = 0;
    size_t p = 0;
    while ((p = m_str.find(from, p)) != std::string::npos) {
        m_str.replace(p, from.size(), to);
        // The search resumes after the inserted text, so replacing "a" with "aa" ends instead of
        // matching its own output.
        p += to.size();
        ++n;
    }
    return n;
}

int CString::Remove(char ch)
{
    size_t before = m_str.size();
    m_str.erase(std::remove(m_str.begin(), m_str.end(), ch), m_str.end());
    return (int)(before - m_str.size());
}

CString& CString::MakeLower()
{
    // The cast keeps bytes above 127 from reaching tolower as negative values, which it does not
    // accept.
    for (char& c : m_str)
        c = (char)std::tolower((unsigned char)c);
    return *this;
}

CString& CString::MakeUpper()
{
    for (char& c : m_str)
        c = (char)std::toupper((unsigned char)c);
    return *this;
}

CString& CString::MakeReverse()
{
    std::reverse(m_str.begin(), m_str.end());
    return *this;
}

CString& CString::TrimLeft()
{
    size_t i = 0;
    while (i < m_str.size() && std::isspace((unsigned char)m_str[i]))
        ++i;
    m_str.erase(0, i);
    return *this;
}

CString& CString::TrimRight()
{
    while (!m_str.empty() && std::isspace((unsigned char)m_str.back()))
        m_str.pop_back();
    return *this;
}

CString& CString::TrimLeft(char ch)
{
    size_t i = 0;
    while (i < m_str.size() && m_str[i] == ch)
        ++i;
    m_str.erase(0, i);
    return *this;
}

CString& CString::TrimRight(char ch)
{
    while (!m_str.empty() && m_str.back() == ch)
        m_str.pop_back();
    return *this;
}

LPSTR CString::GetBuffer(int nMinBufLength)
{
    if (nMinBufLength > GetLength())
        m_str.resize((size_t)nMinBufLength);
    return m_str.data();
}

LPSTR CString::GetBufferSetLength(int nNewLength)
{
    m_str.resize(nNewLength > 0 ? (size_t)nNewLength : 0);
    return m_str.data();
}

void CString::ReleaseBuffer(int nNewLength)
{
    // After GetBuffer(10) on a shorter string and writing "hello" with its terminator, strlen
    // gives 5 and the length drops from 10 to 5.
    if (nNewLength < 0)
        nNewLength = (int)std::strlen(m_str.c_str());
    if ((size_t)nNewLength > m_str.size())
        nNewLength = GetLength();
    m_str.resize((size_t)nNewLength);
}
