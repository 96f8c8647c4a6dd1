// The inverse DCT's SIMD body, written once over a vector type whose 128-bit lanes each hold one row of eight
// coefficients, so that a wider vector runs it on several blocks side by side (every operation used stays inside
// its 128-bit lane). Only included inside an anonymous namespace of a kernel file, after the operations V that the
// file compiles for its instruction set.
//
// The arithmetic is the plain form's (recon.cpp) term for term: pmaddwd forms the sums of two 16-bit products
// exactly in 32 bits, and the order of exact 32-bit additions does not change a sum. Each pass pairs its inputs
// (x0, x4), (x1, x5), (x2, x6), (x3, x7) in 32-bit lanes, one lane per transform, four transforms per register.
//
//   V::T                             the vector type
//   V::unpacklo16/unpackhi16, lo32/hi32, lo64/hi64            lane-wise unpacks
//   V::madd(a, b), add, sub, slli<n>, srli<n>, srai<n> (32-bit lanes), slli16<n>, srai16<n> (16-bit lanes), and_,
//   or_, packs32, set32(v)

constexpr int kW1 = 2841;
constexpr int kW2 = 2676;
constexpr int kW3 = 2408;
constexpr int kW5 = 1609;
constexpr int kW6 = 1108;
constexpr int kW7 = 565;

constexpr int pair16(int a, int b)
{
    return static_cast<int>((static_cast<unsigned>(b) << 16) | (static_cast<unsigned>(a) & 0xFFFF));
}

template <class V>
struct Idct {
    using T = typename V::T;

    // The even half of four 1-D transforms, from the pairs (x0, x4) and (x2, x6), with the constant term k; every
    // constant times S.
    template <int S>
    static inline void even(T z0, T z2, T k, T e[4])
    {
        const T p = V::add(V::madd(z0, V::set32(pair16(2048 * S, 2048 * S))), k);
        const T m = V::add(V::madd(z0, V::set32(pair16(2048 * S, -2048 * S))), k);
        const T t0 = V::madd(z2, V::set32(pair16(kW2 * S, kW6 * S)));
        const T t1 = V::madd(z2, V::set32(pair16(kW6 * S, -kW2 * S)));
        e[0] = V::add(p, t0);
        e[1] = V::add(m, t1);
        e[2] = V::sub(m, t1);
        e[3] = V::sub(p, t0);
    }

    // Outputs I and 7 - I of both halves, from the pairs (x1, x5) and (x3, x7) and the even parts.
    template <int I, int S, class Out>
    [[gnu::always_inline]] static inline void odd(const T* zl, const T* zh, const T* el, const T* eh, Out& out)
    {
        constexpr int a[4][4] = {
            {kW1, kW5, kW3, kW7}, {kW3, -kW1, -kW7, -kW5}, {kW5, kW7, -kW1, kW3}, {kW7, kW3, -kW5, -kW1}};
        const T c1 = V::set32(pair16(a[I][0] * S, a[I][1] * S)), c3 = V::set32(pair16(a[I][2] * S, a[I][3] * S));
        const T ol = V::add(V::madd(zl[1], c1), V::madd(zl[3], c3));
        const T oh = V::add(V::madd(zh[1], c1), V::madd(zh[3], c3));
        out(I, V::add(el[I], ol), V::add(eh[I], oh), V::sub(el[I], ol), V::sub(eh[I], oh));
    }

    // Both halves of a pass (lo: the first four transforms, hi: the other four), outputs i and 7 - i handed to
    // out(i, lo_i, hi_i, lo_7-i, hi_7-i). The even parts are formed first and each odd term then ends four
    // outputs, so that few values stay live and the registers need not spill. Constants times S (at most 8, which
    // keeps them in 16 bits).
    template <int S = 1, class Out>
    [[gnu::always_inline]] static inline void pass(const T* zl, const T* zh, T k, Out out)
    {
        T el[4], eh[4];
        even<S>(zl[0], zl[2], k, el);
        even<S>(zh[0], zh[2], k, eh);
        odd<0, S>(zl, zh, el, eh, out);
        odd<1, S>(zl, zh, el, eh, out);
        odd<2, S>(zl, zh, el, eh, out);
        odd<3, S>(zl, zh, el, eh, out);
    }

    // 4 x 4 transpose of 32-bit elements.
    static inline void transpose4(T& a, T& b, T& c, T& d)
    {
        const T ab0 = V::lo32(a, b), ab1 = V::hi32(a, b), cd0 = V::lo32(c, d), cd1 = V::hi32(c, d);
        a = V::lo64(ab0, cd0);
        b = V::hi64(ab0, cd0);
        c = V::lo64(ab1, cd1);
        d = V::hi64(ab1, cd1);
    }

