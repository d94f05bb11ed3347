// A bounded randomized run of the parser fuzz harness (fixed seed), so every test run covers
// what the libFuzzer target explores at length.
#include "ParserFuzz.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Configuration bytes of the harness (see ParserFuzz.cpp) for a few real scale formats, and a
// frame of that format with random digits, so the accepting paths are reached often.
struct Preset {
    uint8_t config[14];
    std::string (*frame)(std::mt19937 &);
};

std::string digits(std::mt19937 &rng, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += static_cast<char>('0' + rng() % 3); // few distinct values: repeated readings happen
    return s;
}

const Preset kPresets[] = {
    // continuous output: STX, status, 6 weight digits at 5, tare, CR; splitter STX..CR
    {{0, 5, 6, 2, 3, '0', 1, 2, 0, 0, 2, 3, 2, 7},
     [](std::mt19937 &r) { return "\x02" + std::string(r() % 2 ? "40 " : "48 ") + digits(r, 6) + "000000\r"; }},
    // "S S     12.345 kg" lines; splitter stops at CR LF
    {{0, 4, 11, 3, 3, 'S', 1, 2, 0, 0, 2, 0, 1, 9},
     [](std::mt19937 &r) { return std::string(r() % 2 ? "S S" : "S D") + "     " + digits(r, 2) + "." + digits(r, 3) + " kg\r\n"; }},
    // repeated-readings stability
    {{0, 1, 6, 3, 0, 0, 0, 3, 0, 0, 2, 0, 1, 11},
     [](std::mt19937 &r) { return digits(r, 6) + "\r\n"; }},
    // bracketed protocol
    {{2, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 1, 13},
     [](std::mt19937 &r) { return std::string(r() % 3 ? "[" : "[U") + digits(r, 1) + "." + digits(r, 3) + "]\r\n"; }},
    // sequence numbers (position 1), weight after the blank
    {{4 | (5 << 3), 0, 6, 3, 0, 0, 1, 1, 0, 0, 2, 0, 1, 17},
     [](std::mt19937 &r) { return digits(r, 2) + " " + digits(r, 6) + "\r\n"; }},
    // socket framing: STX + 25 characters
    {{0, 4, 6, 3, 2, 'S', 1, 0, 1, 0, 2, 3, 0, 19},
     [](std::mt19937 &r) { return "\x02 S " + digits(r, 6) + " kg" + std::string(16, ' '); }},
};

} // namespace

TEST(ParserFuzz, RandomizedInputsKeepTheInvariants)
{
    std::mt19937 rng(20240611u);
    std::vector<uint8_t> input;
    ParserFuzzStats stats;
    for (int iteration = 0; iteration < 6000; ++iteration) {
        input.clear();
        const Preset &preset = kPresets[rng() % std::size(kPresets)];
        const bool structured = rng() % 4 != 0;
        for (int i = 0; i < 14; ++i)
            input.push_back(structured ? preset.config[i] : static_cast<uint8_t>(rng()));
        if (structured && rng() % 5 == 0)
            input[rng() % 14] = static_cast<uint8_t>(rng()); // one setting off
        const int parts = 1 + static_cast<int>(rng() % 16);
        for (int p = 0; p < parts; ++p) {
            if (rng() % 4 == 0) {
                const int noise = static_cast<int>(rng() % 80);
                for (int i = 0; i < noise; ++i)
                    input.push_back(static_cast<uint8_t>(rng()));
            } else {
                for (char c : preset.frame(rng))
                    input.push_back(static_cast<uint8_t>(c));
            }
        }
        const std::string failure = exerciseDeviceParsers(input.data(), input.size(), &stats);
        ASSERT_EQ(failure, "") << "iteration " << iteration;
    }
    // The run reached the parser's accepting paths, not only its rejections.
    EXPECT_GT(stats.packets, 20000);
    EXPECT_GT(stats.accepted, 5000);
}

TEST(ParserFuzz, LongNoiseStreamsStayBounded)
{
    std::mt19937 rng(7u);
    std::vector<uint8_t> input(14, 0);
    input[9] = 255; // the longest socket packet the configuration allows
    input.resize(200000);
    for (size_t i = 14; i < input.size(); ++i)
        input[i] = static_cast<uint8_t>(rng() % 2 ? 'x' : rng());
    EXPECT_EQ(exerciseDeviceParsers(input.data(), input.size()), "");
}
