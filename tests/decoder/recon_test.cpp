// Reconstruction kernels, every level of the kernel table: the inverse DCT against a double-precision transform
// and against a literal, shortcut-free rendering of its integer arithmetic; the motion-compensation kernels and
// block stores against their formulas; and each SIMD level against the plain one on random and extreme inputs.
#include "decoder/recon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <vector>

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// The two conditions are nested because a preprocessor without __has_feature could not parse
// __has_feature(address_sanitizer) inside the same #if.
#define OVRIN_SLOW_BUILD 1
#endif
#endif
#ifndef OVRIN_SLOW_BUILD
// Defined as 0 rather than left undefined, so that the macro can stand in ordinary expressions:
// kTrialScale here and the loop step of the four-sample test below.
#define OVRIN_SLOW_BUILD 0
#endif
// The sanitizer build checks memory, not accuracy: it runs a tenth of the random trials.
constexpr int kTrialScale = OVRIN_SLOW_BUILD ? 10 : 1;

// The integer transform written out once more without any shortcut, in its in-place form: pass 1 writes
// each block transposed into its successor slot, last block first; pass 2 reads it back. `unclamped`, when
// given, receives each result before its clamp (64 per block).
void literal_idct(int16_t* blocks, int n, int* unclamped = nullptr)
{
    // Wk is 2048 * sqrt(2) * cos(k * pi / 16), rounded. The same formula gives exactly 2048 for k
    // = 4, the factor the kernel applies to x[0] and x[4].
    const int W1 = 2841, W2 = 2676, W3 = 2408, W5 = 1609, W6 = 1108, W7 = 565;
    // One 8-point inverse transform. The even inputs form e0 .. e3, the odd ones o0 .. o3, and
    // each output pair is a sum and a difference of the two. The rounding term k enters through a,
    // which is part of both p and m, so it reaches all eight outputs.
    auto kernel = [&](const int* x, int k, int* y) {
        int a = x[0] * 2048 + k, b = x[4] * 2048;
        int p = a + b, m = a - b;
        int t0 = W2 * x[2] + W6 * x[6], t1 = W6 * x[2] - W2 * x[6];
        int e0 = p + t0, e3 = p - t0, e1 = m + t1, e2 = m - t1;
        int o0 = W1 * x[1] + W3 * x[3] + W5 * x[5] + W7 * x[7];
        int o1 = W3 * x[1] - W7 * x[3] - W1 * x[5] - W5 * x[7];
        int o2 = W5 * x[1] - W1 * x[3] + W7 * x[5] + W3 * x[7];
        int o3 = W7 * x[1] - W5 * x[3] + W3 * x[5] - W1 * x[7];
        y[0] = e0 + o0;
        y[1] = e1 + o1;
        y[2] = e2 + o2;
        y[3] = e3 + o3;
        y[4] = e3 - o3;
        y[5] = e2 - o2;
        y[6] = e1 - o1;
        y[7] = e0 - o0;
    };
    // Block i is written to slot i + 1, whose own input must have been consumed by then; hence the
    // descending order. Going upwards would overwrite block 1 before it is read. The array
    // therefore needs room for n + 1 blocks.
    for (int i = n - 1; i >= 0; --i)
        for (int r = 7; r >= 0; --r) {
            int x[8], y[8];
            for (int c = 0; c < 8; ++c)
                x[c] = blocks[i * 64 + r * 8 + c];
            // 256 is half of the 512 divided out by the shift by 9, so pass 1 rounds to nearest.
            // For a lone DC D it leaves 4 * D in the first column of the transposed block.
            kernel(x, 256, y);
            // Output k of row r lands in row k, column r, so pass 2 can read a column as eight
            // consecutive values. The cast keeps the low 16 bits, and that wrap is part of the
            // arithmetic being specified.
            for (int k = 0; k < 8; ++k)
                blocks[(i + 1) * 64 + k * 8 + r] = static_cast<int16_t>(y[k] >> 9);
        }
    // Ascending order is the safe one here: slot i held the intermediate of block i - 1, which has
    // already been finished. Slot n still holds pass 1 data at the end, so callers compare n
    // blocks and leave the extra one out.
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 8; ++c) {
            int x[8], y[8];
            for (int j = 0; j < 8; ++j)
                x[j] = blocks[(i + 1) * 64 + c * 8 + j];
            // Scaled by 2048 in the kernel, 16 becomes 32768, half of the 65536 removed by the
            // shift by 16. For DC 8, pass 1 gives 32 and pass 2 gives (32 + 16) * 2048 >> 16 = 1.
            x[0] += 16;
            kernel(x, 0, y);
            for (int k = 0; k < 8; ++k) {
                int v = y[k] >> 16;
                // Taken before the clamp, so a test can tell a result of exactly 255 from one that
                // was cut down to 255.
                if (unclamped)
                    unclamped[i * 64 + k * 8 + c] = v;
                blocks[i * 64 + k * 8 + c] = static_cast<int16_t>(v < -256 ? -256 : v > 255 ? 255 : v);
            }
        }
}

constexpr double kPi = 3.14159265358979323846;

// The cosine table of the 8-point DCT, indexed by frequency and then by sample. The factors
// sqrt(1/8) for frequency 0 and 1/2 for the others make the matrix orthonormal, so its transpose
// is its inverse and one table serves both directions.
struct Basis {
    double v[8][8];
    Basis()
    {
        for (int u = 0; u < 8; ++u)
            for (int x = 0; x < 8; ++x)
                v[u][x] = (u == 0 ? std::sqrt(0.125) : 0.5) * std::cos((2 * x + 1) * u * kPi / 16.0);
    }
};
// Filled during static initialization, before main starts the tests that call double_dct.
const Basis kBasis;
double basis(int u, int x) { return kBasis.v[u][x]; }

// Separable double-precision transforms: forward (inverse = false) or inverse.
void double_dct(const double* in, double* out, bool inverse)
{
    // Rows go from in to t, then columns from t to out. Each pass multiplies a constant by 8 *
    // sqrt(1/8), the two together by 8, so a block filled with 255 has a DC of 2040.
    double t[64];
    for (int r = 0; r < 8; ++r)
        for (int k = 0; k < 8; ++k) {
            double s = 0;
            // The forward direction sums over samples j for frequency k, the inverse over
            // frequencies j for sample k. Swapping the two arguments of basis is the whole
            // difference between them.
            for (int j = 0; j < 8; ++j)
                s += in[r * 8 + j] * (inverse ? basis(j, k) : basis(k, j));
            t[r * 8 + k] = s;
        }
    for (int c = 0; c < 8; ++c)
        for (int k = 0; k < 8; ++k) {
            double s = 0;
            for (int j = 0; j < 8; ++j)
                s += t[j * 8 + c] * (inverse ? basis(j, k) : basis(k, j));
            out[k * 8 + c] = s;
        }
}

