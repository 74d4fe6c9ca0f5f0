#pragma once
// 32-bit FNV-1 hashing of names and the byte case maps that name hashing folds through.
//
// One step: hash = (hash * 16777619) XOR character, modulo 2^32. Names are usually
// identified by FNV1HashString8NoCase, the lower-case folded hash from the offset basis.

#include <array>
#include <cstddef>
#include <cstdint>

#include "Core/AxlKernel/text/CString.h"

namespace Zo::StdC {

inline constexpr uint32_t kFNV1OffsetBasis = 0x811C9DC5u;
inline constexpr uint32_t kFNV1Prime = 0x01000193u; // 16777619

// Case modes of the string hashes.
enum : int
{
    kFNV1CaseAsIs = 0,  // characters as they are, unsigned
    kFNV1CaseLower = 1, // through the lower-case map
    kFNV1CaseUpper = 2, // through the upper-case map
};

// Case folding goes through the one fixed pair of case tables of the string functions:
// only the ASCII letters change, every other byte maps to itself.
inline constexpr const std::array<uint8_t, 256>& kLowerCaseMap = kLowerCaseTable;
inline constexpr const std::array<uint8_t, 256>& kUpperCaseMap = kUpperCaseTable;

// The hash of length bytes, each taken unsigned. Null data hashes as empty.
uint32_t FNV1Hash(const void* data, size_t length, uint32_t initial = kFNV1OffsetBasis);

// The hash of the characters of a zero-terminated string. In the lower and upper modes the
// mapped byte is sign-extended before the exclusive-or (bytes 0x80 to 0xFF contribute
// 0xFFFFFF80 to 0xFFFFFFFF). Any other mode, or a null string, returns initial unchanged.
uint32_t FNV1HashString8(const char* text, uint32_t initial = kFNV1OffsetBasis, int caseMode = kFNV1CaseAsIs);

// The same over 16-bit characters, all taken unsigned; in the lower and upper modes only
// characters below 256 pass through the case map.
uint32_t FNV1HashString16(const char16_t* text, uint32_t initial = kFNV1OffsetBasis,
                          int caseMode = kFNV1CaseAsIs);

// The usual id of a name: the lower-case folded hash from the offset basis.
uint32_t FNV1HashString8NoCase(const char* text);

} // namespace Zo::StdC
