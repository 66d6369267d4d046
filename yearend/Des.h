// The Data Encryption Standard block cipher (FIPS 46): a 64-bit block under a
// 56-bit key, table-driven, with the standard's published permutations,
// selection functions and key schedule, giving the standard's results on
// every processor.
//
// Bits are in the standard's order: the first byte holds bits 1 to 8, bit 1
// its most significant bit. The lowest bit of each key byte is the parity bit
// and does not enter the key schedule. The routines know nothing of modes or
// padding; their caller enciphers whole 8-byte blocks, each on its own.
#pragma once

#include <cstdint>

// The key schedule: the 16 round keys, 8 bytes each, in round order.
inline constexpr int kDesScheduleBytes = 128;

// Fills the schedule (kDesScheduleBytes at least) from the 8-byte key;
// builds the lookup tables first when they are not yet built.
void fsetkey(const uint8_t* key, uint8_t* schedule);
// Replaces the 8-byte block by its encipherment (decipher 0) or its
// decipherment (any other value) under the schedule made by fsetkey.
void fencrypt(uint8_t* block, int decipher, const uint8_t* schedule);
// Prepares the lookup tables (called by fsetkey).
void buildtables();
