// Frames as the session window and the playback hand them to a channel pane, through its decoders, deblocking and
// scaling, with the decoder kind, the layout, the placement and the picture width changing between them. Beyond
// not crashing or touching memory it does not own: the ring keeps its size and slot, and a pane without a
// decoder draws nothing.
//
// Input: records of [op][argument][u16 length, little-endian][length bytes]; the last record takes what is left.
//   op 0: decoder kind = argument % 4 (3 is no kind the pane knows)   op 1: layout = argument % 7 (5 and 6 are none)
//   op 2: placement at (argument, 2 x argument)
//   op 3: a live frame: sequence = argument & 0x3F unless bit 6 is set (then the next one), width flag = bit 7
//   op 4: a recorded frame: width flag = bit 7 of the argument, drawn when bit 0 is set
#include "display/ChannelPane.h"
#include "ViewVocabulary.h"
#include "link/FrameHeader.h"
#include "recordings/RecordFormat.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Host : IPaneHost {
    int split = SPLIT_4;
    int draws = 0;
    int PaneSplit() const override { return split; }
    void DrawPanePicture(CChannelPane*) override { ++draws; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Host host;
    CChannelPane pane;
    pane.SetHost(&host);
    uint16_t seq = 0;
    size_t at = 0;
    while (at + 4 <= size) {
        const uint8_t op = data[at] % 5, arg = data[at + 1];
        size_t length = size_t(data[at + 2]) | size_t(data[at + 3]) << 8;
        at += 4;
        if (length > size - at)
            length = size - at;
        // The frame in a block of exactly its size, so that any read past it is caught.
        const std::vector<uint8_t> frame(data + at, data + at + length);
        at += length;
        const int drawsBefore = host.draws;
        switch (op) {
        case 0:
            pane.SetDecoderKind(arg % 4);
            break;
        case 1:
            host.split = arg % 7;
            break;
        case 2:
            pane.Place(arg, 2 * arg);
            break;
        case 3: {
            FrameHeader h = {};
            h.payloadLength = uint32_t(length);
            h.sequence = (arg & 0x40) ? seq : uint16_t(arg & 0x3F);
            h.marker = 1;
            h.flags = arg & 0x80;
            seq = uint16_t(h.sequence + 1);
            pane.OnLiveFrame(&h, frame.data());
            break;
        }
        default: {
            PlaybackFrameHeader h = {};
            h.flags = arg & 0x80;
            h.length = uint32_t(length);
            pane.OnFileFrame(&h, frame.data(), (arg & 1) != 0);
            break;
        }
        }
        if (pane.DecoderKind() == DECODER_NONE && host.draws != drawsBefore)
            std::abort();
        if (pane.RingSlot() < 0 || pane.RingSlot() > 3 || !pane.RgbRing())
            std::abort();
        if ((pane.DecodedPicture() != nullptr) != (pane.DecoderKind() != DECODER_NONE))
            std::abort();
    }
    return 0;
}
