#pragma once
// A baked animation held for one test: made with one reference, released at the end.

#include "animation/procedural/baked/BakedAnim.h"

namespace BakedTest {

struct BakedHandle
{
    ProceduralAnim::cBakedAnim* anim = new ProceduralAnim::cBakedAnim;
    BakedHandle() { anim->AddRef(); }
    ~BakedHandle() { anim->Release(); }
    BakedHandle(const BakedHandle&) = delete;
    BakedHandle& operator=(const BakedHandle&) = delete;
    ProceduralAnim::cBakedAnim* operator->() const { return anim; }
};

} // namespace BakedTest
