// Motion vectors of inter macroblocks through the reader record (the routines are in mp4dec_motion.h).
#include "decoder/mp4dec_motion.h"

int mp4dec_decode_motion_vectors(mp4dec_bitreader* r, mp4dec_stream_state* st, int mb_type)
{
    mp4dec_codes::Memory m{r};
    return mp4dec_motion::read_motion_vectors(m, st, mb_type);
}
