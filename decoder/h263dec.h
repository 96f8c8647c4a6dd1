/* Baseline H.263 frame decoder for the first-generation recorders: pictures of 320 x 240 (scale 1) or
 * 640 x 240 (scale 2), one whole picture per call, decoded into one of two frame buffers that the object owns.
 * INTRA and INTER macroblocks (with or without DQUANT) with one motion vector are decoded; a stream error skips
 * to the next GOB start code.
 *
 * Frame buffer: planar YUV 4:2:0 without borders. With s = scale: Y 320 s x 240 (stride 320 s) at 0, Cb
 * 160 s x 120 (stride 160 s) at 76,800 s, Cr likewise at 96,000 s; 115,200 s bytes. Until the first picture
 * is decoded both buffers hold a black picture (laid out for the largest scale after creation, and for the
 * scale of the first decoded picture from then on).
 *
 * The caller's frame is only read, and only within its length: the decoder works on a copy of its own that
 * carries the end-of-sequence code and the slack its 32-bit reads need, so a frame may fill its buffer exactly.
 */
#ifndef OVRIN_DECODER_H263DEC_H
#define OVRIN_DECODER_H263DEC_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    H263DEC_MB_ROWS = 15,
    H263DEC_MAX_MBW = 40,                           /* macroblocks per row at scale 2 */
    H263DEC_TABLE_STRIDE_MAX = H263DEC_MAX_MBW + 2, /* one column outside the picture on each side */
    H263DEC_TABLE_ROWS = H263DEC_MB_ROWS + 1,       /* one row above the picture */
    H263DEC_MV_OUTSIDE = 999,                       /* vector table marker above the picture */
    H263DEC_FRAME_BYTES = 115200                    /* per unit of scale */
};

/* Macroblock modes in the mode table. */
enum { H263DEC_MB_INTER = 0, H263DEC_MB_INTRA = 3 };

typedef struct h263dec_obj {
    uint8_t* current;     /* receives, and after the call holds, the decoded picture */
    uint8_t* previous;    /* the picture decoded before: the prediction reference */
    uint8_t scale;        /* 1 = 320 x 240, 2 = 640 x 240; set by the caller before each call */
    uint8_t quant;        /* current quantiser */
    uint8_t picture_type; /* 0 INTRA, 1 INTER (PTYPE) */
    uint8_t error;        /* set when the bitstream cannot be decoded; cleared on resynchronisation */
    uint32_t bit_pos;     /* next unread bit, counted from data */
    uint8_t* data;        /* the decoder's copy of the frame being decoded */

    /* Decoder-owned below; the caller only allocates them with the object. */
    uint32_t largest_scale;
    uint32_t black_scale; /* layout of the black fill while no picture was decoded yet, else 0 */
    uint32_t end_bits;    /* bit position of the appended end code */
    uint8_t* copy;        /* frame copy: bytes, end code, zero slack */
    uint32_t copy_capacity;
    uint8_t* buffers[2];
    /* Per-picture tables of the last decoded picture, (mbw + 2) entries per row, row 0 above the picture:
     * entry (row + 1) * (mbw + 2) + column + 1 belongs to macroblock (column, row). */
    uint8_t mb_mode[H263DEC_TABLE_ROWS * H263DEC_TABLE_STRIDE_MAX];
    int16_t mv_x[H263DEC_TABLE_ROWS * H263DEC_TABLE_STRIDE_MAX];
    int16_t mv_y[H263DEC_TABLE_ROWS * H263DEC_TABLE_STRIDE_MAX];
    /* Six coefficient blocks (Y0..Y3, Cb, Cr) and the inverse DCT's scratch block. */
    int16_t coef[7 * 64];
} h263dec_obj;

/* 1 when both frame buffers (largest_scale x 115,200 bytes each) were allocated, else 0; largest_scale is
 * 1 or 2. */
int h263dec_create(h263dec_obj* obj, uint32_t largest_scale);

/* Frees what the decoder allocated; the caller frees the object. */
void h263dec_destroy(h263dec_obj* obj);

/* 1 when a picture was decoded into current, 0 when the data held no picture (or scale is not between 1
 * and the largest scale of creation, or no memory was left for the frame copy). data is only read. */
int h263dec_decode_frame(h263dec_obj* obj, const uint8_t* data, uint32_t length);

#ifdef __cplusplus
}
#endif

#endif
