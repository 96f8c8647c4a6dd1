// The per-level halves of the kernel table (recon.h): each SIMD file sets the entries it has over a table that
// already holds the level below, so a level only names what it does better.
#pragma once

#include "decoder/recon.h"

void mp4dec_kernels_init_c(mp4dec_kernels* k);
#if defined(__x86_64__) || defined(__i386__)
#define OVRIN_RECON_X86 1
void mp4dec_kernels_init_sse2(mp4dec_kernels* k);
// Only ever called on a processor with AVX2: its file alone is compiled for AVX2.
void mp4dec_kernels_init_avx2(mp4dec_kernels* k);
#else
#define OVRIN_RECON_X86 0
#endif
