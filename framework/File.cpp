/*
 * Wraps a Win32 file handle and layers a one-direction buffered stream on it. A storing archive
 * collects bytes and hands them to CFile::Write when the buffer is full, on Flush or on Close; a
 * loading one refills its buffer through CFile::Read. The file position is therefore not the
 * archive's: it can run ahead of the bytes consumed when loading and lag behind those stored. The
 * last bytes may go out only in Close, so HasFailed gives the final result after that call.
 */
#include "framework/File.h"

#include <cstring>

BOOL CFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, DWORD* pError)
{
    // An object can be reopened; without this the previous handle would leak.
    Close();
    DWORD access = GENERIC_READ;
    switch (nOpenFlags & 3) {
    case modeWrite:
        access = GENERIC_WRITE;
        break;
    case modeReadWrite:
        access = GENERIC_READ | GENERIC_WRITE;
        break;
    default:
        break;
    }
    DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    // Both 0 and shareDenyNone reach the default and keep full read and write sharing.
    switch (nOpenFlags & 0x70) {
    case shareExclusive:
        share = 0;
        break;
    case shareDenyWrite:
        share = FILE_SHARE_READ;
        break;
    case shareDenyRead:
        share = FILE_SHARE_WRITE;
        break;
    default:
        break;
    }
    DWORD disposition = OPEN_EXISTING;
    // modeCreate alone empties an existing file; with modeNoTruncate the contents stay and only a
    // missing file is created. Without modeCreate the file must exist.
    if (nOpenFlags & modeCreate)
        disposition = (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    m_hFile = ::CreateFileA(lpszFileName, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_hFile == INVALID_HANDLE_VALUE) {
        if (pError)
            *pError = ::GetLastError();
        return FALSE;
    }
    m_strFileName = lpszFileName;
    return TRUE;
}

void CFile::Close()
{
    if (m_hFile != INVALID_HANDLE_VALUE)
        ::CloseHandle(m_hFile);
    // The reset makes a repeated Close, such as the destructor's, do nothing.
    m_hFile = INVALID_HANDLE_VALUE;
}

UINT CFile::Read(void* lpBuf, UINT nCount)
{
    DWORD got = 0;
    if (!IsOpen() || !::ReadFile(m_hFile, lpBuf, nCount, &got, nullptr))
        return 0;
    return got;
}

BOOL CFile::Write(const void* lpBuf, UINT nCount)
{
    DWORD put = 0;
    if (!IsOpen() || !::WriteFile(m_hFile, lpBuf, nCount, &put, nullptr))
        return FALSE;
    return put == nCount;
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    LARGE_INTEGER d, r;
    d.QuadPart = lOff;
    // Any other nFrom value counts from the beginning.
    DWORD method = nFrom == current ? FILE_CURRENT : nFrom == end ? FILE_END : FILE_BEGIN;
    if (!IsOpen() || !::SetFilePointerEx(m_hFile, d, &r, method))
        return (ULONGLONG)-1;
    return (ULONGLONG)r.QuadPart;
}

ULONGLONG CFile::GetLength() const
{
    LARGE_INTEGER s;
    if (!IsOpen() || !::GetFileSizeEx(m_hFile, &s))
        return 0;
    return (ULONGLONG)s.QuadPart;
}

ULONGLONG CFile::GetPosition() const
{
    LARGE_INTEGER d, r;
    d.QuadPart = 0;
    if (!IsOpen() || !::SetFilePointerEx(m_hFile, d, &r, FILE_CURRENT))
        return 0;
    return (ULONGLONG)r.QuadPart;
}

BOOL CFile::Flush() { return IsOpen() && ::FlushFileBuffers(m_hFile); }

CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void* lpBuf)
    : m_pFile(pFile), m_nMode(nMode & 1), m_nBufSize(nBufSize > 16 ? (UINT)nBufSize : 16)
{
    // A buffer passed in stays the caller's; the destructor deletes only one allocated here.
    m_bOwnBuf = lpBuf == nullptr;
    m_pBuf = m_bOwnBuf ? new BYTE[m_nBufSize] : (BYTE*)lpBuf;
}

CArchive::~CArchive()
{
    // Without an earlier Close, the CFile must still exist here, because a storing archive writes
    // its remaining bytes to it.
    if (m_pFile)
        Close();
    if (m_bOwnBuf)
        delete[] m_pBuf;
}