    // Rows in, rows out (r[i] = row i), clamped to -256 .. 255; for a store that packs to unsigned bytes (Put)
    // only saturated to 16 bits, since that pack clamps the same values to 0 .. 255 as clamping first would. Always
    // inlined: called through memory, the rows would leave the registers.
    template <bool Put = false>
    [[gnu::always_inline]] static inline void transform(T r[8])
    {
        // q[j] (rows 0-3) and q[4 + j] (rows 4-7) hold pair j, (xj, xj+4), of four rows, one per 32-bit lane: rows
        // interleaved two by two, then each with its own upper half, then the two pairs of rows joined.
        T q[8];
        for (int i = 0; i < 8; i += 4) {
            const T a0 = V::unpacklo16(r[i], r[i + 1]), a1 = V::unpackhi16(r[i], r[i + 1]);
            const T b0 = V::unpacklo16(r[i + 2], r[i + 3]), b1 = V::unpackhi16(r[i + 2], r[i + 3]);
            // Rows i, i + 1 (c) and i + 2, i + 3 (d): pairs 0, 1 (c0, d0) and 2, 3 (c1, d1), two lanes each.
            const T c0 = V::unpacklo16(a0, a1), c1 = V::unpackhi16(a0, a1);
            const T d0 = V::unpacklo16(b0, b1), d1 = V::unpackhi16(b0, b1);
            q[i] = V::lo64(c0, d0);
            q[i + 1] = V::hi64(c0, d0);
            q[i + 2] = V::lo64(c1, d1);
            q[i + 3] = V::hi64(c1, d1);
        }
        T c[8];
        row_pass(q, c);
        column_pass<Put>(c, r);
    }

    // The same from the pairs q as transform forms them, which is the transform's order of a block in memory
    // (MP4DEC_COEF_AT): eight coefficients at a time they load as q[0] .. q[7]. Rows out in r (q may be r). Every
    // coefficient must lie in -2048 .. 2047, as the MPEG-4 decoder leaves them: times 16 they still fit 16 bits,
    // and with the constants times 8 pass 1 forms y << 7, whose upper half is the join's bits 9-24 of y with no
    // shift (exact modulo 2^32, and those bits are all that is kept).
    template <bool Put = false>
    [[gnu::always_inline]] static inline void transform_paired(const T q[8], T r[8])
    {
        T s[8], c[8];
        for (int i = 0; i < 8; ++i)
            s[i] = V::template slli16<4>(q[i]);
        const T upper = V::set32(static_cast<int>(0xFFFF0000u));
        pass<8>(s, s + 4, V::set32(256 << 7), [&](int i, T lo0, T hi0, T lo7, T hi7) {
            c[i] = V::or_(V::template srli<16>(lo0), V::and_(hi0, upper));
            c[7 - i] = V::or_(V::template srli<16>(lo7), V::and_(hi7, upper));
        });
        column_pass<Put>(c, r);
    }

    // Pass 1 over the rows from the pairs q: lo = rows 0-3, hi = rows 4-7. Each output keeps the low 16 bits of
    // y >> 9, that is bits 9-24 of y; they are paired at once as (row r, row r + 4) for the column pass.
    [[gnu::always_inline]] static inline void row_pass(const T q[8], T c[8])
    {
        const T upper = V::set32(static_cast<int>(0xFFFF0000u));
        const auto join = [&](T lo, T hi) {
            return V::or_(V::template srli<16>(V::template slli<7>(lo)), V::and_(V::template slli<7>(hi), upper));
        };
        pass(q, q + 4, V::set32(256), [&](int i, T lo0, T hi0, T lo7, T hi7) {
            c[i] = join(lo0, hi0);
            c[7 - i] = join(lo7, hi7);
        });
    }

    // Pass 2 from pass 1's joined pairs c; rows out in r.
    template <bool Put>
    [[gnu::always_inline]] static inline void column_pass(T c[8], T r[8])
    {
        // c[k] holds column k of the row-transformed block as the pairs (row r, row r + 4), r = 0-3; transposed,
        // columns 0-3 and 4-7 give the column pass its inputs.
        transpose4(c[0], c[1], c[2], c[3]);
        transpose4(c[4], c[5], c[6], c[7]);
        // Pass 2 over the columns, with x0 + 16: y >> 16, clamped to -256 .. 255. That is (y >> 9) saturated to
        // 16 bits, then >> 7: in range the two shifts are one, and a y >> 16 of 256 or more, or of -257 or less,
        // takes y >> 9 past 32767 or -32768, which saturate to 255 and -256 after the shift.
        const auto row = [](T lo, T hi) {
            if (Put)
                return V::packs32(V::template srai<16>(lo), V::template srai<16>(hi));
            return V::template srai16<7>(V::packs32(V::template srai<9>(lo), V::template srai<9>(hi)));
        };
        pass(c, c + 4, V::set32(16 << 11), [&](int i, T lo0, T hi0, T lo7, T hi7) {
            r[i] = row(lo0, hi0);
            r[7 - i] = row(lo7, hi7);
        });
    }
};
