#pragma once
// Base64 with the standard alphabet and "=" padding. The encoder breaks lines with "\n"
// after every 76 characters; the decoder skips blanks and line breaks, stops at the first
// "=", and reports (but skips) any other character outside the alphabet.

#include <cstdint>
#include <string>
#include <vector>

// Characters Base64Encode writes for length bytes, line feeds included.
uint32_t Base64EncodedSize(uint32_t length);

// Encodes length bytes into output. outLength holds the capacity of output on entry and the
// number of characters written on return; false (writing nothing) when the capacity is below
// Base64EncodedSize(length) or output is null.
bool Base64Encode(const void* input, uint32_t length, char* output, uint32_t* outLength);

// Decodes length characters into output; capacity holds the room of output on entry, which
// must be at least (length + 3) / 4 * 3 (else nothing is decoded and false returned), and the
// number of bytes written on return. False also when a character outside the alphabet was
// met; it is skipped and the rest still decoded.
bool Base64Decode(const char* input, uint32_t length, void* output, uint32_t* capacity);

// Encodes length bytes (0: bytes is a zero-terminated text) into out.
bool Base64EncodeToString(const void* bytes, uint32_t length, std::string& out);
bool Base64EncodeToString(const std::vector<uint8_t>& bytes, std::string& out);
