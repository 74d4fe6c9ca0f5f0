#pragma once
// The 3D-print ("ZCorp") score of a model: its thinnest part measured against the model's size,
// as a value 0 to 255. A part gives its measure e: a limb part its limb thickness times t, a
// spine part its spine thickness times t, any other part its size value divided by its weapon
// weight, times s, where s = 2 / (the largest extent of the model's box) and t = s / scale. The
// score is the least e (100 when no part gives one) times 100. A part whose measure cannot be
// formed (a zero extent or weight, a value that is not finite) gives none.

#include <cstdint>
#include <vector>

struct cZCorpPartMeasure
{
    enum Kind : uint8_t
    {
        kLimb,
        kSpine,
        kOther,
    };
    Kind mKind = kOther;
    // The limb or spine thickness, or the size value.
    float mValue = 0.0f;
    // The "CreatureWeapon" weight of another part.
    float mWeight = 1.0f;
};

int32_t ComputeZCorpScore(const std::vector<cZCorpPartMeasure>& parts, float largestExtent, float scale);