// Accuracy in the manner of the usual IDCT conformance test: random pixel blocks in [-range, range], forward
// transformed in double precision, rounded and clipped coefficients, both inverse transforms compared.
// On the plain table: the other levels must equal it bit for bit (below).
TEST(Idct, AccuracyAgainstDoublePrecision)
{
    mp4dec_kernels kernels;
    ASSERT_TRUE(mp4dec_kernels_for_level(MP4DEC_KERNELS_C, &kernels));
    struct Case {
        int lo, hi;
        int sign;
    };
    const Case cases[] = {{-256, 255, 1}, {-5, 5, 1}, {-300, 300, 1}, {-256, 255, -1}, {-5, 5, -1}};
    for (const Case& cs : cases) {
        // The seed depends on hi alone, so the cases with sign -1 draw the same pixels as their
        // positive counterparts and transform exactly the negated blocks. A bias that depends on
        // the sign shows up between the two.
        std::mt19937 rng(1234 + cs.hi);
        std::uniform_int_distribution<int> pix(cs.lo, cs.hi);
        const int trials = 10000 / kTrialScale;
        double err_sum[64] = {}, sq_sum[64] = {};
        int peak = 0;
        for (int t = 0; t < trials; ++t) {
            double in[64], coef[64], ref[64];
            for (double& v : in)
                v = cs.sign * pix(rng);
            double_dct(in, coef, false);
            // Two blocks for a count of 1: the second is the scratch space of the in-place
            // transform.
            int16_t blk[128] = {};
            for (int i = 0; i < 64; ++i) {
                double c = std::round(coef[i]);
                // Coefficients are limited to 12 bits. The case of -300 .. 300 can exceed that: a
                // flat block of 300 has a DC of 2400, which becomes 2047.
                c = c < -2048 ? -2048 : c > 2047 ? 2047 : c;
                blk[i] = static_cast<int16_t>(c);
                // The reference starts from the same rounded and clipped coefficient as the
                // kernel, so the errors measured below come from the inverse transform and not
                // from quantization.
                coef[i] = c;
            }
            double_dct(coef, ref, true);
            kernels.idct(blk, 1);
            for (int i = 0; i < 64; ++i) {
                double r = std::round(ref[i]);
                // The kernel clamps its results to -256 .. 255. Without the same clamp on the
                // reference, pixels from the -300 .. 300 case would count as errors.
                r = r < -256 ? -256 : r > 255 ? 255 : r;
                const int e = blk[i] - static_cast<int>(r);
                peak = std::max(peak, std::abs(e));
                err_sum[i] += e;
                sq_sum[i] += e * e;
            }
        }
        // The worst_ figures are taken over the 64 pixel positions, so an error concentrated at
        // one position cannot be averaged away; the total_ figures average over the whole block.
        double worst_mean = 0, worst_mse = 0, total_mse = 0, total_mean = 0;
        for (int i = 0; i < 64; ++i) {
            worst_mean = std::max(worst_mean, std::fabs(err_sum[i] / trials));
            worst_mse = std::max(worst_mse, sq_sum[i] / trials);
            total_mse += sq_sum[i] / trials / 64;
            total_mean += err_sum[i] / trials / 64;
        }
        SCOPED_TRACE(testing::Message() << "range " << cs.lo << ".." << cs.hi << " sign " << cs.sign);
        // With errors of at most 1, a squared error is 0 or 1 and the mean square is simply the
        // share of wrong results: 0.06 allows 600 misses in 10000 trials at one position, 0.02
        // allows 2 percent over the block.
        EXPECT_LE(peak, 1);
        EXPECT_LE(worst_mse, 0.06);
        EXPECT_LE(total_mse, 0.02);
        // Means keep the sign of the error, so they measure bias: at 0.015 the errors at one
        // position may add up to no more than 150 in 10000 trials. In the total, opposite biases
        // of different positions cancel, which is why its bound is ten times tighter.
        EXPECT_LE(worst_mean, 0.015);
        EXPECT_LE(std::fabs(total_mean), 0.0015);
    }
}

// One level of the kernel table per instance: every level the build has and this processor runs.
class Level : public ::testing::TestWithParam<int> {
protected:
    // A fatal failure in SetUp makes the framework skip the test body, so the tests can use
    // kernels without checking it. They call through this copy and leave the active table of the
    // process alone.
    void SetUp() override { ASSERT_TRUE(mp4dec_kernels_for_level(GetParam(), &kernels)); }
    mp4dec_kernels kernels;
};

// Raster blocks in the transform's order (MP4DEC_COEF_AT), as the MPEG-4 decoder holds them.
std::vector<int16_t> paired(const int16_t* raster, int n)
{
    std::vector<int16_t> p(64 * (n + 1), 0);
    // Only positions inside a block change: the coefficient at row i / 8, column i % 8 moves to
    // the place MP4DEC_COEF_AT gives. The results of idct_t are compared with raster output, so
    // just the input side needs this.
    for (int b = 0; b < n; ++b)
        for (int i = 0; i < 64; ++i)
            p[64 * b + MP4DEC_COEF_AT(i / 8, i % 8)] = raster[64 * b + i];
    return p;
}

// The optimised transform must equal the literal arithmetic, including the 16-bit wrap of pass 1.
TEST_P(Level, IdctBitExactWithLiteralArithmetic)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> big(-2048, 2047), small(-40, 40), pos(0, 63), cnt(0, 12);
    for (int t = 0; t < 3000; ++t) {
        // Counts run from 1 to 6 because the blocks of one call share storage: each one's
        // intermediate overlaps its neighbour, and a mistake in the block order shows up only with
        // several blocks.
        const int n = 1 + t % 6;
        std::vector<int16_t> a((n + 1) * 64, 0);
        for (int i = 0; i < n; ++i) {
            int16_t* b = a.data() + i * 64;
            // Four densities: full blocks, a few small coefficients, DC alone, and a few large
            // coefficients. In the sparse kinds cnt may be 0, which leaves an all-zero block, and
            // a repeated position simply overwrites the earlier value.
            switch (t % 4) {
            case 0:
                for (int k = 0; k < 64; ++k)
                    b[k] = static_cast<int16_t>(big(rng));
                break;
            case 1:
                for (int k = cnt(rng); k > 0; --k)
                    b[pos(rng)] = static_cast<int16_t>(small(rng));
                break;
            case 2:
                b[0] = static_cast<int16_t>(big(rng));
                break;
            default:
                for (int k = cnt(rng); k > 0; --k)
                    b[pos(rng)] = static_cast<int16_t>(big(rng));
                break;
            }
        }
        // Both copies have to be made before the first transform call, which replaces its input
        // with the result.
        std::vector<int16_t> b = a, p = paired(a.data(), n);
        kernels.idct(a.data(), n);
        kernels.idct_t(p.data(), n);
        literal_idct(b.data(), n);
        // The length covers the n result blocks and leaves out the scratch block, whose final
        // contents are not part of the contract.
        ASSERT_EQ(0, std::memcmp(a.data(), b.data(), n * 64 * sizeof(int16_t))) << "trial " << t;
        ASSERT_EQ(0, std::memcmp(p.data(), b.data(), n * 64 * sizeof(int16_t))) << "transform's order, trial " << t;
    }
}

