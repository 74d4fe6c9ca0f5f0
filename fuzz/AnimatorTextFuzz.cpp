// Fuzz target: the curve text of animators and the binding text of animated objects. The first
// byte picks the parser; the rest is the text.
#include "data/descriptors/RecordArena.h"
#include "data/descriptors/tables/LevelCameras.h"
#include "simulator/components/Animators.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 1 << 16)
        return 0;
    // A static initialiser runs once, so the system is created for the first accepted input and
    // kept for the later ones.
    static const bool ready = OV::AnimatorSystem::Create();
    (void)ready;
    // The input has no terminator, and the string adds one. A zero byte within the input ends the
    // text early for parsers that read c_str().
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1)
    {
        const uint32_t handle = OV::AnimatorSystem::CreateAnimated(text.c_str(), nullptr);
        OV::AnimatorSystem::FreeAnimated(handle);
        return 0;
    }
    std::vector<float> keys;
    float loop = 0.0f;
    const int32_t width = OV::ParseCurve(text.c_str(), loop, keys);
    // Keys come in whole rows of width values: with width 3, 6 keys pass and 7 trap.
    if (width >= 2 && keys.size() % size_t(width) != 0)
        __builtin_trap();
    OV::cAnimatorData animator{};
    animator.mTrack.SetOffset(OV::cRecordArena::Global().NewText(text.c_str()));
    animator.mRate = 1.0f;
    if (OV::cAnimator* made = OV::AnimatorSystem::FindAnimator(OV::AnimatorSystem::CreateAnimator(&animator)))
        for (int i = 0; i < 4; ++i)
            OV::AnimatorSystem::Evaluate(*made, 0.7f);
    // Animators go before the arena text that their track refers to.
    OV::AnimatorSystem::FreeAllAnimators();
    OV::cRecordArena::Global().Free(animator.mTrack.Offset());
    return 0;
}
