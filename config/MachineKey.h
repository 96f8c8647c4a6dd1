// The cipher key of the configuration file, taken from the machine's "ProductId" so that a copied file is not
// accepted on another machine.
#pragma once
#include <cstdint>

// Fills key (32 bytes, zero-padded) and *length (1..32). A value longer than 32 bytes is cut to its first 32;
// an empty or unreadable value gives 32 zero bytes with length 32. Nothing is changed before the value has been
// read whole.
void ReadMachineKey(uint8_t key[32], uint32_t* length);

// The same rule on value bytes already read (data == nullptr or size 0: no value).
void FormMachineKey(const uint8_t* data, uint32_t size, uint8_t key[32], uint32_t* length);
