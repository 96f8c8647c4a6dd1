// The application profile in the registry.
#include "framework/framework.h"

// Keeps its own copies of the names, so the caller's string need not outlive the call. The profile
// name falls back to the application name only if none was set before.
void CWinApp::SetRegistryKey(LPCSTR lpszRegistryKey)
{
    m_strRegistryKey = lpszRegistryKey;
    m_pszRegistryKey = m_strRegistryKey;
    if (!m_pszProfileName) {
        m_strProfileName = m_pszAppName ? m_pszAppName : "";
        m_pszProfileName = m_strProfileName;
    }
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey)
{
    CString key;
    key.LoadString(nIDRegistryKey);
    SetRegistryKey(key);
}

// Opens the key for one section under HKEY_CURRENT_USER, for example
// Software\MyKey\MyApp\Settings. Returns nullptr if SetRegistryKey was never called, the section
// is null or the registry refuses; otherwise the caller must close the key.
HKEY CWinApp::OpenSectionKey(LPCSTR lpszSection, BOOL bCreate)
{
    if (!m_pszRegistryKey || !lpszSection)
        return nullptr;
    CString path;
    path.Format("Software\\%s\\%s\\%s", m_pszRegistryKey, m_pszProfileName ? m_pszProfileName : "", lpszSection);
    HKEY hKey = nullptr;
    // Writers create missing levels of the path, and an existing key is simply opened. Readers
    // never create anything, so asking for a setting leaves no empty section behind.
    LONG r = bCreate ? ::RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                         KEY_READ | KEY_WRITE, nullptr, &hKey, nullptr)
                     : ::RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &hKey);
    return r == ERROR_SUCCESS ? hKey : nullptr;
}

UINT CWinApp::GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault)
{
    HKEY hKey = OpenSectionKey(lpszSection, FALSE);
    if (!hKey)
        return (UINT)nDefault;
    DWORD type = 0, value = 0, size = sizeof value;
    LONG r = ::RegQueryValueExA(hKey, lpszEntry, nullptr, &type, (LPBYTE)&value, &size);
    ::RegCloseKey(hKey);
    // An entry of another type or size counts as missing. A stored -1 comes back as 0xFFFFFFFF,
    // which a cast to int turns into -1 again.
    if (r != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value)
        return (UINT)nDefault;
    return value;
}

BOOL CWinApp::WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue)
{
    HKEY hKey = OpenSectionKey(lpszSection, TRUE);
    if (!hKey)
        return FALSE;
    DWORD value = (DWORD)nValue;
    LONG r = ::RegSetValueExA(hKey, lpszEntry, 0, REG_DWORD, (const BYTE*)&value, sizeof value);
    ::RegCloseKey(hKey);
    return r == ERROR_SUCCESS;
}

CString CWinApp::GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault)
{
    CString def = lpszDefault;
    HKEY hKey = OpenSectionKey(lpszSection, FALSE);
    if (!hKey)
        return def;
    DWORD type = 0, size = 0;
    // Without a buffer this call reports just the type and the byte count, which includes the
    // terminator if one was stored: "abc" normally gives 4.
    LONG r = ::RegQueryValueExA(hKey, lpszEntry, nullptr, &type, nullptr, &size);
    CString value;
    if (r == ERROR_SUCCESS && type == REG_SZ) {
        // The extra byte leaves room for a terminator, because REG_SZ data can be stored without
        // one.
        LPSTR buf = value.GetBuffer((int)size + 1);
        r = ::RegQueryValueExA(hKey, lpszEntry, nullptr, &type, (LPBYTE)buf, &size);
        buf[size < (DWORD)value.GetLength() ? size : (DWORD)value.GetLength()] = 0;
        value.ReleaseBuffer();
    }
    ::RegCloseKey(hKey);
    if (r != ERROR_SUCCESS || type != REG_SZ)
        return def;
    return value;
}

// Does three jobs: a null entry deletes the section, a null value deletes the entry, and anything
// else is stored as a string. Deleting an entry that does not exist returns FALSE.
BOOL CWinApp::WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue)
{
    HKEY hKey = OpenSectionKey(lpszSection, TRUE);
    if (!hKey)
        return FALSE;
    LONG r;
    if (!lpszEntry) {
        // No entry: the whole section goes.
        ::RegCloseKey(hKey);
        CString path;
        path.Format("Software\\%s\\%s\\%s", m_pszRegistryKey, m_pszProfileName ? m_pszProfileName : "", lpszSection);
        // RegDeleteKey does not remove a key that has subkeys, so a section with nested sections
        // stays and the result is FALSE.
        return ::RegDeleteKeyA(HKEY_CURRENT_USER, path) == ERROR_SUCCESS;
    }
    if (!lpszValue)
        r = ::RegDeleteValueA(hKey, lpszEntry);
    else
        r = ::RegSetValueExA(hKey, lpszEntry, 0, REG_SZ, (const BYTE*)lpszValue, (DWORD)lstrlenA(lpszValue) + 1);
    ::RegCloseKey(hKey);
    return r == ERROR_SUCCESS;
}

// On success the caller owns *ppData and must free it with delete[]. On failure the outputs remain
// null and 0.
BOOL CWinApp::GetProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, BYTE** ppData, UINT* pBytes)
{
    *ppData = nullptr;
    *pBytes = 0;
    HKEY hKey = OpenSectionKey(lpszSection, FALSE);
    if (!hKey)
        return FALSE;
    DWORD type = 0, size = 0;
    LONG r = ::RegQueryValueExA(hKey, lpszEntry, nullptr, &type, nullptr, &size);
    if (r == ERROR_SUCCESS && type == REG_BINARY) {
        // At least one byte is allocated, so an empty entry still yields a non-null pointer and
        // returns TRUE with *pBytes at 0.
        BYTE* data = new BYTE[size ? size : 1];
        r = ::RegQueryValueExA(hKey, lpszEntry, nullptr, &type, data, &size);
        if (r == ERROR_SUCCESS) {
            *ppData = data;
            *pBytes = size;
        } else {
            delete[] data;
        }
    }
    ::RegCloseKey(hKey);
    return *ppData != nullptr;
}

// Replaces any earlier value under this entry, whatever its type, and tags it REG_BINARY, the one
// type GetProfileBinary accepts.
BOOL CWinApp::WriteProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, LPBYTE pData, UINT nBytes)
{
    HKEY hKey = OpenSectionKey(lpszSection, TRUE);
    if (!hKey)
        return FALSE;
    LONG r = ::RegSetValueExA(hKey, lpszEntry, 0, REG_BINARY, pData, nBytes);
    ::RegCloseKey(hKey);
    return r == ERROR_SUCCESS;
}
