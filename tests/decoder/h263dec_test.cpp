// The H.263 decoder on hand-made bitstreams: the cases no encoder is asked to produce, one table per
// behaviour. The bit writer and its codes are written here from the H.263 code tables, apart from the decoder.
#include "decoder/h263dec.h"
#include "decoder/recon.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

class BitWriter {
public:
    void put(int n, uint32_t v)
    {
        for (int i = n - 1; i >= 0; --i)
            bits_.push_back((v >> i) & 1);
    }
    void put(const char* code)
    {
        for (; *code; ++code)
            if (*code == '0' || *code == '1')
                bits_.push_back(*code == '1');
    }
    std::vector<uint8_t> bytes() const
    {
        std::vector<uint8_t> out((bits_.size() + 7) / 8, 0);
        for (size_t i = 0; i < bits_.size(); ++i)
            if (bits_[i])
                out[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
        return out;
    }

    // Picture header: PSC, TR, PTYPE (format bits are ignored by the decoder), PQUANT, CPM 0, PEI 0.
    void picture(int inter, int quant)
    {
        put(22, 0x20);
        put(8, 7);
        put("10 000 011");
        put(1, static_cast<uint32_t>(inter));
        put("0000");
        put(5, static_cast<uint32_t>(quant));
        put("0 0");
    }
    void gob(int gn, int quant)
    {
        put(17, 1);
        put(5, static_cast<uint32_t>(gn));
        put(2, 0);
        put(5, static_cast<uint32_t>(quant));
    }
    // MVD of d half samples, -32 .. 31.
    void mvd(int d)
    {
        static const char* mag[] = {"1", "01", "001", "0001", "000011", "0000101", "0000100", "0000011"};
        ASSERT_LE(std::abs(d), 7);
        put(mag[std::abs(d)]);
        if (d)
            put(1, d < 0);
    }
    // INTRA macroblock of an INTRA picture without coded AC: MCBPC "1", CBPY (INTRA 0000) "0011", six DCs.
    void intra_dc_mb(int dc)
    {
        put("1 0011");
        for (int k = 0; k < 6; ++k)
            put(8, static_cast<uint32_t>(dc));
    }

private:
    std::vector<bool> bits_;
};

struct Decoder {
    h263dec_obj obj;
    // Created for its own scale, so that what a test writes into the buffers before the first picture stays.
    Decoder(int scale = 1)
    {
        EXPECT_EQ(1, h263dec_create(&obj, static_cast<uint32_t>(scale)));
        obj.scale = static_cast<uint8_t>(scale);
    }
    ~Decoder() { h263dec_destroy(&obj); }
    int decode(const std::vector<uint8_t>& d)
    {
        return h263dec_decode_frame(&obj, d.data(), static_cast<uint32_t>(d.size()));
    }
    uint8_t y(int r, int c) const { return obj.current[r * 320 * obj.scale + c]; }
    uint8_t cb(int r, int c) const { return obj.current[76800 * obj.scale + r * 160 * obj.scale + c]; }
    uint8_t cr(int r, int c) const { return obj.current[96000 * obj.scale + r * 160 * obj.scale + c]; }
    // Macroblock (col, row) of the current picture: every luma and chroma sample equal to v?
    bool mb_is(int col, int row, int luma, int chroma = -1) const
    {
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c)
                if (y(row * 16 + r, col * 16 + c) != luma)
                    return false;
        if (chroma < 0)
            return true;
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                if (cb(row * 8 + r, col * 8 + c) != chroma || cr(row * 8 + r, col * 8 + c) != chroma)
                    return false;
        return true;
    }
    int tidx(int col, int row) const { return (row + 1) * (20 * obj.scale + 2) + col + 1; }
    // Fill the buffer that becomes the prediction reference of the next call.
    void fill_next_reference(const std::function<uint8_t(int plane, int r, int c)>& f)
    {
        const int w = 320 * obj.scale;
        for (int r = 0; r < 240; ++r)
            for (int c = 0; c < w; ++c)
                obj.current[r * w + c] = f(0, r, c);
        for (int p = 1; p < 3; ++p)
            for (int r = 0; r < 120; ++r)
                for (int c = 0; c < w / 2; ++c)
                    obj.current[(p == 1 ? 76800 : 96000) * obj.scale + r * w / 2 + c] = f(p, r, c);
    }
};

