// Test-side builder of recording bytes, written straight from the file layout (not through the program's
// writer), and scratch files for the tests.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace rectest {

struct Frame {
    uint8_t channelFlags;
    uint8_t time;
    uint16_t size;
};

struct Built {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> blocks;     // offset of each index block
    std::vector<uint32_t> blockEnds;  // offset just past each index block
};

inline void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(uint8_t(x >> (8 * i)));
}
inline void Put16(std::vector<uint8_t>& v, uint16_t x)
{
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
inline void Set32(std::vector<uint8_t>& v, size_t at, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v[at + i] = uint8_t(x >> (8 * i));
}

// Frame bytes depend on their position, so swapped or shifted data shows.
inline Built Build(const std::vector<std::vector<Frame>>& segments)
{
    Built b;
    uint32_t previous = 0, cumulative = 0;
    for (const auto& seg : segments) {
        for (const Frame& f : seg)
            for (uint32_t k = 0; k < f.size; ++k)
                b.bytes.push_back(uint8_t((b.bytes.size() * 131 + 7) >> 3));
        const uint32_t count = uint32_t(seg.size()) + 1;
        cumulative += count;
        const uint32_t at = uint32_t(b.bytes.size());
        b.bytes.insert(b.bytes.end(), 16, 0xA5);
        Put32(b.bytes, previous);
        Put32(b.bytes, count);
        Put32(b.bytes, cumulative);
        for (const Frame& f : seg) {
            b.bytes.push_back(f.channelFlags);
            b.bytes.push_back(f.time);
            Put16(b.bytes, f.size);
        }
        b.bytes.push_back(0xFF);
        b.bytes.push_back(0xFF);
        Put16(b.bytes, uint16_t(28 + 4 * count));
        b.blocks.push_back(at);
        b.blockEnds.push_back(uint32_t(b.bytes.size()));
        previous = at;
    }
    return b;
}

// A scratch file that removes itself.
class TempFile {
public:
    explicit TempFile(const std::string& tag)
    {
        // The run's own token keeps test programs that run side by side (other presets, other checkouts) apart.
        static const std::string run = std::to_string(std::random_device{}());
        static int serial = 0;
        path_ = (std::filesystem::temp_directory_path() /
                 ("ovrin-rec-" + tag + "-" + run + "-" + std::to_string(++serial) + ".qv2"))
                    .string();
        std::remove(path_.c_str());
    }
    ~TempFile()
    {
        Close();
        std::remove(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& path() const { return path_; }
    void Write(const std::vector<uint8_t>& bytes)
    {
        Close();
        std::FILE* f = std::fopen(path_.c_str(), "wb");
        if (!f)
            return;
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    std::vector<uint8_t> ReadAll() const
    {
        std::vector<uint8_t> v;
        std::FILE* f = std::fopen(path_.c_str(), "rb");
        if (!f)
            return v;
        uint8_t buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            v.insert(v.end(), buf, buf + n);
        std::fclose(f);
        return v;
    }
    std::FILE* Open(const char* mode = "rb")
    {
        Close();
        file_ = std::fopen(path_.c_str(), mode);
        return file_;
    }
    void Close()
    {
        if (file_)
            std::fclose(file_);
        file_ = nullptr;
    }
    // Hands the open stream over to code that closes it itself.
    std::FILE* Release()
    {
        std::FILE* f = file_;
        file_ = nullptr;
        return f;
    }

private:
    std::string path_;
    std::FILE* file_ = nullptr;
};

}  // namespace rectest
