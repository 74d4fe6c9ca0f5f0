/*
 * Creates one shared generator on first use and draws floats from it.
 */
#include "animation/runtime/maths/AnimRandom.h"

Zo::StdC::Random& AnimationRandom()
{
    static Zo::StdC::Random generator;
    return generator;
}

float AnimationRandomFloat()
{
    return Zo::StdC::Random::RandomFloat(AnimationRandom());
}