TEST_P(Level, IdctEdgeCases)
{
    // Count 0 touches nothing, the scratch block included.
    int16_t blk[128];
    // The values run from -900 to 3799 and none of them is 0, so clearing either block would be
    // noticed as surely as transforming it.
    for (int i = 0; i < 128; ++i)
        blk[i] = static_cast<int16_t>(i * 37 - 900);
    int16_t copy[128];
    std::memcpy(copy, blk, sizeof blk);
    kernels.idct(blk, 0);
    EXPECT_EQ(0, std::memcmp(copy, blk, sizeof blk));

    // A DC-only block gives (D + 4) >> 3 everywhere, clamped to -256 .. 255.
    struct Dc {
        int d, expect;
    };
    // The shift rounds downwards: -4 gives 0 >> 3 = 0, but -5 gives -1 >> 3 = -1. At the top, 2040
    // gives 2044 >> 3 = 255 without the clamp, while 2047 gives 2051 >> 3 = 256 and needs it.
    const Dc dcs[] = {{8, 1},   {-2048, -256}, {0, 0},      {3, 0},      {4, 1},        {-4, 0},
                      {-5, -1}, {1024, 128},   {2040, 255}, {2047, 255}, {-2047, -256}, {2200, 255}};
    for (const Dc& c : dcs) {
        int16_t b[128] = {};
        b[0] = static_cast<int16_t>(c.d);
        kernels.idct(b, 1);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(c.expect, b[i]) << "DC " << c.d << " at " << i;
    }

    // Rows of +-2048 overflow the 16-bit intermediate; both passes follow the stored low 16 bits.
    for (int sign : {1, -1}) {
        int16_t a[128] = {}, b[128] = {};
        // Whole rows share one value and the sign alternates from row to row, so pass 1 wraps in
        // opposite directions in neighbouring rows.
        for (int i = 0; i < 64; ++i)
            a[i] = b[i] = static_cast<int16_t>(sign * ((i / 8) % 2 ? -2048 : 2048));
        kernels.idct(a, 1);
        literal_idct(b, 1);
        EXPECT_EQ(0, std::memcmp(a, b, 64 * sizeof(int16_t)));
        // A row of eight 2048s gives 2048 * 15303 + 256 for the first output of pass 1. Shifted by
        // 9 that is 61212, which is stored as 61212 - 65536 = -4324; pass 2 must continue from
        // -4324.
        int16_t c[128] = {};
        for (int i = 0; i < 64; ++i)
            c[i] = static_cast<int16_t>(sign * 2048);
        int16_t d[128];
        std::memcpy(d, c, sizeof c);
        kernels.idct(c, 1);
        literal_idct(d, 1);
        EXPECT_EQ(0, std::memcmp(c, d, 64 * sizeof(int16_t)));
    }

    // In the transform's order the inputs reach -2048 and 2047 at most; at those ends pass 1's sums leave 32 bits
    // once the SIMD forms scale them, and only the kept bits may survive.
    const auto pattern = [](int kind, int i) {
        const int r = i / 8, c = i % 8;
        switch (kind) {
        case 0:
            return 2047;
        case 1:
            return -2048;
        case 2:
            return r % 2 ? -2048 : 2047;  // rows alternate
        case 3:
            return (r + c) % 2 ? -2048 : 2047;  // checkerboard
        case 4:
            // The relational operators bind tighter than ==, so this compares (c < 4) with (r <
            // 4): the top left and bottom right quadrants get 2047, the other two -2048.
            return c < 4 == r < 4 ? 2047 : -2048;  // quadrants
        default:
            return (c * 5 + r * 3) % 7 < 3 ? -2048 : 2047;
        }
    };
    for (int kind = 0; kind < 6; ++kind)
        for (int flip : {1, -1}) {
            int16_t raster[128] = {};
            // Negating -2048 gives 2048, one past the input range of this order, and the clamp
            // brings it back to 2047. Negating 2047 gives -2047, which stays as it is.
            for (int i = 0; i < 64; ++i)
                raster[i] = static_cast<int16_t>(std::clamp(flip * pattern(kind, i), -2048, 2047));
            // Has to come before literal_idct, which overwrites raster with the expected result.
            std::vector<int16_t> t = paired(raster, 1);
            kernels.idct_t(t.data(), 1);
            literal_idct(raster, 1);
            EXPECT_EQ(0, std::memcmp(t.data(), raster, 64 * sizeof(int16_t))) << "pattern " << kind * flip;
        }
}

// Results just inside and just outside -256 .. 255, from a DC near +-2048 and one small AC coefficient (so that the
// transform runs, not the DC shortcut): the clamp must hold exactly at both ends.
TEST_P(Level, IdctClampsAtBothEndsOfItsRange)
{
    // Collects the results before their clamp. The check after the loops uses it to prove that the
    // inputs really reached both sides of each limit; otherwise the comparisons could pass without
    // the clamp ever being needed.
    std::set<int> seen;
    // DC alone gives (2000 + 4) >> 3 = 250 up to (2100 + 4) >> 3 = 263, and the negative mirror of
    // that, so the sweep crosses both limits. The AC positions are the first horizontal one, the
    // first diagonal one and the last of the block.
    for (int d = 2000; d <= 2100; ++d)
        for (int sign : {1, -1})
            for (int pos : {1, 9, 63})
                for (int ac : {-3, -1, 1, 2}) {
                    int16_t a[128] = {}, b[128] = {};
                    a[0] = b[0] = static_cast<int16_t>(sign * d);
                    a[pos] = b[pos] = static_cast<int16_t>(ac);
                    int raw[64];
                    kernels.idct(a, 1);
                    literal_idct(b, 1, raw);
                    ASSERT_EQ(0, std::memcmp(a, b, 64 * sizeof(int16_t)))
                        << "DC " << sign * d << ", " << ac << " at " << pos;
                    seen.insert(raw, raw + 64);
                }
    for (int v : {254, 255, 256, 257, -255, -256, -257, -258})
        EXPECT_TRUE(seen.count(v)) << v << " never reached";
}

