/*
 * Wraps the descriptor calls of the Windows and POSIX run-times so that both report failure the
 * same way: -1 or false, also for a negative descriptor. FileNo turns a stream into the descriptor
 * the other calls take, and a null stream passes through them as a plain failure. Read and Write
 * may move fewer bytes than asked; ReadAt and WriteAll loop over them until the whole length is
 * done.
 */
#include "recordings/RecordFileIO.h"

#include <cerrno>

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace recio {

int FileNo(std::FILE* file)
{
    if (!file)
        return -1;
#ifdef _WIN32
    return _fileno(file);
#else
    return fileno(file);
#endif
}

int64_t Seek(int fd, int64_t offset)
{
    if (fd < 0 || offset < 0)
        return -1;
#ifdef _WIN32
    return _lseeki64(fd, offset, SEEK_SET);
#else
    return static_cast<int64_t>(lseek(fd, static_cast<off_t>(offset), SEEK_SET));
#endif
}

int64_t SeekBy(int fd, int64_t delta)
{
    if (fd < 0)
        return -1;
#ifdef _WIN32
    return _lseeki64(fd, delta, SEEK_CUR);
#else
    return static_cast<int64_t>(lseek(fd, static_cast<off_t>(delta), SEEK_CUR));
#endif
}

int Read(int fd, void* data, uint32_t length)
{
    if (fd < 0)
        return -1;
    // One call moves at most 1 GiB, which keeps the count inside an int on both run-times.
    const unsigned n = length > (1u << 30) ? (1u << 30) : length;
#ifdef _WIN32
    return _read(fd, data, n);
#else
    for (;;) {
        const ssize_t r = read(fd, data, n);
        // A signal can interrupt the call before any byte has moved; retrying keeps that from
        // looking like a read error.
        if (r < 0 && errno == EINTR)
            continue;
        return static_cast<int>(r);
    }
#endif
}

int Write(int fd, const void* data, uint32_t length)
{
    if (fd < 0)
        return -1;
    // The same 1 GiB cap as in Read; WriteAll sends the rest in further calls.
    const unsigned n = length > (1u << 30) ? (1u << 30) : length;
#ifdef _WIN32
    return _write(fd, data, n);
#else
    for (;;) {
        const ssize_t r = write(fd, data, n);
        if (r < 0 && errno == EINTR)
            continue;
        return static_cast<int>(r);
    }
#endif
}

int64_t Length(int fd)
{
    if (fd < 0)
        return -1;
#ifdef _WIN32
    return _filelengthi64(fd);
#else
    struct stat st;
    if (fstat(fd, &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_size);
#endif
}

bool Truncate(int fd, int64_t length)
{
    if (fd < 0 || length < 0)
        return false;
#ifdef _WIN32
    return _chsize_s(fd, length) == 0;
#else
    return ftruncate(fd, static_cast<off_t>(length)) == 0;
#endif
}

bool Commit(int fd)
{
    if (fd < 0)
        return false;
#ifdef _WIN32
    return _commit(fd) == 0;
#else
    return fsync(fd) == 0;
#endif
}

bool Exists(const char* path)
{
    if (!path || !*path)
        return false;
#ifdef _WIN32
    return _access(path, 0) == 0;
#else
    return access(path, F_OK) == 0;
#endif
}

// Reaching the end of the file early counts as failure, and the buffer may then be partly filled.
bool ReadAt(int fd, int64_t offset, void* data, uint32_t length)
{
    if (Seek(fd, offset) != offset)
        return false;
    auto* p = static_cast<uint8_t*>(data);
    while (length > 0) {
        const int r = Read(fd, p, length);
        if (r <= 0)
            return false;
        p += r;
        length -= static_cast<uint32_t>(r);
    }
    return true;
}

// On failure some of the bytes may already be in the file, so the caller has to cut it back. A
// length of 0 succeeds without a write.
bool WriteAll(int fd, const void* data, uint32_t length)
{
    const auto* p = static_cast<const uint8_t*>(data);
    while (length > 0) {
        const int w = Write(fd, p, length);
        if (w <= 0)
            return false;
        p += w;
        length -= static_cast<uint32_t>(w);
    }
    return true;
}

}  // namespace recio
