// The thread that feeds a MIDI output (the Windows one): every message in order and not before
// its time, the channels silenced at the end, and a stop that comes at once and silences too.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "song_schedule.h"

namespace {

using Clock = std::chrono::steady_clock;

// The silencing at the end: all notes off, all sound off, for each channel in turn.
std::vector<std::uint32_t> Silencing() {
    std::vector<std::uint32_t> messages;
    for (std::uint32_t channel = 0; channel < 16; ++channel) {
        messages.push_back(0x7BB0 | channel);
        messages.push_back(0x78B0 | channel);
    }
    return messages;
}

struct Sent {
    std::mutex mutex;
    std::vector<std::uint32_t> messages;
    std::vector<Clock::duration> after;  // each one's time from the player's start
};

TEST(SongPlayer, SendsEachMessageAtItsTimeThenSilencesTheChannels) {
    const SongSchedule schedule{{{0, 0x403C90}, {12, 0x003C80}, {12, 0x00C1}, {30, 0x504591}}, 36};
    Sent sent;
    const auto start = Clock::now();
    {
        SongPlayer player(schedule, [&](std::uint32_t message) {
            std::lock_guard lock(sent.mutex);
            sent.messages.push_back(message);
            sent.after.push_back(Clock::now() - start);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(600));  // past the song's 300 ms
    }
    std::vector<std::uint32_t> expected = {0x403C90, 0x003C80, 0x00C1, 0x504591};
    for (std::uint32_t message : Silencing()) expected.push_back(message);
    ASSERT_EQ(sent.messages, expected);
    const std::chrono::microseconds due[] = {std::chrono::microseconds(0), std::chrono::microseconds(100000),
                                             std::chrono::microseconds(100000), std::chrono::microseconds(250000)};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_GE(sent.after[i], due[i]) << "message " << i;
    // The song ended by itself: the silencing came before the player was stopped.
    EXPECT_LT(sent.after.back(), std::chrono::milliseconds(550));
}

TEST(SongPlayer, StoppingSendsNoLaterMessageAndSilences) {
    const SongSchedule schedule{{{0, 0x403C90}, {10 * 120, 0x003C80}}, 10 * 120};  // ten seconds
    std::mutex mutex;
    std::vector<std::uint32_t> sent;
    auto player = std::make_unique<SongPlayer>(schedule, [&](std::uint32_t message) {
        std::lock_guard lock(mutex);
        sent.push_back(message);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto start = Clock::now();
    player.reset();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
    std::vector<std::uint32_t> expected = {0x403C90};
    for (std::uint32_t message : Silencing()) expected.push_back(message);
    EXPECT_EQ(sent, expected);
}

}  // namespace
