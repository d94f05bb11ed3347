#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Feeds arbitrary bytes to the packet splitter and the scale parser, with a configuration taken
// from the first bytes (positions, sizes, protocol, start and stop texts, chunk sizes), and
// checks what must hold whatever a device sends: the weight stays a finite number, a packet
// that is not accepted never changes the weight, and the buffers stay within their bounds.
// Returns "" when everything held, else what broke. Shared by the libFuzzer target and the
// randomized test of the normal run.
struct ParserFuzzStats {
    long packets = 0;  // packets handed to the parser
    long accepted = 0; // packets the parser accepted
};
std::string exerciseDeviceParsers(const uint8_t *data, size_t size, ParserFuzzStats *stats = nullptr);