TEST(H263Decoder, CreationAndRefusals)
{
    h263dec_obj o;
    EXPECT_EQ(0, h263dec_create(&o, 0));
    EXPECT_EQ(0, h263dec_create(&o, 3));
    ASSERT_EQ(1, h263dec_create(&o, 1));
    // Both buffers start as a black picture, so an INTER picture first predicts from defined samples.
    for (uint8_t* b : {o.current, o.previous}) {
        for (int i = 0; i < 76800; ++i)
            ASSERT_EQ(16, b[i]);
        for (int i = 76800; i < 115200; ++i)
            ASSERT_EQ(128, b[i]);
    }
    // A picture larger than the buffers of creation is refused.
    BitWriter w;
    w.picture(0, 5);
    w.intra_dc_mb(100);
    const auto d = w.bytes();
    o.scale = 2;
    EXPECT_EQ(0, h263dec_decode_frame(&o, d.data(), static_cast<uint32_t>(d.size())));
    o.scale = 0;
    EXPECT_EQ(0, h263dec_decode_frame(&o, d.data(), static_cast<uint32_t>(d.size())));
    o.scale = 1;
    EXPECT_EQ(1, h263dec_decode_frame(&o, d.data(), static_cast<uint32_t>(d.size())));
    h263dec_destroy(&o);
}

TEST(H263Decoder, EndCodeAndDataWithoutPicture)
{
    Decoder d;
    BitWriter w;
    w.picture(0, 5);
    w.intra_dc_mb(100);
    ASSERT_EQ(1, d.decode(w.bytes()));
    uint8_t* const shown = d.obj.current;
    ASSERT_TRUE(d.mb_is(0, 0, 100, 100));
    struct Case {
        std::vector<uint8_t> data;
    };
    const Case cases[] = {{{0x00, 0x00, 0xFC}}, {{}}, {{0xFF, 0xFF, 0x12}}, {{0x00, 0x00, 0xFC, 0x00, 0x00, 0x80}}};
    for (const Case& c : cases) {
        EXPECT_EQ(0, d.decode(c.data));
        EXPECT_EQ(shown, d.obj.current);
        EXPECT_TRUE(d.mb_is(0, 0, 100, 100));
    }
}

TEST(H263Decoder, IntraDcValuesAndClamp)
{
    // INTRADC v gives coefficient 8 v (255 meaning 1,024) and a flat block of v, stored clamped to 235.
    struct Case {
        int intradc, sample;
    };
    const Case cases[] = {{255, 128}, {8, 8}, {1, 1}, {235, 235}, {240, 235}, {254, 235}, {128, 128}};
    for (const Case& c : cases) {
        Decoder d;
        BitWriter w;
        w.picture(0, 5);
        w.intra_dc_mb(c.intradc);
        ASSERT_EQ(1, d.decode(w.bytes()));
        EXPECT_TRUE(d.mb_is(0, 0, c.sample, c.sample)) << "INTRADC " << c.intradc << " gives " << int(d.y(0, 0));
        // The rest of the picture was not coded: it keeps the black of creation.
        EXPECT_TRUE(d.mb_is(1, 0, 16, 128));
    }
}