// The intra store after the transform, on results on both sides of 0 and of 255 and past the transform's own clamp
// at -256: each pixel is the result limited to 0 .. 255, and the bytes between the two blocks stay untouched.
TEST_P(Level, IntraStoreClampsAtBothEndsOfTheByteRange)
{
    std::set<int> seen;
    std::vector<int> dcs;
    // Results around 0: DC alone spans (-48 + 4) >> 3 = -6 to (48 + 4) >> 3 = 6.
    for (int d = -48; d <= 48; ++d)
        dcs.push_back(d);
    for (int d = 2000; d <= 2047; ++d) {  // to the ends of the transform's order's input range
        dcs.push_back(d);
        // -d - 1 mirrors the range 2000 .. 2047 to -2001 .. -2048, so both ends of the 12-bit
        // range are included.
        dcs.push_back(-d - 1);
    }
    for (int d : dcs)
        for (int pos : {1, 9, 63})
            for (int ac : {-16, -3, -1, 1, 2, 16}) {
                int16_t a[128] = {}, b[192] = {};
                a[0] = a[64] = b[0] = b[64] = static_cast<int16_t>(d);
                a[pos] = b[pos] = static_cast<int16_t>(ac);
                // The second block gets the opposite AC, so the two expected blocks differ and
                // storing them in each other's place would fail.
                a[64 + pos] = b[64 + pos] = static_cast<int16_t>(-ac);
                uint8_t pic[16 * 16];
                std::memset(pic, 0x77, sizeof pic);
                // The second block goes to row 8, column 8, diagonally below the first. The vector
                // returned by paired is a temporary that lives until the end of this statement, so
                // its data is valid for the whole call.
                kernels.idct_put_pair(paired(a, 2).data(), pic, pic + 8 * 16 + 8, 16);
                int raw[128];
                literal_idct(b, 2, raw);
                uint8_t expect[16 * 16];
                std::memset(expect, 0x77, sizeof expect);
                for (int i = 0; i < 128; ++i) {
                    // Maps a coefficient index to a picture byte. For i = 73, block 1, row 1,
                    // column 1: 136 + 16 + 1 = 153.
                    const int at = (i / 64) * (8 * 16 + 8) + (i % 64) / 8 * 16 + i % 8;
                    expect[at] = static_cast<uint8_t>(std::clamp(raw[i], 0, 255));
                }
                ASSERT_EQ(0, std::memcmp(pic, expect, sizeof pic)) << "DC " << d << ", " << ac << " at " << pos;
                seen.insert(raw, raw + 128);
            }
    // -257 and -258 matter because the transform has already cut them to -256 when the store sees
    // them; the pixel must still come out as 0.
    for (int v : {-258, -257, -256, -1, 0, 1, 254, 255, 256})
        EXPECT_TRUE(seen.count(v)) << v << " never reached";
}

// Reference prediction for one pixel of a kernel slot.
int predict(const uint8_t* s, int stride, int x, int y, int slot, int r)
{
    // The low two bits of the slot choose the interpolation: bit 0 averages with the right
    // neighbour, bit 1 with the one below. Slots 0 .. 3 and 4 .. 7 therefore predict alike and
    // differ in whether a residual is added. An 8 x 8 block may read 9 x 9 samples.
    const uint8_t* p = s + y * stride + x;
    switch (slot & 3) {
    case 0:
        return p[0];
    case 1:
        return (p[0] + p[1] + 1 - r) >> 1;
    case 2:
        return (p[0] + p[stride] + 1 - r) >> 1;
    default:
        // r is subtracted from the rounding term. For the sum 42, r = 0 gives 44 >> 2 = 11 and r =
        // 1 gives 43 >> 2 = 10.
        return (p[0] + p[1] + p[stride] + p[stride + 1] + 2 - r) >> 2;
    }
}

TEST_P(Level, McAllSlotsBothRoundingTypes)
{
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> px(0, 255), res(-300, 300);
    // The strides differ, so a kernel that mixes up source and destination stride cannot pass. The
    // 32 bytes to the right of each output row are guards.
    const int ss = 24, ds = 40;
    for (int t = 0; t < 200; ++t) {
        uint8_t src[ss * 10];
        for (uint8_t& v : src)
            v = static_cast<uint8_t>(px(rng));
        int16_t residual[64];
        for (int16_t& v : residual)
            v = static_cast<int16_t>(res(rng));
        for (int slot = 0; slot < 8; ++slot)
            for (int r = 0; r < 2; ++r) {
                uint8_t dst[ds * 8];
                std::memset(dst, 0xA5, sizeof dst);
                kernels.mc[slot](src, slot < 4 ? residual : nullptr, dst, r, ss, ds);
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < ds; ++x) {
                        if (x >= 8) {
                            ASSERT_EQ(0xA5, dst[y * ds + x]) << "wrote outside the block";
                            continue;
                        }
                        int v = predict(src, ss, x, y, slot, r);
                        if (slot < 4)
                            v = std::min(255, std::max(0, v + residual[y * 8 + x]));
                        ASSERT_EQ(v, dst[y * ds + x]) << "slot " << slot << " r " << r;
                    }
            }
    }
}

