/*
 * Computes 32-bit FNV-1 hashes over raw bytes or zero-terminated strings, with optional case
 * folding. Each loop feeds one value at a time to Step, so passing an earlier result as initial
 * continues that hash over the next piece.
 */
#include "Core/AxlKernel/memory/FNV1Hash.h"

namespace Zo::StdC {

namespace {

inline uint32_t Step(uint32_t hash, uint32_t character)
{
    // The multiplication comes first, and swapping the two would change the hashes. From the
    // offset basis, 'a' gives 0x050C5D1F ^ 0x61 = 0x050C5D7E.
    return (hash * kFNV1Prime) ^ character; // unsigned arithmetic wraps modulo 2^32
}

// A mapped byte as the folded modes feed it: sign-extended from 8 to 32 bits.
inline uint32_t SignExtend(uint8_t byte)
{
    // 0xE9 becomes 0xFFFFFFE9, while 0x61 stays 0x61, so ASCII text is unaffected.
    return uint32_t(int32_t(int8_t(byte)));
}

} // namespace

uint32_t FNV1Hash(const void* data, size_t length, uint32_t initial)
{
    if (!data)
        return initial;
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint32_t hash = initial;
    for (size_t i = 0; i < length; ++i)
        hash = Step(hash, bytes[i]);
    return hash;
}

uint32_t FNV1HashString8(const char* text, uint32_t initial, int caseMode)
{
    if (!text)
        return initial;
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    uint32_t hash = initial;
    switch (caseMode)
    {
    case kFNV1CaseAsIs:
        for (; *p; ++p)
            hash = Step(hash, *p);
        break;
    case kFNV1CaseLower:
        for (; *p; ++p)
            hash = Step(hash, SignExtend(kLowerCaseMap[*p]));
        break;
    case kFNV1CaseUpper:
        for (; *p; ++p)
            hash = Step(hash, SignExtend(kUpperCaseMap[*p]));
        break;
    default:
        break;
    }
    return hash;
}

uint32_t FNV1HashString16(const char16_t* text, uint32_t initial, int caseMode)
{
    if (!text)
        return initial;
    const std::array<uint8_t, 256>* map = nullptr;
    switch (caseMode)
    {
    case kFNV1CaseAsIs: break;
    case kFNV1CaseLower: map = &kLowerCaseMap; break;
    case kFNV1CaseUpper: map = &kUpperCaseMap; break;
    default: return initial;
    }
    uint32_t hash = initial;
    for (; *text; ++text)
    {
        uint32_t c = uint32_t(*text);
        // The map has 256 entries, so larger characters must bypass it. The mapped byte is not
        // sign-extended here: 0xE9 enters as 0xE9, unlike in the folded 8-bit hash.
        if (map && c < 256)
            c = (*map)[c];
        hash = Step(hash, c);
    }
    return hash;
}

uint32_t FNV1HashString8NoCase(const char* text)
{
    return FNV1HashString8(text, kFNV1OffsetBasis, kFNV1CaseLower);
}

} // namespace Zo::StdC