// The first AC coefficient of block 0 of an INTRA macroblock, coded as given, must reconstruct to `coef`.
TEST(H263Decoder, CoefficientReconstruction)
{
    struct Case {
        int quant;
        const char* tcoef;
        int coef;
    };
    const Case cases[] = {
        {4, "0111 0", 11},                         // LAST 1, RUN 0, level 1: 4 x 3 - 1
        {5, "0111 0", 15},                         // 5 x 3
        {5, "000011001 1", -25},                   // LAST 1, level 2, negative: -(5 x 5)
        {5, "0000011 1 000000 11111110", -25},     // ESCAPE, L = 0xFE: level -2
        {6, "0000011 1 000000 00000011", 41},      // ESCAPE, level 3: 6 x 7 - 1
        {31, "0000011 1 000000 10000001", -7905},  // ESCAPE, L = 0x81: level -127 (31 x 255), no clipping
        {1, "0111 1", -3},
    };
    for (const Case& c : cases) {
        Decoder d;
        BitWriter w;
        w.picture(0, c.quant);
        w.put("1 00010");  // INTRA, CBPC 00; CBPY (INTRA 1000): block 0 coded
        w.put(8, 128);     // DC of block 0: 1,024
        w.put(c.tcoef);    // index 1 = first zig-zag position after DC: row 0, column 1
        for (int k = 1; k < 6; ++k)
            w.put(8, 128);
        ASSERT_EQ(1, d.decode(w.bytes()));
        int16_t expect[128] = {};
        expect[0] = 1024;
        expect[1] = static_cast<int16_t>(c.coef);
        idct_8x8(expect, 1);
        for (int r = 0; r < 8; ++r)
            for (int col = 0; col < 8; ++col) {
                const int v = expect[r * 8 + col];
                ASSERT_EQ(v < 0 ? 0 : v > 235 ? 235 : v, d.y(r, col)) << c.tcoef << " at " << r << "," << col;
            }
        EXPECT_TRUE(d.mb_is(1, 0, 16, 128));
    }
}

TEST(H263Decoder, NotCodedMacroblockCopiesTheReference)
{
    Decoder d;
    d.fill_next_reference(
        [](int p, int r, int c) { return static_cast<uint8_t>(20 + (p * 50 + r * 3 + c * 7) % 200); });
    const std::vector<uint8_t> ref(d.obj.current, d.obj.current + 115200);
    BitWriter w;
    w.picture(1, 5);
    for (int i = 0; i < 300; ++i)
        w.put("1");  // COD 1 everywhere
    ASSERT_EQ(1, d.decode(w.bytes()));
    EXPECT_EQ(0, std::memcmp(ref.data(), d.obj.current, 115200));
}

// Prediction of one macroblock with vector (vx, vy) from a reference given by f, as H.263 defines it.
int half_sample(const std::function<uint8_t(int, int)>& f, int r2, int c2)
{
    const int r = r2 >> 1, c = c2 >> 1, hr = r2 & 1, hc = c2 & 1;
    const int a = f(r, c), b = f(r, c + hc), cc = f(r + hr, c), dd = f(r + hr, c + hc);
    if (hr && hc)
        return (a + b + cc + dd + 2) >> 2;
    if (hr)
        return (a + cc + 1) >> 1;
    if (hc)
        return (a + b + 1) >> 1;
    return a;
}

