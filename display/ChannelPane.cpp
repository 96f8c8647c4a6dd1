/*
 * Turns compressed frames into BGR pictures for one pane. Live frames must pass a busy flag and a
 * sequence gate, file frames skip both; either kind then goes through Decode, which leaves a 4:2:0
 * picture in m_pPicture, and ConvertToRgb, which filters and scales it into m_pRgbRing.
 * SetDecoderKind has to succeed first, because frames are dropped while no decoder exists.
 * m_bHiRes ties the steps together: it sets the decoder's output width, the header used for
 * priming and the picture's stride.
 */
#include "display/ChannelPane.h"

#include "ViewVocabulary.h"
#include "link/FrameHeader.h"
#include "recordings/RecordFormat.h"

#include <cstdlib>
#include <cstring>

const uint8_t CChannelPane::VolHeader320[32] = {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x21, 0x00, 0xC4, 0x8D,
                                                0x88, 0x00, 0xF5, 0x0A, 0x04, 0x1E, 0x14, 0x63, 0x00, 0x00, 0x01,
                                                0xB6, 0x10, 0x61, 0x11, 0xB6, 0xDF, 0xC6, 0xDB, 0x7F, 0x1B};
const uint8_t CChannelPane::VolHeader640[32] = {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x21, 0x00, 0xC4, 0x8D,
                                                0x88, 0x00, 0xF5, 0x14, 0x04, 0x1E, 0x14, 0x63, 0x00, 0x00, 0x01,
                                                0xB6, 0x10, 0x61, 0x11, 0xB6, 0xDF, 0xC6, 0xDB, 0x7F, 0x1B};

namespace {

// Every input slot starts with the address of its in-use flag, so the decoder's release callback, which
// names only the buffer, finds the slot it belongs to.
constexpr uint32_t kSlotHeader = 16;
// Beyond every frame: zeroed bytes the bit readers may look into.
constexpr uint32_t kSlack = 16;

// Luma 16 with chroma 128 is black in video-range YUV. The two fills cover 153,600 + 76,800 =
// 230,400 bytes, exactly kPictureBytes.
void FillBlackPicture(uint8_t* picture)
{
    std::memset(picture, 16, 640 * 240);
    std::memset(picture + 640 * 240, 128, 640 * 240 / 2);
}

}  // namespace

CChannelPane::CChannelPane()
{
    m_mp4Params.size = sizeof m_mp4Params;
    m_mp4Params.out_height = 240;
    m_mp4Params.out_width = 640;
    m_mp4Params.stream_count = 1;
    m_mp4Params.nodes_per_stream = 10;
    m_mp4Params.ticks_per_second = 1000;
    m_mp4Params.max_height = 240;
    m_mp4Params.max_width = 640;
    m_streamParams.size = sizeof m_streamParams;
    m_streamParams.stream = 0;
    m_streamParams.dest_height = 240;
    m_streamParams.dest_width = 320;
    m_streamParams.release = &CChannelPane::ReleaseInput;
    m_pRgbRing = static_cast<uint8_t*>(std::malloc(kRingBytes));
    // A failed allocation is tolerated: ConvertToRgb and Place both test the pointer and skip
    // their work.
    if (m_pRgbRing)
        std::memset(m_pRgbRing, 0, kRingBytes);
}

CChannelPane::~CChannelPane()
{
    // The decoder must go before the slots, since it may still hold queued input that lives in
    // them.
    SetDecoderKind(DECODER_NONE);
    FreeInputSlots();
    std::free(m_pRgbRing);
}

void CChannelPane::ReleaseInput(const uint8_t* buffer, uint32_t)
{
    if (!buffer)
        return;
    // Reads back the flag address QueueInput stored ahead of the data. It stays valid because
    // m_input is an array inside the pane and the pane cannot be copied.
    bool* inUse = nullptr;
    std::memcpy(&inUse, buffer - kSlotHeader, sizeof inUse);
    *inUse = false;
}

