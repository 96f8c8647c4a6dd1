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
//   V::madd(a, b), add, sub, slli<n>, srli<n>, srai<n> (32-bit lanes), srai16<n> (16-bit lanes), and_, or_,
//   packs32, set32(v)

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

    // Four 1-D transforms: z0..z3 hold the pairs (x0, x4), (x1, x5), (x2, x6), (x3, x7); k is the constant term.
    static inline void kernel(T z0, T z1, T z2, T z3, T k, T y[8])
    {
        const T p = V::add(V::madd(z0, V::set32(pair16(2048, 2048))), k);
        const T m = V::add(V::madd(z0, V::set32(pair16(2048, -2048))), k);
        const T t0 = V::madd(z2, V::set32(pair16(kW2, kW6)));
        const T t1 = V::madd(z2, V::set32(pair16(kW6, -kW2)));
        const T e0 = V::add(p, t0), e3 = V::sub(p, t0), e1 = V::add(m, t1), e2 = V::sub(m, t1);
        const T o0 = V::add(V::madd(z1, V::set32(pair16(kW1, kW5))), V::madd(z3, V::set32(pair16(kW3, kW7))));
        const T o1 = V::add(V::madd(z1, V::set32(pair16(kW3, -kW1))), V::madd(z3, V::set32(pair16(-kW7, -kW5))));
        const T o2 = V::add(V::madd(z1, V::set32(pair16(kW5, kW7))), V::madd(z3, V::set32(pair16(-kW1, kW3))));
        const T o3 = V::add(V::madd(z1, V::set32(pair16(kW7, kW3))), V::madd(z3, V::set32(pair16(-kW5, -kW1))));
        y[0] = V::add(e0, o0);
        y[7] = V::sub(e0, o0);
        y[1] = V::add(e1, o1);
        y[6] = V::sub(e1, o1);
        y[2] = V::add(e2, o2);
        y[5] = V::sub(e2, o2);
        y[3] = V::add(e3, o3);
        y[4] = V::sub(e3, o3);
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

    // Rows in, rows out (r[i] = row i), clamped to -256 .. 255. Always inlined: called through memory, the rows
    // would leave the registers.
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
        // Pass 1 over the rows: lo = rows 0-3, hi = rows 4-7. Each output keeps the low 16 bits of y >> 9, that is
        // bits 9-24 of y; they are paired at once as (row r, row r + 4) for the column pass.
        T lo[8], hi[8];
        const T k1 = V::set32(256);
        kernel(q[0], q[1], q[2], q[3], k1, lo);
        kernel(q[4], q[5], q[6], q[7], k1, hi);
        const T upper = V::set32(static_cast<int>(0xFFFF0000u));
        T c[8];
        for (int k = 0; k < 8; ++k)
            c[k] = V::or_(V::template srli<16>(V::template slli<7>(lo[k])), V::and_(V::template slli<7>(hi[k]), upper));
        // c[k] holds column k of the row-transformed block as the pairs (row r, row r + 4), r = 0-3; transposed,
        // columns 0-3 and 4-7 give the column pass its inputs.
        transpose4(c[0], c[1], c[2], c[3]);
        transpose4(c[4], c[5], c[6], c[7]);
        // Pass 2 over the columns, with x0 + 16: y >> 16, clamped to -256 .. 255. That is (y >> 9) saturated to
        // 16 bits, then >> 7: in range the two shifts are one, and a y >> 16 of 256 or more, or of -257 or less,
        // takes y >> 9 past 32767 or -32768, which saturate to 255 and -256 after the shift.
        const T k2 = V::set32(16 << 11);
        kernel(c[0], c[1], c[2], c[3], k2, lo);
        kernel(c[4], c[5], c[6], c[7], k2, hi);
        for (int j = 0; j < 8; ++j)
            r[j] = V::template srai16<7>(V::packs32(V::template srai<9>(lo[j]), V::template srai<9>(hi[j])));
    }
};