TEST(H263Decoder, MotionCompensationAndChromaVectorRounding)
{
    // Luma vector -> chroma vector: quarter positions go to the half position.
    struct Case {
        int vx, vy, cvx, cvy;
    };
    const Case cases[] = {{3, -3, 1, -1}, {4, 4, 2, 2}, {-5, 6, -3, 3}, {1, 1, 1, 1},
                          {-2, 2, -1, 1}, {0, 0, 0, 0}, {7, -7, 3, -3}, {-1, -4, -1, -2}};
    auto pattern = [](int p, int r, int c) {
        return static_cast<uint8_t>(16 + ((r * 37 + c * 11 + p * 71 + ((r * c) % 13) * 5) % 200));
    };
    for (const Case& cs : cases) {
        Decoder d;
        d.fill_next_reference(pattern);
        BitWriter w;
        w.picture(1, 5);
        w.gob(5, 5);      // row 5: the predictor is the left vector
        w.put("1 1 1");   // macroblocks 0..2 not coded: left vector 0 for macroblock 3
        w.put("0 1 11");  // COD 0, INTER CBPC 00, CBPY (INTER 0000)
        w.mvd(cs.vx);
        w.mvd(cs.vy);
        ASSERT_EQ(1, d.decode(w.bytes()));
        const int idx = d.tidx(3, 5);
        ASSERT_EQ(cs.vx, d.obj.mv_x[idx]);
        ASSERT_EQ(cs.vy, d.obj.mv_y[idx]);
        const int x = 48, y = 80;
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c)
                ASSERT_EQ(half_sample([&](int rr, int cc) { return pattern(0, rr, cc); }, 2 * (y + r) + cs.vy,
                                      2 * (x + c) + cs.vx),
                          d.y(y + r, x + c))
                    << "vector " << cs.vx << "," << cs.vy;
        for (int p = 1; p < 3; ++p)
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 8; ++c) {
                    const int got = p == 1 ? d.cb(y / 2 + r, x / 2 + c) : d.cr(y / 2 + r, x / 2 + c);
                    ASSERT_EQ(half_sample([&](int rr, int cc) { return pattern(p, rr, cc); }, 2 * (y / 2 + r) + cs.cvy,
                                          2 * (x / 2 + c) + cs.cvx),
                              got)
                        << "chroma vector of " << cs.vx << "," << cs.vy;
                }
    }
}

TEST(H263Decoder, HalfSampleAtThePictureEdgeRepeatsTheEdge)
{
    // Bottom-right macroblock, vector (1, 1): the half-sample neighbours lie one past the last row and column.
    auto pattern = [](int p, int r, int c) { return static_cast<uint8_t>(16 + (r * 5 + c * 3 + p * 40) % 200); };
    for (int scale : {1, 2}) {
        Decoder d(scale);
        d.fill_next_reference(pattern);
        const int mbw = 20 * scale, w = 320 * scale;
        BitWriter wr;
        wr.picture(1, 5);
        wr.gob(14, 5);
        for (int i = 0; i < mbw - 1; ++i)
            wr.put("1");
        wr.put("0 1 11");
        wr.mvd(1);
        wr.mvd(1);
        ASSERT_EQ(1, d.decode(wr.bytes()));
        auto edge = [&](int p, int r, int c) {
            const int h = p ? 120 : 240, ww = p ? w / 2 : w;
            return pattern(p, std::min(r, h - 1), std::min(c, ww - 1));
        };
        const int x = w - 16, y = 224;
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c)
                ASSERT_EQ(
                    half_sample([&](int rr, int cc) { return edge(0, rr, cc); }, 2 * (y + r) + 1, 2 * (x + c) + 1),
                    d.y(y + r, x + c));
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                ASSERT_EQ(half_sample([&](int rr, int cc) { return edge(2, rr, cc); }, 2 * (y / 2 + r) + 1,
                                      2 * (x / 2 + c) + 1),
                          d.cr(y / 2 + r, x / 2 + c));
    }
}

