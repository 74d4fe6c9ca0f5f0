#pragma once
// The per-block arithmetic of the decoder as a process-wide table of routines: inverse
// transforms, writing blocks out and motion-compensated prediction. The portable set defines
// the arithmetic; the SSE2 set gives the same samples whenever the dequantised coefficients
// and every intermediate sum fit signed 16 bits. Each set keeps a block's coefficients in an
// order of its own, given by its layout map (zigzag position -> storage index).

#include <atomic>
#include <cstdint>

namespace vp6 {

struct DequantRecord;

enum class eRoutineSet : uint8_t
{
    kPortable,
    kSse2,
};

struct VP6Routines
{
    // Points the record at the set's layout map and fills its inverse.
    void (*mBuildLayout)(DequantRecord& record);
    // Ends vector-unit use (nothing to do for these sets).
    void (*mClearState)();
    // 8 rows of 8 samples into the 16-bit prediction block.
    void (*mCopyBlock)(const uint8_t* source, int16_t* prediction, int32_t stride);
    // Bilinear interpolation, fractions in eighths (at least one non-zero); reads 9 rows or
    // columns where the fraction needs them.
    void (*mPredictSub)(const uint8_t* source, int16_t* prediction, int32_t stride, uint32_t fx, uint32_t fy);
    // destination = clamp (reference + residual).
    void (*mCopyAdd)(uint8_t* destination, const uint8_t* reference, const int16_t* residual, int32_t stride);
    // Indexed by the transform selector: 0 and 1 DC only, 2 to 10 the ten-coefficient
    // transform, 11 to 64 the full transform. Dequantises with the table, writes the residual
    // and clears the coefficients it consumed.
    void (*mTransform[65])(int16_t* coefficients, const int16_t* dequant, int16_t* residual);
    // destination = clamp (prediction + residual).
    void (*mPredictAdd)(const int16_t* prediction, const int16_t* residual, uint8_t* destination, int32_t stride);
    // destination = clamp (residual + 128).
    void (*mIntraWrite)(uint8_t* destination, const int16_t* residual, int32_t stride);
};

// The table in use, chosen by VP6_Initialize (or SelectRoutineSet). Choosing again while
// decoders run on other threads is safe: the choice is one atomic pointer to a constant table.
extern std::atomic<const VP6Routines*> gActiveRoutines;
inline const VP6Routines& ActiveRoutines()
{
    return *gActiveRoutines.load(std::memory_order_relaxed);
}

const VP6Routines& PortableRoutines();
const VP6Routines& Sse2Routines();

// The set for a processor: SSE2 when the vendor text is "GenuineIntel" or "AuthenticAMD" and
// bit 26 of leaf 1's EDX is set; every other processor gets the portable set.
eRoutineSet ChooseRoutineSet(const char vendor[12], uint32_t leaf1Edx);
// 1 when this processor gets the SSE2 set.
int32_t VP6_DetectSse2();
// Writes the table of a set (the same values on every call for that set).
void SelectRoutineSet(eRoutineSet set);

} // namespace vp6
