// Check digits of account and identification numbers: 48 numbering schemes
// (0 to 47), each a row of CHECKSUM built from a handful of methods (how the
// number is cleaned and padded, the length it must have, the reading
// direction, each character's value, each position's weight, how a product
// is folded and how the sum becomes the check text). The component keeps no
// state.
#pragma once

#include <cstdint>

constexpr int kChecksumSchemes = 48;
// Numbers are worked on in buffers of this many bytes; a number that does
// not fit with its terminating zero is refused.
constexpr int kChecksumBufferSize = 1024;

// One scheme: flags (bit 0: remove non-digits), pad method, length (0 any,
// -1 odd, -2 even, n exactly n), direction (bit 0: from the last character),
// character, weight, fold and check methods.
extern const int32_t CHECKSUM[kChecksumSchemes][8];

// Computes the check text of the zero-terminated number under scheme into
// check (room for at least 3 bytes; the caller passes it empty). 1 when the
// number fits the scheme (check may then still be empty), 0 when it does not
// or is too long for the working buffer (check empty), and 0 with check left
// alone for a scheme outside 0 to 47.
int32_t CalcChecksum(int32_t scheme, const char* number, char* check);
