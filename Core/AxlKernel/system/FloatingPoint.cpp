#include "Core/AxlKernel/system/FloatingPoint.h"

#include "Core/AxlKernel/text/NumberText.h"

#if defined(__x86_64__) || defined(__i386__)
#include <fpu_control.h>
#include <xmmintrin.h>
#define QM_X87 1
#endif

namespace Zo::StdC {

namespace {

constexpr uint16_t kPrecisionBits = 0x300;
constexpr uint16_t kRoundingBits = 0xC00;
constexpr uint16_t kExceptionBits = 0x3F;

#if QM_X87
uint16_t ReadWord()
{
    fpu_control_t word = 0;
    _FPU_GETCW(word);
    return uint16_t(word);
}

void WriteWord(uint16_t word)
{
    fpu_control_t value = word;
    _FPU_SETCW(value);
    // MXCSR: the exception masks at bits 7-12 and the rounding mode at 13-14, in the x87 order.
    uint32_t csr = _mm_getcsr();
    csr &= ~((uint32_t(kExceptionBits) << 7) | (3u << 13));
    csr |= uint32_t(word & kExceptionBits) << 7;
    csr |= uint32_t((word & kRoundingBits) >> 10) << 13;
    _mm_setcsr(csr);
}
#else
uint16_t gWord = 0x037F; // the x87 power-on word

uint16_t ReadWord() { return gWord; }
void WriteWord(uint16_t word) { gWord = word; }
#endif

} // namespace

void SetFpuPrecision(int32_t kind)
{
    uint16_t word = uint16_t(ReadWord() & ~kPrecisionBits);
    if (kind == 1)
        word |= 0x200;
    else if (kind == 2)
        word |= 0x300;
    WriteWord(word);
}

void SetFpuRounding(int32_t kind)
{
    uint16_t word = ReadWord();
    if (kind == 3) {
        word |= kRoundingBits;
    } else {
        word = uint16_t(word & ~kRoundingBits);
        if (kind == 1)
            word |= 0x400;
        else if (kind == 2)
            word |= 0x800;
    }
    WriteWord(word);
}

void SetFpuExceptions(int32_t enabled)
{
    const uint16_t masks = uint16_t(~uint32_t(enabled) & kExceptionBits);
    WriteWord(uint16_t((ReadWord() & ~kExceptionBits) | masks));
}

uint16_t GetFpuExceptions() { return uint16_t(~ReadWord() & kExceptionBits); }

uint16_t GetFpuControlWord() { return ReadWord(); }

char* FormatDoubleForward(double value, char* buffer, int32_t length, int32_t decimals, bool allowExponent)
{
    return Ftoa(value, buffer, length, decimals, allowExponent);
}

} // namespace Zo::StdC
