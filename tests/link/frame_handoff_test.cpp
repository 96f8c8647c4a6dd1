// Playback frames kept for the view: handed over in order, one at a time, each as it came.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "link/FrameHandOff.h"

namespace {

PlaybackFrameHeader Header(uint8_t channel, uint32_t length)
{
    return PlaybackFrameHeader{channel, 0, uint16_t(channel * 10), length};
}

// What the view was handed: channel, whether data came, its bytes.
struct Seen {
    uint8_t channel;
    bool hasData;
    std::string bytes;
};

TEST(FrameHandOff, FramesArrivingDuringAHandOverWaitTheirTurnAsTheyCame)
{
    CFrameHandOff frames;
    std::vector<Seen> seen;
    uint8_t buffer[4] = {'a', 'b', 'c', 'd'};
    frames.Push(Header(1, 4), buffer);
    std::memset(buffer, 'x', sizeof buffer);  // the next receive reuses the buffer
    int nested = 0;
    const CFrameHandOff::Deliver deliver = [&](const PlaybackFrameHeader& h, const uint8_t* data) {
        const std::string bytes = data ? std::string(reinterpret_cast<const char*>(data), h.length) : std::string();
        if (h.channel == 1) {
            // The view's wait: two more frames arrive, and the connection tries to hand them over.
            const uint8_t more[2] = {'e', 'f'};
            frames.Push(Header(2, 2), more);
            frames.HandOver(deliver);
            frames.Push(Header(3, 0), nullptr);
            frames.HandOver(deliver);
            nested = int(seen.size());
            EXPECT_TRUE(frames.Running());
            EXPECT_EQ(frames.Waiting(), 2u);
        }
        // What the view holds is unchanged by what came while it waited.
        const std::string after = data ? std::string(reinterpret_cast<const char*>(data), h.length) : std::string();
        EXPECT_EQ(after, bytes);
        seen.push_back({h.channel, data != nullptr, bytes});
        return true;
    };
    frames.HandOver(deliver);
    EXPECT_EQ(nested, 0) << "nothing handed over inside the first frame's call";
    EXPECT_FALSE(frames.Running());
    EXPECT_EQ(frames.Waiting(), 0u);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].channel, 1);
    EXPECT_EQ(seen[0].bytes, "abcd") << "a copy, not the reused buffer";
    EXPECT_EQ(seen[1].channel, 2);
    EXPECT_EQ(seen[1].bytes, "ef");
    EXPECT_EQ(seen[2].channel, 3);
    EXPECT_FALSE(seen[2].hasData) << "a frame without a picture stays one";
}

TEST(FrameHandOff, AnEmptyFrameWithDataAndAStoppedHandOver)
{
    CFrameHandOff frames;
    const uint8_t none = 0;
    frames.Push(Header(1, 0), &none);
    frames.Push(Header(2, 0), nullptr);
    std::vector<Seen> seen;
    // The connection ends during the first frame's call: the hand-over stops and the rest is dropped.
    frames.HandOver([&](const PlaybackFrameHeader& h, const uint8_t* data) {
        seen.push_back({h.channel, data != nullptr, {}});
        frames.Clear();
        return false;
    });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].hasData) << "a frame of no bytes that came with data still has data";
    EXPECT_EQ(frames.Waiting(), 0u);
    EXPECT_FALSE(frames.Running());
    // A later frame is handed over afresh.
    frames.Push(Header(4, 0), nullptr);
    frames.HandOver([&](const PlaybackFrameHeader& h, const uint8_t*) {
        seen.push_back({h.channel, false, {}});
        return true;
    });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].channel, 4);
}

}  // namespace