// The macroblock forms of every level against the block kernels of the same level on their blocks.
TEST_P(Level, MacroblockFormsAreTheBlockKernels)
{
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> px(0, 255), res(-256, 255);
    const int st = 40;
    for (int t = 0; t < 50; ++t) {
        uint8_t src[st * 18], src2[st * 18];
        for (uint8_t& v : src)
            v = static_cast<uint8_t>(px(rng));
        for (uint8_t& v : src2)
            v = static_cast<uint8_t>(px(rng));
        int16_t q[4][64];
        for (auto& b : q)
            for (int16_t& v : b)
                v = static_cast<int16_t>(res(rng));
        // The quarters are in raster order: top left, top right, bottom left, bottom right. The
        // offsets computed from k below rely on that order.
        const int16_t* const res4[4] = {q[0], q[1], q[2], q[3]};
        for (int slot = 0; slot < 4; ++slot)
            for (int r = 0; r < 2; ++r) {
                uint8_t a[st * 16], b[st * 16];
                std::memset(a, 1, sizeof a);
                std::memset(b, 1, sizeof b);
                kernels.mc16_add[slot](src, res4, a, r, st);
                for (int k = 0; k < 4; ++k) {
                    // Bit 1 of k moves down 8 rows and bit 0 moves right 8 pixels; k = 3 gives 8 *
                    // 40 + 8 = 328.
                    const int off = (k >> 1) * 8 * st + (k & 1) * 8;
                    kernels.mc[slot](src + off, q[k], b + off, r, st, st);
                }
                ASSERT_EQ(0, std::memcmp(a, b, sizeof a)) << "mc16_add slot " << slot << " r " << r;
                // The copy forms reuse the buffers of the add forms. The assertion above has shown
                // the two to be identical, so a difference found afterwards comes from the copy.
                kernels.mc16_copy[slot](src, nullptr, a, r, st);
                for (int k = 0; k < 4; ++k) {
                    const int off = (k >> 1) * 8 * st + (k & 1) * 8;
                    kernels.mc[slot + 4](src + off, nullptr, b + off, r, st, st);
                }
                ASSERT_EQ(0, std::memcmp(a, b, sizeof a)) << "mc16_copy slot " << slot << " r " << r;
                uint8_t ca[st * 8], cr[st * 8], cb2[st * 8], cr2[st * 8];
                std::memset(ca, 2, sizeof ca);
                std::memset(cr, 2, sizeof cr);
                std::memset(cb2, 2, sizeof cb2);
                std::memset(cr2, 2, sizeof cr2);
                // Both chroma planes share slot, rounding and stride in one call. Different
                // sources and residuals for the two make a swap of the planes visible.
                kernels.mc_chroma[slot](src, src2, q[0], q[1], ca, cr, r, st);
                kernels.mc[slot](src, q[0], cb2, r, st, st);
                kernels.mc[slot](src2, q[1], cr2, r, st, st);
                ASSERT_EQ(0, std::memcmp(ca, cb2, sizeof ca)) << "mc_chroma slot " << slot << " r " << r;
                ASSERT_EQ(0, std::memcmp(cr, cr2, sizeof cr)) << "mc_chroma slot " << slot << " r " << r;
            }
    }
}

// The half-sample macroblock forms on every combination of four samples from values at the ends and the middle of
// the byte range (where the sums' low bits and the carries differ), placed at every pixel of the macroblock and of
// each chroma block, against the formulas; both rounding types.
TEST_P(Level, HalfSampleMacroblockFormsOnEveryFourSampleCase)
{
    const uint8_t values[8] = {0, 1, 2, 3, 127, 128, 254, 255};
    std::mt19937 rng(77);
    std::uniform_int_distribution<int> px(0, 255), res(-256, 255);
    const int st = 24;
    // The 4096 values of q are the 8 * 8 * 8 * 8 combinations of four samples, three bits for
    // each. The slow build takes 586 of them; its step of 7 has no factor in common with 8, so all
    // four indices keep varying.
    for (int q = 0; q < 4096; q += OVRIN_SLOW_BUILD ? 7 : 1) {
        const uint8_t a = values[q & 7], b = values[(q >> 3) & 7], c = values[(q >> 6) & 7], d = values[q >> 9];
        uint8_t src[st * 17], src2[st * 17];
        for (int i = 0; i < st * 17; ++i) {
            src[i] = static_cast<uint8_t>(px(rng));
            src2[i] = static_cast<uint8_t>(px(rng));
        }
        // The position comes from the low bits of q, so 256 consecutive cases visit each pixel of
        // the macroblock. At x = y = 15 the group reaches row 16 and column 16, which is why the
        // sources have 17 rows.
        const int x = q % 16, y = (q / 16) % 16, cx = q % 8, cy = (q / 8) % 8;
        for (uint8_t* p : {src + y * st + x, src2 + cy * st + cx}) {
            p[0] = a;
            p[1] = b;
            p[st] = c;
            p[st + 1] = d;
        }
        int16_t quarters[4][64];
        // Bit 10 of q switches the residual on. Where it is off, the add forms must return the
        // bare prediction, which separates an averaging error from an error in the addition.
        for (auto& r4 : quarters)
            for (int16_t& v : r4)
                v = static_cast<int16_t>(q & 1024 ? res(rng) : 0);
        const int16_t* const res4[4] = {quarters[0], quarters[1], quarters[2], quarters[3]};
        // Slot 0 copies whole samples and has no average to round, so it is left out here.
        for (int slot = 1; slot < 4; ++slot)
            for (int r = 0; r < 2; ++r) {
                // The outputs are not initialized: the comparisons below read just the pixels the
                // kernels have to write.
                uint8_t add[st * 16], copy[st * 16], cb[st * 8], cr[st * 8];
                kernels.mc16_add[slot](src, res4, add, r, st);
                kernels.mc16_copy[slot](src, nullptr, copy, r, st);
                kernels.mc_chroma[slot](src, src2, quarters[0], quarters[1], cb, cr, r, st);
                for (int yy = 0; yy < 16; ++yy)
                    for (int xx = 0; xx < 16; ++xx) {
                        const int p = predict(src, st, xx, yy, slot, r);
                        // Finds the quarter and the place inside it. For yy = 9, xx = 10 that is
                        // quarter 1 * 2 + 1 = 3, element 1 * 8 + 2 = 10.
                        const int16_t e = quarters[(yy / 8) * 2 + xx / 8][(yy % 8) * 8 + xx % 8];
                        ASSERT_EQ(p, copy[yy * st + xx]) << "mc16_copy slot " << slot << " r " << r << " case " << q;
                        ASSERT_EQ(std::clamp(p + e, 0, 255), add[yy * st + xx])
                            << "mc16_add slot " << slot << " r " << r << " case " << q;
                    }
                for (int yy = 0; yy < 8; ++yy)
                    for (int xx = 0; xx < 8; ++xx) {
                        const int i = yy * 8 + xx;
                        ASSERT_EQ(std::clamp(predict(src, st, xx, yy, slot, r) + quarters[0][i], 0, 255),
                                  cb[yy * st + xx])
                            << "mc_chroma Cb slot " << slot << " r " << r << " case " << q;
                        ASSERT_EQ(std::clamp(predict(src2, st, xx, yy, slot, r) + quarters[1][i], 0, 255),
                                  cr[yy * st + xx])
                            << "mc_chroma Cr slot " << slot << " r " << r << " case " << q;
                    }
            }
    }
}