TEST(H263Decoder, VectorPredictors)
{
    // Row 0 without a GOB header: the above candidates are outside (999), so the predictor is the left vector.
    // Row 1 without a GOB header: the median of left, above and above-right. Row 2 with a GOB header: left.
    Decoder d;
    BitWriter w;
    w.picture(1, 5);
    const int row0[] = {2, 2, -1};  // differences in x; y differences 0
    for (int v : row0) {
        w.put("0 1 11");
        w.mvd(v);
        w.mvd(0);
    }
    for (int i = 3; i < 20; ++i)
        w.put("1");
    // Row 1, macroblock 0: left 0 (outside), above 2, above-right 4: median 2; difference 1 gives 3.
    w.put("0 1 11");
    w.mvd(1);
    w.mvd(0);
    // Macroblock 1: left 3, above 4, above-right 3: median 3; difference 0 gives 3.
    w.put("0 1 11");
    w.mvd(0);
    w.mvd(0);
    for (int i = 2; i < 20; ++i)
        w.put("1");
    w.gob(2, 5);
    w.put("1");  // macroblock 0 not coded: vector 0
    w.put("0 1 11");
    w.mvd(5);
    w.mvd(-2);  // left 0 only: (5, -2)
    ASSERT_EQ(1, d.decode(w.bytes()));
    struct Expect {
        int col, row, vx, vy;
    };
    const Expect ex[] = {{0, 0, 2, 0}, {1, 0, 4, 0}, {2, 0, 3, 0}, {3, 0, 0, 0},
                         {0, 1, 3, 0}, {1, 1, 3, 0}, {0, 2, 0, 0}, {1, 2, 5, -2}};
    for (const Expect& e : ex) {
        EXPECT_EQ(e.vx, d.obj.mv_x[d.tidx(e.col, e.row)]) << e.col << "," << e.row;
        EXPECT_EQ(e.vy, d.obj.mv_y[d.tidx(e.col, e.row)]) << e.col << "," << e.row;
    }
}

TEST(H263Decoder, VectorWrapsIntoRange)
{
    // Predictor 31 (left) plus difference 7 is 38, brought to -26 by subtracting 64.
    Decoder d;
    BitWriter w;
    w.picture(1, 5);
    w.gob(3, 5);
    for (int i = 0; i < 10; ++i)
        w.put("1");
    // Build a left vector of 31 in four steps of 7 and one of 3 (each macroblock predicts from the left).
    const int steps[] = {7, 7, 7, 7, 3, 7};
    for (int s : steps) {
        w.put("0 1 11");
        w.mvd(s);
        w.mvd(0);
    }
    ASSERT_EQ(1, d.decode(w.bytes()));
    EXPECT_EQ(31, d.obj.mv_x[d.tidx(14, 3)]);
    EXPECT_EQ(-26, d.obj.mv_x[d.tidx(15, 3)]);
}

// Errors: decoding resumes at the next GOB. An error in a macroblock header also loses the macroblock before it
// in its GOB (it is written one round later); an error in its coefficients does not.
TEST(H263Decoder, ErrorsResumeAtTheNextGob)
{
    struct Case {
        const char* name;
        int column;
        bool previous_written;
        std::function<void(BitWriter&)> bad_mb;
    };
    const Case cases[] = {
        {"vector one sample left of the picture", 0, false,
         [](BitWriter& w) {
             w.put("0 1 11");
             w.mvd(-2);
             w.mvd(0);
         }},
        {"vector right of the picture", 19, false,
         [](BitWriter& w) {
             w.put("0 1 11");
             w.mvd(2);
             w.mvd(0);
         }},
        {"advanced prediction macroblock type", 1, false, [](BitWriter& w) { w.put("0 010 11"); }},
        {"no MCBPC code", 1, false, [](BitWriter& w) { w.put("0 000000000 1111"); }},
        {"no CBPY code", 1, false, [](BitWriter& w) { w.put("0 1 000000 11"); }},
        {"coefficient index beyond 63", 1, true,
         [](BitWriter& w) {
             w.put("0 0011 11");  // INTER, CBPC 01: Cr coded
             w.mvd(0);
             w.mvd(0);
             w.put("10 0");
             w.put("0000011 1 111111 00000001");  // run 0, then a run of 63 at index 1
         }},
    };
    for (const Case& c : cases) {
        Decoder d;
        d.fill_next_reference([](int, int, int) { return 50; });
        std::memset(d.obj.previous, 60, 115200);  // the picture before the previous one
        BitWriter w;
        w.picture(1, 5);
        w.gob(2, 5);
        for (int col = 0; col + 1 < c.column; ++col)
            w.put("1");
        if (c.column > 0) {
            w.put("0 1 11");
            w.mvd(0);
            w.mvd(0);
        }  // a copy just before the bad macroblock
        c.bad_mb(w);
        w.put("1 1 1 1");
        w.gob(3, 5);
        w.put("0 00011 0011");  // INTRA macroblock in an INTER picture, no coded AC
        for (int k = 0; k < 6; ++k)
            w.put(8, 200);
        w.put("1");
        ASSERT_EQ(1, d.decode(w.bytes())) << c.name;
        for (int col = 0; col < 20; ++col) {
            const bool written = col + 1 < c.column || (col + 1 == c.column && c.previous_written);
            EXPECT_TRUE(d.mb_is(col, 2, written ? 50 : 60, written ? 50 : 60)) << c.name << ": macroblock " << col;
        }
        EXPECT_TRUE(d.mb_is(0, 3, 200, 200)) << c.name;
        EXPECT_TRUE(d.mb_is(1, 3, 50, 50)) << c.name;
        EXPECT_TRUE(d.mb_is(5, 5, 60, 60)) << c.name;  // never reached: keeps the older picture
        EXPECT_EQ(0, d.obj.error);
    }
}

