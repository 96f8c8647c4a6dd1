// One pane position of the picture area: decodes its channel's frames, deblocks, converts and scales them into
// a ring of bottom-up BGR24 pictures and asks the picture area to draw them. Everything happens inside the call
// that delivers a frame.
#pragma once

#include "decoder/DecoderKind.h"
#include "decoder/h263dec.h"
#include "decoder/mp4dec.h"
#include "display/VideoPostProc.h"
#include "display/VideoScaler.h"

#include <cstdint>

struct FrameHeader;
struct PlaybackFrameHeader;
class CChannelPane;

// What a pane needs of the view, inside the call that delivers a frame.
class IPaneHost {
public:
    // The layout now (SplitMode), which sets the size of the pictures the pane makes (Slide keeps four of them).
    virtual int PaneSplit() const = 0;
    // The pane's newest picture drawn now, in its place on the picture area (or full screen).
    virtual void DrawPanePicture(CChannelPane* pane) = 0;

protected:
    ~IPaneHost() = default;
};

class CChannelPane {
public:
    static constexpr uint32_t kRingBytes = 640 * 480 * 3;
    static constexpr uint32_t kSlideSlotBytes = 160 * 120 * 3;
    static constexpr uint32_t kPictureBytes = 640 * 240 * 3 / 2;
    static const uint8_t VolHeader320[32];
    static const uint8_t VolHeader640[32];

    CChannelPane();
    virtual ~CChannelPane();
    CChannelPane(const CChannelPane&) = delete;
    CChannelPane& operator=(const CChannelPane&) = delete;

    void SetHost(IPaneHost* host) { m_pHost = host; }

    void SetDecoderKind(int32_t kind);
    void Place(int32_t x, int32_t y);
    void OnLiveFrame(const FrameHeader* header, const uint8_t* payload);
    void OnFileFrame(const PlaybackFrameHeader* header, const uint8_t* data, bool draw);
    void SetHiRes(bool wide);
    void Decode(bool wide, uint32_t length, const uint8_t* data);
    void ConvertToRgb();

    int32_t DecoderKind() const { return m_nDecoderKind; }
    bool IsHiRes() const { return m_bHiRes; }
    const uint8_t* RgbRing() const { return m_pRgbRing; }
    int32_t RingSlot() const { return m_nRingSlot; }
    int32_t BoardX() const { return m_xBoard; }
    int32_t BoardY() const { return m_yBoard; }
    int32_t FullScreenX() const { return m_xFullScreen; }
    int32_t FullScreenY() const { return m_yFullScreen; }
    uint16_t ExpectedSequence() const { return m_wExpectedSeq; }
    // The decoded 4:2:0 picture as the pane addresses it (see PictureStride), or null without a decoder.
    const uint8_t* DecodedPicture() const { return m_pPicture; }
    int32_t PictureStride() const { return m_bHiRes ? 640 : 320 * m_nDecoderKind; }

    int32_t m_nKeyFrameCount = 0;

private:
    // MPEG-4 input stays queued in the decoder until it releases it, so every frame is copied into a slot
    // that is reused only after its release.
    struct InputSlot {
        bool inUse;
        uint32_t capacity;
        uint8_t* bytes;
    };
    static constexpr int kInputSlots = 12;
    static void ReleaseInput(const uint8_t* buffer, uint32_t stream);
    const uint8_t* QueueInput(const uint8_t* data, uint32_t length);
    void FreeInputSlots();
    void DecodeMpeg4(const uint8_t* data, uint32_t length);
    void PrimeMpeg4();

    IPaneHost* m_pHost = nullptr;
    mp4dec_params m_mp4Params = {};
    mp4dec_stream_params m_streamParams = {};
    mp4dec_handle m_hMp4 = nullptr;
    IALG_MemRec m_mp4Records[5] = {};
    h263dec_obj* m_pH263 = nullptr;
    mp4dec_status m_mp4Status = {};
    int32_t m_xBoard = 5, m_yBoard = 5;
    int32_t m_xFullScreen = 8, m_yFullScreen = 8;
    bool m_bHiRes = false;
    uint8_t* m_pRgbRing = nullptr;
    uint8_t* m_pPicture = nullptr;  // the pane's own 4:2:0 picture: rendered into (MPEG-4) or copied to (H.263)
    uint16_t m_wExpectedSeq = 0;
    int32_t m_nRingSlot = 0;
    bool m_bBusy = false;
    int32_t m_nDecoderKind = DECODER_NONE;
    CVideoPostProc m_postProc;
    CVideoScaler m_scaler;
    InputSlot m_input[kInputSlots] = {};
};

// The live sequence gate: a frame passes when it carries 0 or the expected number, which then moves on by one
// (modulo 65,536); after a gap only a frame with 0 passes.
bool AdvanceSequence(uint16_t seq, uint16_t* expected);