// Copies a frame into a free slot and returns the copy, or null if the input is empty, memory runs
// out or all 12 slots are still held by the decoder.
const uint8_t* CChannelPane::QueueInput(const uint8_t* data, uint32_t length)
{
    // The decoder queues nothing for an empty frame and so would never release a slot taken for it.
    if (!data || length == 0)
        return nullptr;
    InputSlot* free = nullptr;
    for (InputSlot& s : m_input) {
        if (s.inUse)
            continue;
        // The first free slot that is large enough wins; otherwise the first free one is enlarged.
        // With free capacities 100 and 500, a 300-byte frame takes the second, while an 800-byte
        // frame regrows the first.
        if (s.capacity >= length) {
            free = &s;
            break;
        }
        if (!free)
            free = &s;
    }
    if (!free)
        return nullptr;
    if (free->capacity < length) {
        // Slots grow to the largest frame seen and are then reused, so steady decoding allocates nothing.
        std::free(free->bytes ? free->bytes - kSlotHeader : nullptr);
        auto* block = static_cast<uint8_t*>(std::malloc(kSlotHeader + length + kSlack));
        if (!block) {
            free->bytes = nullptr;
            free->capacity = 0;
            return nullptr;
        }
        // Written only on allocation: frame data starts after the header, so the address survives
        // every reuse of the block.
        bool* flag = &free->inUse;
        std::memcpy(block, &flag, sizeof flag);
        free->bytes = block + kSlotHeader;
        free->capacity = length;
    }
    std::memcpy(free->bytes, data, length);
    // Needed on every copy, because a reused slot may hold the tail of a longer, older frame here.
    std::memset(free->bytes + length, 0, kSlack);
    free->inUse = true;
    return free->bytes;
}

void CChannelPane::FreeInputSlots()
{
    for (InputSlot& s : m_input) {
        std::free(s.bytes ? s.bytes - kSlotHeader : nullptr);
        s = InputSlot{};
    }
}

void CChannelPane::DecodeMpeg4(const uint8_t* data, uint32_t length)
{
    const uint8_t* copy = QueueInput(data, length);
    if (!copy)
        return;
    const bool* flag = nullptr;
    std::memcpy(&flag, copy - kSlotHeader, sizeof flag);
    const int rc = mp4dec_decode(m_hMp4, 0, copy, length, 0, &m_mp4Status);
    // The slot has to be given back by hand here, or it would stay taken until the decoder is next
    // torn down.
    if (rc != 0 || m_mp4Status.queue_full) {
        // Not queued: the decoder will never release it.
        for (InputSlot& s : m_input)
            if (s.bytes == copy)
                s.inUse = false;
    }
    (void)flag;
}

// Feeds the decoder the stream header for the current width, so m_bHiRes must be set before the
// call.
void CChannelPane::PrimeMpeg4() { DecodeMpeg4(m_bHiRes ? VolHeader640 : VolHeader320, 32); }

// Tears down whatever decoder exists and then builds the requested one, so asking for the current
// kind again restarts it. If building fails, the pane ends with DECODER_NONE and no picture.
void CChannelPane::SetDecoderKind(int32_t kind)
{
    m_nDecoderKind = kind;
    if (m_hMp4) {
        mp4dec_flush_stream(m_hMp4, 0);
        mp4dec_close_stream(m_hMp4, 0);
        mp4dec_release_memory(m_hMp4, m_mp4Records);
        for (IALG_MemRec& r : m_mp4Records) {
            std::free(r.base);
            r.base = nullptr;
        }
        mp4dec_noop(nullptr, 0);
        m_hMp4 = nullptr;
        // With the decoder gone no release will arrive, so the slots are freed for use here; their
        // buffers are kept for the next decoder.
        for (InputSlot& s : m_input)
            s.inUse = false;
    }
    if (m_pH263) {
        h263dec_destroy(m_pH263);
        delete m_pH263;
        m_pH263 = nullptr;
    }
    std::free(m_pPicture);
    m_pPicture = nullptr;

    if (kind == DECODER_H263) {
        m_pH263 = new h263dec_obj();
        m_pPicture = static_cast<uint8_t*>(std::malloc(kPictureBytes));
        if (!h263dec_create(m_pH263, 2) || !m_pPicture) {
            delete m_pH263;
            m_pH263 = nullptr;
            std::free(m_pPicture);
            m_pPicture = nullptr;
            m_nDecoderKind = DECODER_NONE;
            return;
        }
        FillBlackPicture(m_pPicture);
        m_pH263->scale = 1;
        m_bHiRes = false;
    } else if (kind == DECODER_MPEG4) {
        const int n = mp4dec_query_memory(&MP4DEC_FXNS, &m_mp4Params, m_mp4Records);
        // m_mp4Records has room for five records, and any other count is treated as a failure.
        bool ok = n == 5;
        for (int i = 0; ok && i < n; ++i) {
            m_mp4Records[i].base = std::calloc(m_mp4Records[i].size, 1);
            ok = m_mp4Records[i].base != nullptr;
        }
        uint32_t status = 0;
        if (ok)
            m_hMp4 = mp4dec_init_instance(&MP4DEC_FXNS, &m_mp4Params, m_mp4Records, &status);
        m_pPicture = static_cast<uint8_t*>(std::malloc(kPictureBytes));
        if (!m_hMp4 || !m_pPicture) {
            for (IALG_MemRec& r : m_mp4Records) {
                std::free(r.base);
                r.base = nullptr;
            }
            m_hMp4 = nullptr;
            std::free(m_pPicture);
            m_pPicture = nullptr;
            m_nDecoderKind = DECODER_NONE;
            return;
        }
        FillBlackPicture(m_pPicture);
        m_streamParams.dest_width = 320;
        mp4dec_open_stream(m_hMp4, &m_streamParams);
        // Must precede PrimeMpeg4, so that the 320 header goes with the 320 output width set
        // above.
        m_bHiRes = false;
        PrimeMpeg4();
    } else {
        m_nDecoderKind = DECODER_NONE;
    }
}