// INTER+Q and INTRA+Q carry DQUANT (-1, -2, +1, +2; the quantiser stays in 1 .. 31) and decode as INTER and
// INTRA.
TEST(H263Decoder, DquantMacroblocks)
{
    struct Case {
        int quant;
        const char* dquant;
        int after;
    };
    const Case cases[] = {{10, "00", 9},  {10, "01", 8},  {10, "10", 11}, {10, "11", 12},
                          {31, "11", 31}, {30, "11", 31}, {1, "01", 1},   {2, "01", 1}};
    for (const Case& c : cases) {
        // INTRA+Q in an INTRA picture: the next macroblock's coefficient uses the new quantiser.
        {
            Decoder d;
            BitWriter w;
            w.picture(0, c.quant);
            w.put("0001 00010");  // INTRA+Q, CBPC 00, CBPY: block 0 coded
            w.put(c.dquant);
            w.put(8, 128);
            w.put("0111 0");  // level 1
            for (int k = 1; k < 6; ++k)
                w.put(8, 128);
            w.intra_dc_mb(90);
            ASSERT_EQ(1, d.decode(w.bytes()));
            EXPECT_EQ(c.after, d.obj.quant);
            int16_t expect[128] = {};
            expect[0] = 1024;
            expect[1] = static_cast<int16_t>(c.after * 3 - (c.after % 2 ? 0 : 1));
            idct_8x8(expect, 1);
            for (int i = 0; i < 8; ++i)
                ASSERT_EQ(expect[i], d.y(0, i)) << "quant " << c.quant << " " << c.dquant;
            EXPECT_TRUE(d.mb_is(1, 0, 90, 90));
            EXPECT_EQ(H263DEC_MB_INTRA, d.obj.mb_mode[d.tidx(0, 0)]);
        }
        // INTER+Q and INTRA+Q in an INTER picture.
        {
            Decoder d;
            d.fill_next_reference([](int, int, int) { return 100; });
            BitWriter w;
            w.picture(1, c.quant);
            w.put("0 011 11");  // INTER+Q, CBPC 00, CBPY: nothing coded
            w.put(c.dquant);
            w.mvd(4);
            w.mvd(0);
            w.put("0 000100 0011");  // INTRA+Q, CBPC 00, CBPY (INTRA 0000)
            w.put(c.dquant);
            for (int k = 0; k < 6; ++k)
                w.put(8, 77);
            ASSERT_EQ(1, d.decode(w.bytes()));
            EXPECT_EQ(H263DEC_MB_INTER, d.obj.mb_mode[d.tidx(0, 0)]);
            EXPECT_EQ(4, d.obj.mv_x[d.tidx(0, 0)]);
            EXPECT_TRUE(d.mb_is(0, 0, 100, 100));
            EXPECT_TRUE(d.mb_is(1, 0, 77, 77));
            const int step = c.dquant[0] == '0' ? (c.dquant[1] == '0' ? -1 : -2) : (c.dquant[1] == '0' ? 1 : 2);
            EXPECT_EQ(std::min(31, std::max(1, c.after + step)), d.obj.quant) << "two DQUANTs from " << c.quant;
        }
    }
}

