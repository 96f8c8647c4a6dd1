// MPEG-4 Visual Simple Profile decoder: an algorithm object whose memory the caller provides.
// The caller queries five memory records, allocates them, creates the instance inside them, opens up to four
// streams, feeds them frames and renders every open stream into one planar YUV 4:2:0 picture.
#pragma once

#include <cstdint>

struct IALG_MemRec {
    uint32_t size;
    uint32_t alignment;
    uint32_t space;
    uint32_t attrs;
    void* base;
};

enum : uint32_t {
    IALG_EXTERNAL = 17,
    IALG_DARAM0 = 2,
    IALG_SCRATCH = 0,
    IALG_PERSIST = 1,
};

struct mp4dec_params {
    uint32_t size;
    uint16_t out_height;
    uint16_t out_width;
    uint16_t stream_count;
    uint32_t nodes_per_stream;
    uint32_t ticks_per_second;
    uint16_t max_height;
    uint16_t max_width;
    uint32_t reserved;
};

typedef void (*mp4dec_release_fn)(const uint8_t* buffer, uint32_t stream);

struct mp4dec_stream_params {
    uint32_t size;
    uint32_t stream;
    uint16_t dest_height;
    uint16_t dest_width;
    int16_t dest_x;
    int16_t dest_y;
    int16_t smoothing;
    int16_t edge_smoothing;
    mp4dec_release_fn release;
};

struct mp4dec_status {
    uint32_t first;  // always 4
    uint8_t picture_ready;
    uint32_t error;
    uint8_t queue_full;
    uint32_t vop_time;
    uint32_t vbv_buffer_size;
    uint32_t vbv_occupancy;
};

struct mp4dec_probe_result {
    uint32_t first;  // always 4
    uint32_t offset;
    uint32_t unused;
    uint32_t hours;
    uint32_t minutes;
    uint32_t seconds;
};

struct mp4dec_obj;
struct mp4dec_context;
typedef mp4dec_obj* mp4dec_handle;

// The nine slots of the IALG interface.
struct mp4dec_ialg_fxns {
    const void* implementationId;
    void (*algActivate)(mp4dec_handle);
    int (*algAlloc)(const mp4dec_params*, const void** parent, IALG_MemRec* recs);
    void* algControl;
    void (*algDeactivate)(mp4dec_handle);
    int (*algFree)(mp4dec_handle, IALG_MemRec* recs);
    int (*algInit)(mp4dec_handle, const IALG_MemRec* recs, mp4dec_handle parent, const mp4dec_params*);
    void* algMoved;
    int (*algNumAlloc)(void);
};

// The function table, in the IALG slot order followed by the decoder's own operations.
struct mp4dec_fxns {
    const void* implementationId;
    void (*algActivate)(mp4dec_handle);
    int (*algAlloc)(const mp4dec_params*, const void** parent, IALG_MemRec* recs);
    void* algControl;
    void (*algDeactivate)(mp4dec_handle);
    int (*algFree)(mp4dec_handle, IALG_MemRec* recs);
    int (*algInit)(mp4dec_handle, const IALG_MemRec* recs, mp4dec_handle parent, const mp4dec_params*);
    void* algMoved;
    int (*algNumAlloc)(void);
    int (*open_stream)(mp4dec_handle, const mp4dec_stream_params*);
    int (*configure_stream)(mp4dec_handle, const mp4dec_stream_params*, int32_t op);
    int (*flush_stream)(mp4dec_handle, uint32_t stream);
    int (*close_stream)(mp4dec_handle, uint32_t stream);
    int (*decode)(mp4dec_handle, uint32_t stream, const uint8_t* data, uint32_t length, uint32_t now,
                  mp4dec_status* status);
    int (*render)(mp4dec_handle, uint8_t* out, uint32_t presentation_time, const uint8_t* background);
    int (*probe)(mp4dec_handle, const uint8_t* data, uint32_t length, mp4dec_probe_result* result);
};

extern const mp4dec_fxns MP4DEC_FXNS;
extern const mp4dec_ialg_fxns MP4DEC_IALG_FXNS;

// Configuration z-order operations.
enum { MP4DEC_Z_KEEP = 0, MP4DEC_Z_BOTTOM = 1, MP4DEC_Z_TOP = 2, MP4DEC_Z_DOWN = 3, MP4DEC_Z_UP = 4 };

int mp4dec_query_memory(const mp4dec_fxns* fxns, const mp4dec_params* params, IALG_MemRec recs[5]);
mp4dec_handle mp4dec_init_instance(const mp4dec_fxns* fxns, const mp4dec_params* params, const IALG_MemRec recs[5],
                                   uint32_t* status);
int mp4dec_release_memory(mp4dec_handle h, IALG_MemRec recs[5]);
void mp4dec_default_params(uint32_t out[3]);
int mp4dec_open_stream(mp4dec_handle h, const mp4dec_stream_params* p);
int mp4dec_configure_stream(mp4dec_handle h, const mp4dec_stream_params* p, int32_t op);
int mp4dec_flush_stream(mp4dec_handle h, uint32_t stream);
int mp4dec_close_stream(mp4dec_handle h, uint32_t stream);
int mp4dec_decode(mp4dec_handle h, uint32_t stream, const uint8_t* data, uint32_t length, uint32_t now,
                  mp4dec_status* status);
int mp4dec_render(mp4dec_handle h, uint8_t* out, uint32_t presentation_time, const uint8_t* background);
int mp4dec_probe(mp4dec_handle h, const uint8_t* data, uint32_t length, mp4dec_probe_result* result);
// Does nothing; its form fits the release callback, so callers that keep their buffers can pass it.
void mp4dec_noop(const uint8_t* buffer, uint32_t stream);

// The largest maximum width creation accepts: the prediction rows count blocks in a byte.
enum { MP4DEC_MAX_WIDTH = 2008 };