TEST_P(Level, McRoundingAndClampCases)
{
    struct Case {
        int slot, r;
        uint8_t a, b, c, d;
        int16_t residual;
        int expect;
    };
    // The prediction is limited after the residual is added, not before. In the last row (406 + 1)
    // >> 2 = 101 and 101 + 5 = 106; in the one clamped below, (5 + 6 + 1) >> 1 = 6 and 6 - 20 ends
    // at 0.
    const Case cases[] = {
        {5, 1, 10, 11, 0, 0, 0, 10},  // (10 + 11 + 0) >> 1
        {5, 0, 10, 11, 0, 0, 0, 11},  // (10 + 11 + 1) >> 1
        {6, 1, 10, 0, 11, 0, 0, 10},        {6, 0, 10, 0, 11, 0, 0, 11},
        {7, 0, 10, 11, 11, 11, 0, 11},  // (43 + 2) >> 2
        {7, 1, 10, 10, 11, 11, 0, 10},  // (42 + 1) >> 2
        {7, 0, 10, 10, 11, 11, 0, 11},  // (42 + 2) >> 2
        {7, 0, 10, 10, 10, 11, 0, 10},  // (41 + 2) >> 2
        {0, 0, 250, 0, 0, 0, 10, 255},  // clamped above
        {1, 0, 5, 6, 0, 0, -20, 0},     // clamped below
        {3, 1, 100, 101, 102, 103, 5, 106},
    };
    for (const Case& c : cases) {
        uint8_t src[16 * 9];
        // Tiles the source with the 2 x 2 group a, b over c, d. The pixel at the origin, the one
        // checked below, then sees the four samples in exactly that arrangement.
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 16; ++x)
                src[y * 16 + x] = (y % 2 == 0) ? (x % 2 == 0 ? c.a : c.b) : (x % 2 == 0 ? c.c : c.d);
        int16_t residual[64];
        for (int16_t& v : residual)
            v = c.residual;
        uint8_t dst[64];
        kernels.mc[c.slot](src, residual, dst, c.r, 16, 8);
        EXPECT_EQ(c.expect, dst[0]) << "slot " << c.slot << " r " << c.r;
    }
}

TEST(Padding, BorderHoldsEdgePixels)
{
    // Width and height differ, so exchanging them in the padding would be noticed. The buffers
    // include the border on all four sides: 16 pixels for luma, 8 for chroma.
    const int W = 48, H = 32;
    std::vector<uint8_t> y((W + 32) * (H + 32)), cb((W / 2 + 16) * (H / 2 + 16));
    const int ls = W + 32, cs = W / 2 + 16;
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c)
            y[(r + 16) * ls + c + 16] = static_cast<uint8_t>(r * 7 + c * 3);
    for (int r = 0; r < H / 2; ++r)
        for (int c = 0; c < W / 2; ++c)
            cb[(r + 8) * cs + c + 8] = static_cast<uint8_t>(100 + r * 5 - c);
    mp4dec_pad_luma(y.data(), W, H);
    mp4dec_pad_chroma(cb.data(), W / 2, H / 2);
    for (int r = -16; r < H + 16; ++r)
        for (int c = -16; c < W + 16; ++c) {
            // Clamping the coordinates names the nearest picture pixel: row -5, column 50 must
            // equal row 0, column 47. In the corners both coordinates are clamped, so those areas
            // repeat the corner pixel.
            const int rr = std::min(H - 1, std::max(0, r)), cc = std::min(W - 1, std::max(0, c));
            ASSERT_EQ(y[(rr + 16) * ls + cc + 16], y[(r + 16) * ls + c + 16]) << r << "," << c;
        }
    for (int r = -8; r < H / 2 + 8; ++r)
        for (int c = -8; c < W / 2 + 8; ++c) {
            const int rr = std::min(H / 2 - 1, std::max(0, r)), cc = std::min(W / 2 - 1, std::max(0, c));
            ASSERT_EQ(cb[(rr + 8) * cs + cc + 8], cb[(r + 8) * cs + c + 8]) << r << "," << c;
        }
}

TEST_P(Level, H263StoresClampAt235)
{
    int16_t blk[64];
    const int16_t values[] = {-256, -1, 0, 1, 234, 235, 236, 255, 300, 32767, -32768};
    // Eleven values over rows of eight shift by three columns from row to row, so the limits do
    // not stay in the same lanes of a vector kernel.
    for (int i = 0; i < 64; ++i)
        blk[i] = values[i % 11];
    uint8_t dst[8 * 12];
    std::memset(dst, 0x5A, sizeof dst);
    kernels.put_clamp235(blk, dst, 12);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) {
            // The mask keeps the index inside the row for the guard columns 8 .. 11, where v is
            // computed but not used.
            const int v = blk[y * 8 + (x & 7)];
            ASSERT_EQ(x >= 8 ? 0x5A : std::min(235, std::max(0, v)), dst[y * 12 + x]) << x << "," << y;
        }
    // A sample of 240 is stored as 235, -3 as 0; sums alike.
    int16_t res[64];
    // Odd columns push the sums towards the upper limit and even ones, with -256 .. -194, towards
    // 0, so both clamps are exercised in the same row.
    for (int i = 0; i < 64; ++i)
        res[i] = static_cast<int16_t>(i % 2 ? 255 : -256 + i);
    uint8_t pix[8 * 12], before[8 * 12];
    // The kernel changes pix in place, so the sums need the earlier values. Some guard bytes lie
    // above 235, such as byte 34 with 238, and must stay that way: the limit applies to the block
    // alone.
    for (int i = 0; i < 8 * 12; ++i)
        pix[i] = before[i] = static_cast<uint8_t>(i * 7);
    kernels.add_clamp235(res, pix, 12);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) {
            const int sum = before[y * 12 + x] + res[y * 8 + (x & 7)];
            ASSERT_EQ(x >= 8 ? before[y * 12 + x] : std::min(235, std::max(0, sum)), pix[y * 12 + x]) << x << "," << y;
        }
}

TEST(IntraStore, NegativeToZeroAndTheLowEightBits)
{
    int16_t blk[64];
    // Beyond the transform's -256 .. 255 the store keeps the low 8 bits of non-negative values.
    const int16_t values[] = {-1, -256, 0, 1, 127, 128, 255, 256, 300, 32767, -32768};
    for (int i = 0; i < 64; ++i)
        blk[i] = values[i % 11];
    uint8_t dst[8 * 20];
    std::memset(dst, 0x5A, sizeof dst);
    // The last argument is the gap between the end of one row and the start of the next, not the
    // full stride: 20 bytes per row minus the 8 written. The kernels of the table take the full
    // stride, so the two conventions must not be mixed.
    mp4dec_put_intra_block(blk, dst, 12);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 20; ++x) {
            if (x >= 8) {
                ASSERT_EQ(0x5A, dst[y * 20 + x]);
                continue;
            }
            const int v = blk[y * 8 + x];
            // Negative values become 0, while positive ones are cut to a byte rather than limited:
            // 256 is stored as 0 and 300 as 44. The transform's own upper clamp is what keeps this
            // from showing in a picture.
            ASSERT_EQ(v < 0 ? 0 : v & 0xFF, dst[y * 20 + x]);
        }
}

