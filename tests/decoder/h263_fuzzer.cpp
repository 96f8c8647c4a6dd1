// libFuzzer target for the H.263 frame decoder: the input is a stream, cut into frames before each
// byte-aligned picture start code; the first byte picks the scale of each frame. Every frame is handed over
// in a heap block of exactly its size, so any read beyond the frame is caught.
#include "decoder/h263dec.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t scales = data[0];
    ++data;
    --size;
    h263dec_obj obj;
    if (!h263dec_create(&obj, 2))
        return 0;
    size_t start = 0;
    int frame = 0;
    for (size_t i = 1; i <= size; ++i) {
        const bool cut =
            i == size || (i + 2 < size && data[i] == 0 && data[i + 1] == 0 && (data[i + 2] & 0xFC) == 0x80);
        if (!cut)
            continue;
        const size_t len = i - start;
        uint8_t* copy = static_cast<uint8_t*>(std::malloc(len ? len : 1));
        if (len)
            std::memcpy(copy, data + start, len);
        obj.scale = static_cast<uint8_t>(((scales >> (frame % 8)) & 1) + 1);
        const int r = h263dec_decode_frame(&obj, copy, static_cast<uint32_t>(len));
        if (r != 0 && r != 1)
            std::abort();
        if (len && std::memcmp(copy, data + start, len) != 0)
            std::abort();  // the frame is only read
        std::free(copy);
        start = i;
        ++frame;
    }
    h263dec_destroy(&obj);
    return 0;
}
