// CFile (a Win32 file handle) and CArchive (a buffered binary stream over a CFile, with the usual
// length-prefixed string form). Neither throws: failures are status values, and an archive that hit
// an error or the end of the file stays failed (HasFailed) and reads zeros from then on.
#pragma once

#include <windows.h>

#include "framework/Object.h"
#include "framework/String.h"

class CFile : public CObject {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    CFile(LPCSTR lpszFileName, UINT nOpenFlags) { Open(lpszFileName, nOpenFlags); }
    ~CFile() override { Close(); }
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    BOOL Open(LPCSTR lpszFileName, UINT nOpenFlags, DWORD* pError = nullptr);
    void Close();
    BOOL IsOpen() const { return m_hFile != INVALID_HANDLE_VALUE; }
    UINT Read(void* lpBuf, UINT nCount);         // bytes read; 0 at the end or on error
    BOOL Write(const void* lpBuf, UINT nCount);  // TRUE when every byte was written
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom);   // new position, or (ULONGLONG)-1 on error
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG GetLength() const;
    ULONGLONG GetPosition() const;
    BOOL Flush();
    CString GetFilePath() const { return m_strFileName; }

    HANDLE m_hFile = INVALID_HANDLE_VALUE;

private:
    CString m_strFileName;
};

class CArchive {
public:
    enum Mode { store = 0, load = 1 };
    CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return m_nMode == load; }
    BOOL IsStoring() const { return m_nMode == store; }
    BOOL HasFailed() const { return m_bFailed; }
    CFile* GetFile() const { return m_pFile; }

    UINT Read(void* lpBuf, UINT nMax);  // fewer than nMax bytes (and failure) at the end of the file
    void Write(const void* lpBuf, UINT nMax);
    BOOL Flush();  // store: writes the buffer out
    void Close();  // flushes when storing; the file stays open

    CArchive& operator<<(BYTE v)
    {
        Write(&v, sizeof v);
        return *this;
    }
    CArchive& operator<<(WORD v)
    {
        Write(&v, sizeof v);
        return *this;
    }
    CArchive& operator<<(DWORD v)
    {
        Write(&v, sizeof v);
        return *this;
    }
    CArchive& operator<<(LONG v)
    {
        Write(&v, sizeof v);
        return *this;
    }
    CArchive& operator<<(int v)
    {
        Write(&v, sizeof v);
        return *this;
    }
    CArchive& operator<<(UINT v)
    {
        Write(&v, sizeof v);
        return *this;
    }
    CArchive& operator<<(short v)
    {
        Write(&v, sizeof v);
        return *this;
    }
    CArchive& operator<<(char v)
    {
        Write(&v, sizeof v);
        return *this;
    }
    CArchive& operator<<(LONGLONG v)
    {
        Write(&v, sizeof v);
        return *this;
    }
    CArchive& operator<<(ULONGLONG v)
    {
        Write(&v, sizeof v);
        return *this;
    }
    CArchive& operator<<(const CString& s);
    CArchive& operator>>(BYTE& v)
    {
        ReadValue(&v, sizeof v);
        return *this;
    }
    CArchive& operator>>(WORD& v)
    {
        ReadValue(&v, sizeof v);
        return *this;
    }
    CArchive& operator>>(DWORD& v)
    {
        ReadValue(&v, sizeof v);
        return *this;
    }
    CArchive& operator>>(LONG& v)
    {
        ReadValue(&v, sizeof v);
        return *this;
    }
    CArchive& operator>>(int& v)
    {
        ReadValue(&v, sizeof v);
        return *this;
    }
    CArchive& operator>>(UINT& v)
    {
        ReadValue(&v, sizeof v);
        return *this;
    }
    CArchive& operator>>(short& v)
    {
        ReadValue(&v, sizeof v);
        return *this;
    }
    CArchive& operator>>(char& v)
    {
        ReadValue(&v, sizeof v);
        return *this;
    }
    CArchive& operator>>(LONGLONG& v)
    {
        ReadValue(&v, sizeof v);
        return *this;
    }
    CArchive& operator>>(ULONGLONG& v)
    {
        ReadValue(&v, sizeof v);
        return *this;
    }
    CArchive& operator>>(CString& s);

private:
    void ReadValue(void* p, UINT n);
    BOOL FillBuffer();
    CFile* m_pFile;
    UINT m_nMode;
    BYTE* m_pBuf;
    UINT m_nBufSize;
    BOOL m_bOwnBuf;
    UINT m_nCur = 0;  // next byte in the buffer
    UINT m_nMax = 0;  // load: bytes held in the buffer
    BOOL m_bFailed = FALSE;
};