TEST_P(Level, ClearBlocksClearsThoseAndNoMore)
{
    int16_t blocks[3 * 64];
    for (int i = 0; i < 3 * 64; ++i)
        blocks[i] = static_cast<int16_t>(i + 1);
    // The blocks hold 1 .. 192 beforehand, without a zero, so an element left uncleared in the
    // first two blocks and one cleared in the third would both be seen.
    kernels.clear_blocks(blocks, 2);
    for (int i = 0; i < 3 * 64; ++i)
        ASSERT_EQ(i < 128 ? 0 : i + 1, blocks[i]) << i;
}

// Each SIMD level against the plain one, entry by entry, on random data and on the extremes of every input.
TEST_P(Level, EveryKernelEqualsThePlainOne)
{
    mp4dec_kernels plain;
    ASSERT_TRUE(mp4dec_kernels_for_level(MP4DEC_KERNELS_C, &plain));
    // The seed includes the level, so the levels are tested on different data, yet a failing trial
    // of one level repeats on the next run.
    std::mt19937 rng(2024 + GetParam());
    std::uniform_int_distribution<int> any16(-32768, 32767), coef(-2048, 2047), res(-256, 255), px(0, 255), pos(0, 63),
        small(0, 6);
    const int16_t extremes[] = {-32768, 32767, -2048, 2047, -256, 255, 0, -1, 1};
    auto fill_block = [&](int16_t* b, int kind) {
        // The kinds that set just a few coefficients rely on this clearing, because some of the
        // arrays passed in are uninitialized.
        for (int i = 0; i < 64; ++i)
            b[i] = 0;
        switch (kind) {
        case 0:
            for (int i = 0; i < 64; ++i)
                b[i] = static_cast<int16_t>(any16(rng));
            break;
        case 1:
            for (int i = 0; i < 64; ++i)
                b[i] = static_cast<int16_t>(coef(rng));
            break;
        case 2:
            for (int i = 0; i < 64; ++i)
                b[i] = extremes[(i + pos(rng)) % 9];
            break;
        case 3:
            b[0] = static_cast<int16_t>(any16(rng));
            break;  // DC only
        default:
            // Counting down to 0 inclusive makes one to seven draws, so at least one coefficient
            // is written. Repeated positions can still leave fewer than were drawn.
            for (int n = small(rng); n >= 0; --n)
                b[pos(rng)] = static_cast<int16_t>(coef(rng));
            break;
        }
    };
    for (int t = 0; t < 2000; ++t) {
        // The transform, one to six blocks at a time, with the scratch block after them.
        const int n = 1 + t % 6;
        std::vector<int16_t> a((n + 1) * 64);
        // t / 6 advances after a full round of the six counts, so each count meets each of the
        // five kinds within 30 trials. Adding i gives neighbouring blocks different kinds, which
        // would expose a shortcut taken for one block and applied to the next.
        for (int i = 0; i < n; ++i)
            fill_block(a.data() + 64 * i, (t / 6 + i) % 5);
        std::vector<int16_t> b = a, c = a, d = a;
        kernels.idct(a.data(), n);
        plain.idct(b.data(), n);
        ASSERT_EQ(0, std::memcmp(a.data(), b.data(), 64 * n * sizeof(int16_t))) << "idct, trial " << t;
        // idct takes full 16-bit input, whereas the transform's order is specified for -2048 ..
        // 2047. The pointer difference is the index of v, so d receives the same limited value as
        // c.
        for (int16_t& v : c)
            v = d[&v - c.data()] = static_cast<int16_t>(std::clamp<int>(v, -2048, 2047));
        kernels.idct_t(c.data(), n);
        plain.idct_t(d.data(), n);
        ASSERT_EQ(0, std::memcmp(c.data(), d.data(), 64 * n * sizeof(int16_t))) << "idct_t, trial " << t;

        // The transform and the intra store in one, on blocks in the transform's order, two blocks to two places,
        // with a stride that leaves bytes between the rows untouched.
        int16_t ta[128], tb[128];
        fill_block(ta, (t + 2) % 5);
        fill_block(ta + 64, (t + 3) % 5);
        for (int16_t& v : ta)  // the transform's order's input range, its ends included
            v = static_cast<int16_t>(std::clamp<int>(v, -2048, 2047));
        std::memcpy(tb, ta, sizeof ta);
        uint8_t pa[16 * 24], pb[16 * 24];
        std::memset(pa, 0x77, sizeof pa);
        std::memset(pb, 0x77, sizeof pb);
        kernels.idct_put_pair(ta, pa, pa + 8 * 24 + 9, 24);
        plain.idct_t(tb, 2);
        // 16 is the 24-byte row less the 8 bytes written, since this store takes the gap and
        // idct_put_pair takes the whole stride. The second block starts at an odd column, 9, so a
        // kernel that assumes aligned destinations is caught.
        mp4dec_put_intra_block(tb, pb, 16);
        mp4dec_put_intra_block(tb + 64, pb + 8 * 24 + 9, 16);
        ASSERT_EQ(0, std::memcmp(pa, pb, sizeof pa)) << "idct_put_pair, trial " << t;

        // The H.263 stores clamped to 0 .. 235: put any 16-bit value, add the transform's range to any pixels.
        int16_t blk[64];
        fill_block(blk, t % 5);
        uint8_t da[8 * 24], db[8 * 24];
        std::memset(da, 0x77, sizeof da);
        std::memset(db, 0x77, sizeof db);
        kernels.put_clamp235(blk, da, 24);
        plain.put_clamp235(blk, db, 24);
        ASSERT_EQ(0, std::memcmp(da, db, sizeof da)) << "put_clamp235, trial " << t;
        int16_t res235[64];
        // In every third trial the residuals take nothing but the two ends, -256 and 255, which
        // pushes the sums far past both limits.
        for (int16_t& v : res235)
            v = static_cast<int16_t>(t % 3 == 0 ? (res(rng) & 1 ? 255 : -256) : res(rng));
        for (int i = 0; i < 8 * 24; ++i)
            da[i] = db[i] = static_cast<uint8_t>(px(rng));
        kernels.add_clamp235(res235, da, 24);
        plain.add_clamp235(res235, db, 24);
        ASSERT_EQ(0, std::memcmp(da, db, sizeof da)) << "add_clamp235, trial " << t;

        // Every prediction kernel, both rounding types, with residuals of the transform's range.
        const int ss = 8 + 1 + t % 23, ds = 8 + t % 17;
        std::vector<uint8_t> src(ss * 9 + 1);
        // In every seventh trial the samples are just 0 and 255, the largest sums and differences
        // an average can meet. Every fifth trial does the same for the residuals, so each 35th
        // trial combines both extremes.
        for (uint8_t& v : src)
            v = static_cast<uint8_t>(t % 7 == 0 ? (px(rng) & 1 ? 255 : 0) : px(rng));
        int16_t residual[64];
        for (int16_t& v : residual)
            v = static_cast<int16_t>(t % 5 == 0 ? (res(rng) & 1 ? 255 : -256) : res(rng));
        for (int slot = 0; slot < 8; ++slot) {
            // Comparing whole buffers also checks the filler between the rows, so stray writes
            // fail the test even where the block itself is right.
            std::vector<uint8_t> oa(ds * 8, 0x33), ob(ds * 8, 0x33);
            const int r = (t >> 1) & 1;
            kernels.mc[slot](src.data(), slot < 4 ? residual : nullptr, oa.data(), r, ss, ds);
            plain.mc[slot](src.data(), slot < 4 ? residual : nullptr, ob.data(), r, ss, ds);
            ASSERT_EQ(oa, ob) << "mc slot " << slot << ", trial " << t;
        }

        // The macroblock forms: 16 x 16 luma from 17 x 17 samples, Cb and Cr side by side.
        const int ls = 17 + t % 19;
        std::vector<uint8_t> big(ls * 17 + 1), big2(ls * 17 + 1);
        for (size_t i = 0; i < big.size(); ++i) {
            big[i] = static_cast<uint8_t>(t % 7 == 0 ? (px(rng) & 1 ? 255 : 0) : px(rng));
            big2[i] = static_cast<uint8_t>(px(rng));
        }
        int16_t quarters[4][64];
        for (auto& q : quarters)
            for (int16_t& v : q)
                v = static_cast<int16_t>(t % 5 == 0 ? (res(rng) & 1 ? 255 : -256) : res(rng));
        const int16_t* const res4[4] = {quarters[0], quarters[1], quarters[2], quarters[3]};
        for (int slot = 0; slot < 4; ++slot) {
            const int r = (t >> 2) & 1;
            std::vector<uint8_t> oa(ls * 16, 0x33), ob(ls * 16, 0x33);
            kernels.mc16_add[slot](big.data(), res4, oa.data(), r, ls);
            plain.mc16_add[slot](big.data(), res4, ob.data(), r, ls);
            ASSERT_EQ(oa, ob) << "mc16_add slot " << slot << ", trial " << t;
            kernels.mc16_copy[slot](big.data(), nullptr, oa.data(), r, ls);
            plain.mc16_copy[slot](big.data(), nullptr, ob.data(), r, ls);
            ASSERT_EQ(oa, ob) << "mc16_copy slot " << slot << ", trial " << t;
            // ca and cb take the output of the level under test, cc and cd that of the plain one;
            // the comparisons therefore pair ca with cc and cb with cd.
            std::vector<uint8_t> ca(ls * 8, 0x33), cb(ls * 8, 0x33), cc(ls * 8, 0x33), cd(ls * 8, 0x33);
            kernels.mc_chroma[slot](big.data(), big2.data(), quarters[0], quarters[1], ca.data(), cb.data(), r, ls);
            plain.mc_chroma[slot](big.data(), big2.data(), quarters[0], quarters[1], cc.data(), cd.data(), r, ls);
            ASSERT_EQ(ca, cc) << "mc_chroma Cb, slot " << slot << ", trial " << t;
            ASSERT_EQ(cb, cd) << "mc_chroma Cr, slot " << slot << ", trial " << t;
        }
    }
}

