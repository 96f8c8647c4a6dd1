/*
 * Turns the registry value ProductId into a fixed 32-byte key and its length: ReadMachineKey
 * fetches the whole value through QueryWhole, and FormMachineKey cuts or pads it.
 */
#include "config/MachineKey.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace {

// Reads a value whole, however long it is. Returns false when there is no such value.
bool QueryWhole(HKEY key, const char* name, std::vector<uint8_t>* out)
{
    // With an empty vector the first pass only learns the size, say 20, and the second reads the
    // 20 bytes; the cap of four passes ends the loop if the value keeps growing.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD size = static_cast<DWORD>(out->size());
        LONG rc = RegQueryValueExA(key, name, nullptr, nullptr, out->empty() ? nullptr : out->data(), &size);
        if (rc == ERROR_SUCCESS && (!out->empty() || size == 0)) {
            out->resize(size);
            return true;
        }
        if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA)
            return false;
        out->resize(size ? size : 1);  // the value grew or the first call only asked for its size
    }
    return false;
}

}  // namespace

void FormMachineKey(const uint8_t* data, uint32_t size, uint8_t key[32], uint32_t* length)
{
    uint8_t k[32] = {};
    uint32_t n = 32;
    // A 20-byte value gives length 20 with 12 zero bytes behind it; without a value the length
    // stays 32.
    if (data && size > 0) {
        n = size > 32 ? 32 : size;
        std::memcpy(k, data, n);
    }
    std::memcpy(key, k, 32);
    *length = n;
}

void ReadMachineKey(uint8_t key[32], uint32_t* length)
{
    HKEY hkey = nullptr;
    // The second path is tried only when the first cannot be opened.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0, KEY_READ, &hkey) !=
            ERROR_SUCCESS &&
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0, KEY_READ, &hkey) !=
            ERROR_SUCCESS)
        hkey = nullptr;
    std::vector<uint8_t> value;
    bool ok = hkey && QueryWhole(hkey, "ProductId", &value);
    if (hkey)
        RegCloseKey(hkey);
    if (ok)
        FormMachineKey(value.data(), static_cast<uint32_t>(value.size()), key, length);
    else
        FormMachineKey(nullptr, 0, key, length);
}