// PQUANT or GQUANT 0 is no quantiser: a stream error like any other, so the GOB it starts is skipped (it keeps
// the older picture) and decoding resumes at the next GOB with that GOB's quantiser. The quantiser kept for
// the next picture is never 0.
TEST(H263Decoder, QuantiserZeroIsAStreamError)
{
    // An INTRA macroblock whose block 0 has one coefficient (level 1 at index 1): its first row shows the quantiser.
    auto coded_mb = [](BitWriter& w) {
        w.put("1 00010");
        w.put(8, 128);
        w.put("0111 0");
        for (int k = 1; k < 6; ++k)
            w.put(8, 128);
    };
    auto first_row = [](int quant) {
        std::vector<int16_t> b(128, 0);
        b[0] = 1024;
        b[1] = static_cast<int16_t>(quant * 3 - (quant % 2 ? 0 : 1));
        idct_8x8(b.data(), 1);
        return std::vector<int16_t>(b.begin(), b.begin() + 8);
    };
    struct Case {
        const char* name;
        int pquant;
        int gquant[2];
        int row_quant[3];
        int after;
    };
    const Case cases[] = {
        {"valid quantisers", 5, {6, 7}, {5, 6, 7}, 7},
        {"PQUANT 0", 0, {6, 7}, {0, 6, 7}, 7},
        {"GQUANT 0", 5, {0, 7}, {5, 0, 7}, 7},
        {"the last GQUANT 0", 5, {6, 0}, {5, 6, 0}, 6},
        {"no quantiser at all", 0, {0, 0}, {0, 0, 0}, 1},  // the decoder's initial one stays
    };
    for (const Case& c : cases) {
        Decoder d;
        std::memset(d.obj.previous, 60, 115200);  // what a skipped GOB keeps
        BitWriter w;
        w.picture(0, c.pquant);
        for (int row = 0; row < 3; ++row) {
            if (row)
                w.gob(row, c.gquant[row - 1]);
            for (int col = 0; col < 20; ++col)
                coded_mb(w);
        }
        ASSERT_EQ(1, d.decode(w.bytes())) << c.name;
        for (int row = 0; row < 3; ++row) {
            if (!c.row_quant[row]) {
                EXPECT_TRUE(d.mb_is(7, row, 60, 60)) << c.name << ": row " << row << " is skipped";
                continue;
            }
            const std::vector<int16_t> expect = first_row(c.row_quant[row]);
            for (int i = 0; i < 8; ++i)
                ASSERT_EQ(expect[i], d.y(16 * row, 16 * 7 + i)) << c.name << ": row " << row;
        }
        EXPECT_EQ(c.after, d.obj.quant) << c.name;
    }
}

TEST(H263Decoder, StuffingAndHeaderExtension)
{
    Decoder d;
    BitWriter w;
    // PEI 1 with a spare byte before the data; MCBPC stuffing before the first macroblock of each picture type.
    w.put(22, 0x20);
    w.put(8, 1);
    w.put("10 000 011 0 0000");
    w.put(5, 5);
    w.put("0 1");
    w.put(8, 0xA5);
    w.put("1 10101010 0");
    w.put("000000001 000000001");
    w.intra_dc_mb(70);
    ASSERT_EQ(1, d.decode(w.bytes()));
    EXPECT_TRUE(d.mb_is(0, 0, 70, 70));
    BitWriter p;
    p.picture(1, 5);
    p.put("0 000000001 1");             // COD 0, stuffing, then COD 1 (not coded)
    p.put("0 000000001 0 00011 0011");  // stuffing, then an INTRA macroblock
    for (int k = 0; k < 6; ++k)
        p.put(8, 33);
    ASSERT_EQ(1, d.decode(p.bytes()));
    EXPECT_TRUE(d.mb_is(1, 0, 33, 33));
}

