/*
 * Announces sensor events to other processes through a named shared memory block and a registered
 * window message. The block carries the records, and the broadcast carries just a slot number in
 * its LPARAM, so a record has to be in place before its slot is posted.
 */
#include "dvrinfo/SensorShared.h"

namespace {
const char kSensorMemoryName[] = "Ovrin_Memory";
const char kSensorMessageName[] = "Ovrin SendMessage";
UINT g_uSensorMessage = 0;
}  // namespace

UINT SensorEventMessage()
{
    // Registration gives 0 on failure, so a failed attempt is repeated at the next call.
    if (g_uSensorMessage == 0)
        g_uSensorMessage = RegisterWindowMessageA(kSensorMessageName);
    return g_uSensorMessage;
}

BOOL PostSensorEvent(int slot)
{
    const UINT msg = SensorEventMessage();
    if (msg == 0 || slot < 0)
        return FALSE;
    return PostMessageA(HWND_BROADCAST, msg, SENSOR_BROADCAST_WPARAM, static_cast<LPARAM>(slot));
}

BOOL CSensorSharedMemory::Open()
{
    Close();
    m_hMapping =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, SENSOR_RING_BYTES, kSensorMemoryName);
    if (!m_hMapping)
        return FALSE;
    m_pView = static_cast<uint8_t*>(MapViewOfFile(m_hMapping, FILE_MAP_WRITE, 0, 0, SENSOR_RING_BYTES));
    // Undone at once, so that handle and view are either both set or both null.
    if (!m_pView) {
        CloseHandle(m_hMapping);
        m_hMapping = nullptr;
        return FALSE;
    }
    return TRUE;
}

void CSensorSharedMemory::Close()
{
    // Clearing both members makes a second Close, such as the destructor's, do nothing.
    if (m_pView) {
        UnmapViewOfFile(m_pView);
        m_pView = nullptr;
    }
    if (m_hMapping) {
        CloseHandle(m_hMapping);
        m_hMapping = nullptr;
    }
}
