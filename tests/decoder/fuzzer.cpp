// Feeds arbitrary bytes to the decoder in pieces whose sizes come from the input itself: no crash, no hang, no
// access outside the records (under ASan and UBSan).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/decoder/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static mp4test::Decoder* dec = [] {
        auto* d = new mp4test::Decoder(352, 288, 1, 16);
        d->open();
        return d;
    }();
    if (size < 2)
        return 0;
    // A fresh stream per input: close and reopen, so that every run starts in the same state.
    mp4dec_close_stream(dec->handle, 0);
    dec->open();
    // Pieces of 16 to 4,111 bytes: byte-sized pieces only slow the run down (every call reloads from the mark);
    // the chunking tests cover small pieces.
    const size_t chunk = 16 + data[0] * 16 + data[1];
    const std::vector<uint8_t> body(data + 2, data + size);
    for (size_t pos = 0; pos < body.size(); pos += chunk) {
        const size_t n = body.size() - pos < chunk ? body.size() - pos : chunk;
        dec->decode(body.data() + pos, (uint32_t)n);
        for (int i = 0; i < 64 && dec->last.picture_ready; ++i) {
            mp4dec_render(dec->handle, dec->picture.data(), 0, nullptr);
            dec->decode(nullptr, 0);
        }
    }
    return 0;
}