void CChannelPane::SetHiRes(bool wide)
{
    if (m_bHiRes == wide)
        return;
    // Stored before the branches because PrimeMpeg4 picks its header by this flag.
    m_bHiRes = wide;
    if (m_nDecoderKind == DECODER_H263 && m_pH263) {
        m_pH263->scale = wide ? 2 : 1;
    } else if (m_nDecoderKind == DECODER_MPEG4 && m_hMp4) {
        m_streamParams.dest_width = wide ? 640 : 320;
        mp4dec_configure_stream(m_hMp4, &m_streamParams, 0);
        PrimeMpeg4();
    }
}

void CChannelPane::Decode(bool wide, uint32_t length, const uint8_t* data)
{
    if (!data || length == 0)
        return;
    if (m_nDecoderKind == DECODER_MPEG4 && m_hMp4) {
        SetHiRes(wide);
        DecodeMpeg4(data, length);
        // Rendering happens even when the frame could not be queued.
        mp4dec_render(m_hMp4, m_pPicture, 0, nullptr);
    } else if (m_nDecoderKind == DECODER_H263 && m_pH263) {
        SetHiRes(wide);
        h263dec_decode_frame(m_pH263, data, length);
        // Deblocking works on a copy: the decoder predicts the next picture from its own.
        std::memcpy(m_pPicture, m_pH263->current, static_cast<size_t>(H263DEC_FRAME_BYTES) * m_pH263->scale);
    }
}

void CChannelPane::ConvertToRgb()
{
    if (!m_pPicture || !m_pRgbRing || !m_pHost)
        return;
    // w is the distance between rows in memory, s the width that holds picture; only the left s
    // columns are filtered and scaled.
    const int32_t w = PictureStride();
    const int32_t s = m_bHiRes ? 640 : 320;
    uint8_t* luma = m_pPicture;
    // Each chroma plane is w / 2 by 120, or 60 * w bytes. At w = 640, cb starts at 153,600, cr at
    // 192,000, and the picture ends at 230,400.
    uint8_t* cb = m_pPicture + 240 * w;
    uint8_t* cr = m_pPicture + 300 * w;

    uint32_t dw, dh;
    uint8_t* dst = m_pRgbRing;
    const int split = m_pHost->PaneSplit();
    switch (split) {
    case SPLIT_1:
        dw = 640, dh = 480;
        break;
    case SPLIT_4:
        dw = 320, dh = 240;
        break;
    case SPLIT_16:
        dw = 160, dh = 120;
        break;
    case SPLIT_SLIDE:
        dw = 160, dh = 120;
        dst = m_pRgbRing + m_nRingSlot * kSlideSlotBytes;
        // Advancing after dst is chosen leaves m_nRingSlot on the slot to be written next. After
        // slot 3 is filled it is 0, and the newest picture is at (m_nRingSlot + 3) % 4.
        m_nRingSlot = (m_nRingSlot + 1) % 4;
        break;
    default:
        return;
    }
    m_postProc.SetFrame(luma, cb, cr, w, 240);
    m_postProc.ProcessRect(0, 0, s, 240, 0, 6);
    m_scaler.Configure(s, 240, kFormatYV12, dw, dh, kFormatBGR24);
    // The ring holds pictures bottom-up: the scaler writes the top row last, through a negative stride.
    m_scaler.Scale(luma, cr, cb, w, 240, dst + (dh - 1) * dw * 3, nullptr, nullptr, -static_cast<int32_t>(dw * 3));
}

