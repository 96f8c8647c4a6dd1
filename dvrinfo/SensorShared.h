// The sensor event interface for other programs: the "Ovrin_Memory" ring and the "Ovrin SendMessage" broadcast.
#pragma once
#include <windows.h>

#include <cstdint>

#include "dvrinfo/SensorEvents.h"

enum : WPARAM { SENSOR_BROADCAST_WPARAM = 1226 };

// The registered "Ovrin SendMessage". The program registers it once at start, before any window exists; later
// calls return the same number.
UINT SensorEventMessage();

// Tells every top-level window that the record in slot has just been written.
BOOL PostSensorEvent(int slot);

// The named file mapping on the paging file that holds the 16 records of the ring.
class CSensorSharedMemory {
public:
    CSensorSharedMemory() = default;
    ~CSensorSharedMemory() { Close(); }
    CSensorSharedMemory(const CSensorSharedMemory&) = delete;
    CSensorSharedMemory& operator=(const CSensorSharedMemory&) = delete;

    // Creates the mapping, or opens it when another instance made it, and maps it for writing.
    BOOL Open();
    void Close();
    uint8_t* View() const { return m_pView; }

private:
    HANDLE m_hMapping = nullptr;
    uint8_t* m_pView = nullptr;
};