TEST(H263Decoder, GobStartCodesOutsideTheRules)
{
    Decoder d;
    BitWriter w;
    w.picture(0, 5);
    w.intra_dc_mb(100);
    ASSERT_EQ(1, d.decode(w.bytes()));
    // Data that begins with a GOB start code: decoding starts at macroblock 0 with the bits right after GN
    // (no GFID, no GQUANT), with the previous picture type and quantiser.
    BitWriter g;
    g.put(17, 1);
    g.put(5, 7);
    g.intra_dc_mb(99);
    ASSERT_EQ(1, d.decode(g.bytes()));
    EXPECT_TRUE(d.mb_is(0, 0, 99, 99));
    EXPECT_EQ(0, d.obj.picture_type);
    EXPECT_EQ(5, d.obj.quant);
    // A GOB number above 15 ends the picture; what follows it is not decoded.
    BitWriter e;
    e.picture(0, 5);
    e.intra_dc_mb(40);
    e.gob(20, 9);
    e.intra_dc_mb(41);
    ASSERT_EQ(1, d.decode(e.bytes()));
    EXPECT_TRUE(d.mb_is(0, 0, 40, 40));
    EXPECT_TRUE(d.mb_is(1, 0, 16, 128));  // as the picture before the previous one left it
    EXPECT_EQ(5, d.obj.quant);
}

// The caller's frame may fill its buffer exactly and is never written.
TEST(H263Decoder, FrameFillsItsBufferExactly)
{
    BitWriter w;
    w.picture(0, 5);
    for (int i = 0; i < 300; ++i)
        w.intra_dc_mb(30 + i % 100);
    const auto pic = w.bytes();
    Decoder alone;
    ASSERT_EQ(1, alone.decode(pic));
    std::vector<uint8_t> expect(alone.obj.current, alone.obj.current + 115200);

    const size_t size = 65536;
    std::mt19937 rng(3);
    struct Case {
        const char* name;
        std::function<void(uint8_t*)> fill;
        int result;
        bool same_picture = false;
    };
    const Case cases[] = {
        {"picture at the very end",
         [&](uint8_t* b) {
             std::memset(b, 0xFF, size - pic.size());
             std::memcpy(b + size - pic.size(), pic.data(), pic.size());
         },
         1, true},
        {"no start code at all", [](uint8_t* b) { std::memset(b, 0xFF, size); }, 0},
        {"zeros to the end", [](uint8_t* b) { std::memset(b, 0, size); }, 0},
        {"picture start then noise",
         [&](uint8_t* b) {
             for (size_t i = 0; i < size; ++i)
                 b[i] = static_cast<uint8_t>(rng());
             std::memcpy(b, pic.data(), 8);
         },
         1},
    };
    for (const Case& c : cases) {
        uint8_t* buf = static_cast<uint8_t*>(std::malloc(size));  // exactly the frame: no slack
        c.fill(buf);
        std::vector<uint8_t> before(buf, buf + size);
        Decoder d;
        EXPECT_EQ(c.result, h263dec_decode_frame(&d.obj, buf, static_cast<uint32_t>(size))) << c.name;
        EXPECT_EQ(0, std::memcmp(before.data(), buf, size)) << c.name << ": the frame was written";
        if (c.same_picture) {
            EXPECT_EQ(0, std::memcmp(expect.data(), d.obj.current, 115200));
        }
        std::free(buf);
    }
}

}  // namespace