void CArchive::Close()
{
    if (IsStoring())
        Flush();
    m_pFile = nullptr;
}

BOOL CArchive::Flush()
{
    if (!m_pFile || !IsStoring())
        return !m_bFailed;
    if (m_nCur > 0 && !m_pFile->Write(m_pBuf, m_nCur))
        m_bFailed = TRUE;
    // Emptied even after a failed write, so those bytes are dropped and not retried.
    m_nCur = 0;
    return !m_bFailed;
}

void CArchive::Write(const void* lpBuf, UINT nMax)
{
    if (!m_pFile || !IsStoring() || m_bFailed)
        return;
    const BYTE* p = (const BYTE*)lpBuf;
    while (nMax > 0) {
        // A full buffer is written only once more bytes arrive: with an empty 4096-byte buffer,
        // 10000 bytes cause two writes and leave 1808 waiting.
        if (m_nCur == m_nBufSize && !Flush())
            return;
        UINT n = m_nBufSize - m_nCur;
        if (n > nMax)
            n = nMax;
        std::memcpy(m_pBuf + m_nCur, p, n);
        m_nCur += n;
        p += n;
        nMax -= n;
    }
}

BOOL CArchive::FillBuffer()
{
    m_nCur = 0;
    m_nMax = m_pFile ? m_pFile->Read(m_pBuf, m_nBufSize) : 0;
    return m_nMax > 0;
}

UINT CArchive::Read(void* lpBuf, UINT nMax)
{
    if (!m_pFile || !IsLoading() || m_bFailed)
        return 0;
    BYTE* p = (BYTE*)lpBuf;
    UINT done = 0;
    while (done < nMax) {
        // Reading exactly to the end is no failure; wanting one more byte is. FillBuffer reports
        // end and read error alike.
        if (m_nCur == m_nMax && !FillBuffer()) {
            m_bFailed = TRUE;
            break;
        }
        UINT n = m_nMax - m_nCur;
        if (n > nMax - done)
            n = nMax - done;
        std::memcpy(p + done, m_pBuf + m_nCur, n);
        m_nCur += n;
        done += n;
    }
    return done;
}

void CArchive::ReadValue(void* p, UINT n)
{
    std::memset(p, 0, n);
    // A short read may have filled part of the value, so it is cleared again.
    if (Read(p, n) != n)
        std::memset(p, 0, n);
}

CArchive& CArchive::operator<<(const CString& s)
{
    UINT len = (UINT)s.GetLength();
    // The length precedes the text, low byte first: 254 is the single byte FE, 300 becomes FF 2C
    // 01, and 70000 becomes FF FF FF 70 11 01 00.
    if (len < 0xFF) {
        *this << (BYTE)len;
    } else if (len < 0xFFFE) {
        // 0xFFFE is kept free: as a 16-bit length it marks a wide string.
        *this << (BYTE)0xFF << (WORD)len;
    } else {
        *this << (BYTE)0xFF << (WORD)0xFFFF << (DWORD)len;
    }
    Write(s.GetString(), len);
    return *this;
}

CArchive& CArchive::operator>>(CString& s)
{
    s.Empty();
    BYTE b = 0;
    *this >> b;
    DWORD len = b;
    if (b == 0xFF) {
        WORD w = 0;
        *this >> w;
        len = w;
        if (w == 0xFFFE) {
            // A wide string; this program writes none, so the stream is not one of ours.
            m_bFailed = TRUE;
            return *this;
        }
        if (w == 0xFFFF)
            *this >> len;
    }
    if (m_bFailed)
        return *this;
    // Read in pieces so that a damaged length cannot make us allocate more than the file holds.
    std::string text;
    char chunk[4096];
    while (len > 0 && !m_bFailed) {
        UINT n = len > sizeof chunk ? (UINT)sizeof chunk : (UINT)len;
        UINT got = Read(chunk, n);
        text.append(chunk, got);
        len -= got;
        if (got < n)
            break;
    }
    if (m_bFailed)
        return *this;
    // Assigned only when the whole text has arrived; a truncated string leaves s empty.
    s = CString(text.data(), (int)text.size());
    return *this;
}
