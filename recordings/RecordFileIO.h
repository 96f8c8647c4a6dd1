// The run-time library's low-level descriptor calls on a recording file, with 64-bit positions, behind one small
// interface so the recording code builds the same with the Windows run-time and with POSIX. Every call works on
// the descriptor under a FILE* opened in binary mode; the stream's own buffer is never used for recordings.
#pragma once
#include <cstdint>
#include <cstdio>

namespace recio {

int FileNo(std::FILE* file);                           // -1 for a null stream
int64_t Seek(int fd, int64_t offset);                  // from the start; the new position or -1
int64_t SeekBy(int fd, int64_t delta);                 // from the current position; the new position or -1
int Read(int fd, void* data, uint32_t length);         // bytes read, 0 at the end, -1 on error
int Write(int fd, const void* data, uint32_t length);  // bytes written, -1 on error
int64_t Length(int fd);                                // the file's length or -1
bool Truncate(int fd, int64_t length);                 // cuts or extends the file to exactly that length
bool Commit(int fd);                                   // flushes the file's data to the disk
bool Exists(const char* path);                         // a file (or anything) of that name exists

// Reads exactly length bytes at offset; false when the seek fails or the file ends first.
bool ReadAt(int fd, int64_t offset, void* data, uint32_t length);
// Writes all length bytes at the current position; false on any error or short write.
bool WriteAll(int fd, const void* data, uint32_t length);

}  // namespace recio