void CChannelPane::OnLiveFrame(const FrameHeader* header, const uint8_t* payload)
{
    // A frame arriving during another's decode is dropped before the gate sees it. If 7 is lost
    // this way, 8 then counts as a gap.
    if (m_bBusy || m_nDecoderKind == DECODER_NONE)
        return;
    if (!AdvanceSequence(header->sequence, &m_wExpectedSeq))
        return;
    // An empty frame holds no picture: it counts in the sequence and changes nothing else.
    if (header->payloadLength == 0)
        return;
    m_bBusy = true;
    Decode((header->flags & 0x80) != 0, header->payloadLength, payload);
    ConvertToRgb();
    // Cleared before drawing, so the flag covers only decoding and conversion.
    m_bBusy = false;
    if (m_pHost)
        m_pHost->DrawPanePicture(this);
}

void CChannelPane::OnFileFrame(const PlaybackFrameHeader* header, const uint8_t* data, bool draw)
{
    if (m_nDecoderKind == DECODER_NONE || header->length == 0)
        return;
    Decode((header->flags & 0x80) != 0, header->length, data);
    // Undrawn frames are still decoded, since later frames may be predicted from them.
    if (draw) {
        ConvertToRgb();
        if (m_pHost)
            m_pHost->DrawPanePicture(this);
    }
}

// Moves the pane, paints a placeholder into the ring and resets the live state, so that the next
// live frame must carry number 0.
void CChannelPane::Place(int32_t x, int32_t y)
{
    m_xBoard = x;
    m_yBoard = y;
    m_xFullScreen = x - 5;
    m_yFullScreen = y - 5;
    if (m_pRgbRing && m_pHost) {
        // Equal B, G and R bytes give a grey ramp, darkest at the bottom since row 0 in memory is
        // the lowest. Values run from 8 to 247, or to 246 in the 120-row layouts.
        switch (m_pHost->PaneSplit()) {
        case SPLIT_1:
            for (int band = 0; band < 240; ++band)
                std::memset(m_pRgbRing + band * 2 * 640 * 3, 8 + band, 2 * 640 * 3);
            break;
        case SPLIT_4:
            for (int row = 0; row < 240; ++row)
                std::memset(m_pRgbRing + row * 320 * 3, 8 + row, 320 * 3);
            break;
        case SPLIT_16:
        case SPLIT_SLIDE:
            for (int row = 0; row < 120; ++row)
                std::memset(m_pRgbRing + row * 160 * 3, 8 + 2 * row, 160 * 3);
            // All four slide slots get the ramp, so none shows an older picture before it is first
            // written.
            if (m_pHost->PaneSplit() == SPLIT_SLIDE)
                for (int k = 1; k < 4; ++k)
                    std::memcpy(m_pRgbRing + k * kSlideSlotBytes, m_pRgbRing, kSlideSlotBytes);
            break;
        default:
            break;
        }
    }
    m_bBusy = false;
    m_nKeyFrameCount = 0;
    m_nRingSlot = 0;
    m_wExpectedSeq = 0;
}

bool AdvanceSequence(uint16_t seq, uint16_t* expected)
{
    // Zeroing the expected number makes a gap last: with 5 expected, 7 fails, and so does 8, until
    // a 0 passes and 1 is expected. The cast wraps 65,535 to 0.
    if (seq != 0 && seq != *expected) {
        *expected = 0;
        return false;
    }
    *expected = static_cast<uint16_t>(seq + 1);
    return true;
}