std::vector<int> levels_this_processor_runs()
{
    std::vector<int> v;
    // The bound is inclusive because the function returns the highest level that runs, not a
    // count. A level below it that the table refuses makes SetUp fail, so a gap is reported rather
    // than skipped.
    for (int l = 0; l <= mp4dec_cpu_kernel_level(); ++l)
        v.push_back(l);
    return v;
}

INSTANTIATE_TEST_SUITE_P(Kernels, Level, ::testing::ValuesIn(levels_this_processor_runs()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // The name becomes part of the test name, so it must be unique among
                             // the levels and consist of characters the framework accepts there.
                             return std::string(mp4dec_kernel_level_name(info.param));
                         });

TEST(KernelTable, LevelsCapAtTheProcessor)
{
    const int cpu = mp4dec_cpu_kernel_level();
    // The active level is shared by the whole process. It is saved here and put back at the end,
    // because the environment test below compares it with the forced level.
    const int before = mp4dec_kernel_level();
    EXPECT_EQ(MP4DEC_KERNELS_C, mp4dec_set_kernel_level(MP4DEC_KERNELS_C));
    EXPECT_EQ(MP4DEC_KERNELS_C, mp4dec_kernel_level());
    mp4dec_kernels plain;
    ASSERT_TRUE(mp4dec_kernels_for_level(MP4DEC_KERNELS_C, &plain));
    // Comparing function pointers shows that setting the level really replaced the table and did
    // not just change the number reported.
    EXPECT_EQ(plain.idct, mp4dec_active_kernels.idct);
    // A request beyond the last level is not an error: it is lowered to what the processor runs,
    // and the return value tells the caller which level took effect.
    EXPECT_EQ(cpu, mp4dec_set_kernel_level(MP4DEC_KERNEL_LEVELS + 5));
    mp4dec_kernels none;
    // Asking for the table of a particular level is stricter than setting one: a level above the
    // processor's is refused instead of lowered.
    EXPECT_FALSE(mp4dec_kernels_for_level(cpu + 1, &none));
    mp4dec_set_kernel_level(before);
}

// The test runs once per level (NAME_c, NAME_sse2): the variable chooses the table before main.
TEST(KernelTable, EnvironmentChoosesTheLevel)
{
    const char* v = std::getenv("OVRIN_DECODER_KERNELS");
    if (!v)
        GTEST_SKIP() << "no level forced";
    // Stays -1 if no level carries the name, so a misspelt variable fails the assertion below
    // instead of passing as some default level.
    int wanted = -1;
    for (int l = 0; l < MP4DEC_KERNEL_LEVELS; ++l)
        if (!std::strcmp(v, mp4dec_kernel_level_name(l)))
            wanted = l;
    ASSERT_GE(wanted, 0) << v;
    // A forced level is still capped at the processor's. On a machine without the wanted level the
    // test expects the highest one available.
    EXPECT_EQ(std::min(wanted, mp4dec_cpu_kernel_level()), mp4dec_kernel_level());
}

}  // namespace
