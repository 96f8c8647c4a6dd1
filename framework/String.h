// CString: 8-bit text with the operations the program uses. Storage is a std::string, so a CString never
// passes through "..." by accident (the compiler refuses it; cast to LPCSTR).
#pragma once

#include <windows.h>
#include <string>

// Holds its text in one std::string, so copies are independent and the length is stored, not
// measured. Null pointers given to constructors, assignment or += act as empty text. Pointers from
// the LPCSTR conversion, GetString or GetBuffer last only until the string is changed or
// destroyed.
class CString {
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString(LPCSTR psz) : m_str(psz ? psz : "") {}
    // Takes exactly nLength characters, NULs included, so pch must have that many; a negative
    // length gives an empty string.
    CString(LPCSTR pch, int nLength) : m_str(pch ? std::string(pch, nLength > 0 ? nLength : 0) : std::string()) {}
    // Parentheses matter here: braces would select std::string's initializer-list constructor
    // instead of the one taking count and character.
    CString(char ch, int nRepeat = 1) : m_str(nRepeat > 0 ? nRepeat : 0, ch) {}
    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(LPCSTR psz)
    {
        m_str = psz ? psz : "";
        return *this;
    }
    CString& operator=(char ch)
    {
        m_str.assign(1, ch);
        return *this;
    }

    int GetLength() const { return (int)m_str.size(); }
    BOOL IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    // The index is not checked: it must lie from 0 to GetLength(), where the last position reads
    // as the terminator.
    char GetAt(int i) const { return m_str[(size_t)i]; }
    // i must be below GetLength(); writing a NUL does not shorten the string.
    void SetAt(int i, char ch) { m_str[(size_t)i] = ch; }
    char operator[](int i) const { return m_str[(size_t)i]; }
    operator LPCSTR() const { return m_str.c_str(); }
    LPCSTR GetString() const { return m_str.c_str(); }

    CString& operator+=(const CString& s)
    {
        m_str += s.m_str;
        return *this;
    }
    CString& operator+=(LPCSTR psz)
    {
        if (psz)
            m_str += psz;
        return *this;
    }
    CString& operator+=(char ch)
    {
        m_str += ch;
        return *this;
    }
    friend CString operator+(const CString& a, const CString& b)
    {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(const CString& a, LPCSTR b)
    {
        CString r(a);
        r += b;
        return r;
    }
    // The left operand becomes a CString first, so a null a counts as empty.
    friend CString operator+(LPCSTR a, const CString& b)
    {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(const CString& a, char b)
    {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(char a, const CString& b)
    {
        CString r(a);
        r += b;
        return r;
    }

    int Compare(LPCSTR psz) const;
    int CompareNoCase(LPCSTR psz) const;
    // Compares the whole stored length, while the overloads with LPCSTR and the ordering operators
    // go through strcmp and stop at the first NUL.
    friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
    friend bool operator==(const CString& a, LPCSTR b) { return a.Compare(b) == 0; }
    friend bool operator==(LPCSTR a, const CString& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, LPCSTR b) { return !(a == b); }
    friend bool operator!=(LPCSTR a, const CString& b) { return !(b == a); }
    friend bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
    friend bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
    friend bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
    friend bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }

    // The hidden this pointer counts as argument 1, so the format is argument 2 and the checked
    // values start at 3.
    void Format(LPCSTR pszFormat, ...) __attribute__((format(gnu_printf, 2, 3)));
    void FormatV(LPCSTR pszFormat, va_list args);
    void AppendFormat(LPCSTR pszFormat, ...) __attribute__((format(gnu_printf, 2, 3)));
    BOOL LoadString(UINT nID);

    // Positions are 0-based; -1 when not found. A start beyond the end finds nothing.
    int Find(char ch, int nStart = 0) const;
    int Find(LPCSTR psz, int nStart = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(LPCSTR pszCharSet) const;
    // Out-of-range arguments are clamped, as callers rely on (Mid past the end is empty).
    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Left(int nCount) const;
    CString Right(int nCount) const;
    CString SpanIncluding(LPCSTR pszCharSet) const;
    CString SpanExcluding(LPCSTR pszCharSet) const;
    // Insert and Delete return the new length; Replace and Remove return how many matches they
    // changed.
    int Insert(int nIndex, char ch);
    int Insert(int nIndex, LPCSTR psz);
    int Delete(int nIndex, int nCount = 1);
    int Replace(char chOld, char chNew);
    int Replace(LPCSTR pszOld, LPCSTR pszNew);
    int Remove(char ch);
    CString& MakeLower();
    CString& MakeUpper();
    CString& MakeReverse();
    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim()
    {
        // The right end goes first so that TrimLeft has fewer characters to move.
        TrimRight();
        return TrimLeft();
    }
    CString& TrimLeft(char ch);
    CString& TrimRight(char ch);

    // Direct buffer access: GetBuffer(n) gives at least n writable characters plus the terminator;
    // ReleaseBuffer(-1) takes the length from the terminator.
    LPSTR GetBuffer(int nMinBufLength = 0);
    // Sets the length exactly, cutting or zero-filling, so no ReleaseBuffer is needed when all
    // nNewLength characters are written.
    LPSTR GetBufferSetLength(int nNewLength);
    void ReleaseBuffer(int nNewLength = -1);

    const std::string& str() const { return m_str; }

private:
    std::string m_str;
};
