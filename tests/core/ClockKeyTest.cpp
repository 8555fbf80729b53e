// The reader orders the usual "hh:mm:ss" by its bytes taken as one number,
// and tests it for a time of day all at once: both must agree with the plain
// reading of the text as hours, minutes and seconds.

#include <gtest/gtest.h>

#include <string>

#include "accounts/ClockText.h"

namespace marlox {
namespace {

const unsigned char* Bytes(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

std::string Two(int n) { return {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)}; }

TEST(ClockKeyTest, TimeOfDayKeyAgreesWithThePlainReading) {
    // Every field value from 00 to 99, so each bound is met from both sides.
    int times = 0;
    for (int h = 0; h < 100; ++h) {
        for (int m = 0; m < 100; m += (h % 7 == 0 ? 1 : 13)) {
            for (int s = 0; s < 100; s += (m % 11 == 0 ? 1 : 17)) {
                const std::string text = Two(h) + ":" + Two(m) + ":" + Two(s);
                const int seconds = ClockTextSeconds(text.data(), ':');
                const ClockKey key = TimeOfDayKeyAt(Bytes(text), ':');
                ASSERT_EQ(key != 0, seconds >= 0) << text;
                if (key == 0) continue;
                ++times;
                EXPECT_EQ(SecondsOfClockKey(key), seconds) << text;
                EXPECT_EQ(HourOfClockKey(key), h) << text;
                EXPECT_EQ(key, ClockKeyOfSeconds(seconds, ':')) << text;
            }
        }
    }
    EXPECT_GT(times, 1000);
}

TEST(ClockKeyTest, AnythingButDigitsAndTheSeparatorIsNoKey) {
    const std::string good = "09:15:02";
    ASSERT_NE(TimeOfDayKeyAt(Bytes(good), ':'), 0u);
    EXPECT_EQ(TimeOfDayKeyAt(Bytes(good), '.'), 0u);
    // Each byte in turn replaced by bytes just outside what it may be.
    for (std::size_t i = 0; i < good.size(); ++i) {
        for (const int c : {0x00, 0x2F, 0x3A, 0x3B, 0x40, 0x7F, 0x80, 0xB0, 0xB9, 0xD0, 0xFF, 0x20, 0x2E}) {
            std::string text = good;
            text[i] = static_cast<char>(c);
            const bool plain = ClockTextSeconds(text.data(), ':') >= 0;
            EXPECT_EQ(TimeOfDayKeyAt(Bytes(text), ':') != 0, plain) << i << " " << c;
        }
    }
}

TEST(ClockKeyTest, KeysOrderAsTheTimesDo) {
    for (int a = 0; a < 86400; a += 3599) {
        for (int b = 0; b < 86400; b += 1201) {
            EXPECT_EQ(ClockKeyOfSeconds(a, ':') < ClockKeyOfSeconds(b, ':'), a < b) << a << " " << b;
        }
    }
}

}  // namespace
}  // namespace marlox
