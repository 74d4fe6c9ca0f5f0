// The stamp step of the particle walk and the evaluation behind it.
#include "skinner/paint/PaintParticleStamp.h"

#include "skinner/paint/PaintBrush.h"
#include "skinner/paint/PaintParticleGeometry.h"
#include "skinner/paint/PaintSystem.h"
#include "skinner/paint/SkinPaintParticle.h"
#include "skinner/paint/SkinPainter.h"

#include "skinner/SkinMesh.h"

#include "graphics/mesh/InputState.h"

#include <algorithm>
#include <cmath>

namespace Skinner {

namespace {

// A NaN comes out as 0, because std::max keeps its first argument when the comparison fails.
float Clamp01(float x)
{
    return std::min(1.0f, std::max(0.0f, x));
}

// Negative amounts in a blend mode of 2 or 3 switch to the other of the two and count as
// positive; the amount is then clamped.
void SignedAmount(float value, int32_t& mode, float& out)
{
    float factor = 1.0f;
    if (value < 0.0f && (mode == 2 || mode == 3)) {
        // An amount of -0.4 in mode 2 becomes 0.4 in mode 3; in mode 1 it keeps its sign and
        // clamps to 0.
        mode = 5 - mode;
        factor = -1.0f;
    }
    out = Clamp01(value * factor);
}

} // namespace

// The variables are built in layers, each over the one before: defaults, the description's colour,
// inherited values, then the program. Brush fields are read from the result, so a new source of
// values must take its place in that order.
void EvaluateParticleStamp(const SkinPaintParticleDescription& d, float age, const PaintParticle& p,
                           const float (&position)[3], const float (&normal)[3], uint32_t vertex,
                           float (&vars)[kPaintVarCount], PaintBrush& brush, const PaintVarInputs& inputs)
{
    const size_t brushes = d.mBrushIds.size();
    if (brushes == 1) {
        brush.mTextureSet = d.mBrushIds[0];
    } else if (brushes > 1) {
        // Without a flag the images are used in turn. With kParticleBrushRandom, seed 100000 and
        // count 3 give (300000 >> 16) ^ 3 = 7, image 3 of 4; count 0 gives image 0 whatever the
        // seed.
        uint32_t c = uint32_t(p.mStampCount);
        if (d.mFlags & kParticleBrushRandom)
            c = ((p.mSeed * c) >> 16) ^ c;
        else if (d.mFlags & kParticleBrushRandomStart)
            c = c + p.mSeed;
        brush.mTextureSet = d.mBrushIds[c % brushes];
    }
    // The program then sees a random point of the particle's life in place of its real age.
    if ((d.mFlags & kParticleCurveRandom) && inputs.mRandomState)
        age = PaintRandom(*inputs.mRandomState);
    // A blend of 0 in the description keeps the mode the brush already has. These modes must be
    // set before SignedAmount, which may swap them.
    if (d.mDiffuseBlend)
        brush.mDiffuseBlend = d.mDiffuseBlend;
    if (d.mSpecularBlend)
        brush.mSpecularBlend = d.mSpecularBlend;
    if (d.mBumpBlend)
        brush.mBumpBlend = d.mBumpBlend;
    brush.mFloat4 = 0.1f;
    brush.mFloat5 = 0.5f;

    std::copy(kParticleStampDefaults, kParticleStampDefaults + kPaintVarCount, vars);
    if (d.mColorIndex > 2) { // 128 and above: its own colour (254 identity); 3 to 127 are refused by the reader
        vars[kVarDiffuseHue] = d.mColor[0];
        vars[kVarDiffuseSat] = d.mColor[1];
        vars[kVarDiffuseVal] = d.mColor[2];
    } else {
        const float (&hsv)[3] = PaintSystem::GetPaintColorHsv(d.mColorIndex);
        vars[kVarDiffuseHue] = hsv[0];
        vars[kVarDiffuseSat] = hsv[1];
        vars[kVarDiffuseVal] = hsv[2];
    }
    // Bit i of the mask selects variable i. An inherited hue replaces the description's colour,
    // and the program starts from the inherited values.
    if (p.mInherited)
        for (int32_t i = 0; i < kPaintVarCount; ++i)
            if (d.mInheritMask & (1u << i))
                vars[i] = p.mInherited->mVariables[i];

    EvaluatePaintVars(d.mProgram, vars, age, position, normal, vertex, inputs);
    if (vars[kVarKillswitch] > 0.0f)
        return;

    // The fraction wraps whole turns: 450 degrees becomes 90. Saturation is clamped, the value is
    // passed on as it is.
    const float hue = 360.0f * SplitFloor(vars[kVarDiffuseHue] / 360.0f).mFraction;
    HueToRgb(brush.mDiffuse, hue, Clamp01(vars[kVarDiffuseSat]), vars[kVarDiffuseVal]);
    brush.mSize = vars[kVarSize];
    brush.mAspect = vars[kVarAspect];
    brush.mRotation = 360.0f * SplitFloor(vars[kVarRotation] / 360.0f).mFraction;
    brush.mIntensity = Clamp01(vars[kVarAlpha]);
    brush.mDiffuseAlpha = Clamp01(vars[kVarDiffuseAlpha]);
    brush.mSpecularAlpha = Clamp01(vars[kVarSpecularAlpha]);
    brush.mBumpAlpha = Clamp01(vars[kVarBumpAlpha]);
    SignedAmount(vars[kVarSpecularScale], brush.mSpecularBlend, brush.mSpecularScale);
    SignedAmount(vars[kVarBumpScale], brush.mBumpBlend, brush.mBumpScale);
    // The identity flag wins over the identity colour index when both are set.
    brush.mTintMode = (d.mFlags & kParticleColorIdentity) ? 2 : d.mColorIndex == kParticleColorIdentityIndex ? 1 : 0;
}

// Besides handing a stamp to the painter, this sets the distance to the next stamp and the state
// that WalkParticle tests after each call.
void PaintSystem::StampParticle(PaintParticle& p, float (&vars)[kPaintVarCount])
{
    // Filled before the checks, so the caller gets defined variables even when nothing is stamped.
    std::copy(kParticleStampDefaults, kParticleStampDefaults + kPaintVarCount, vars);
    if (!mPaintMesh || !p.mDescription || p.mTriangle < 0 ||
        size_t(p.mTriangle) * 3 + 2 >= mPaintMesh->mCornerPosition.size())
        return;
    const SkinPaintParticleDescription& d = *p.mDescription;
    const cSkinMesh& mesh = *mPaintMesh;
    // Restarting from the particle's seed makes the draws independent of other particles and of
    // where a slice was cut. Every stamp of one particle starts from the same state.
    mParticleState = p.mSeed ^ 0x5A81F049u;
    const SkinVector3 at = mesh.InterpolatePosition(p.mTriangle, p.mU, p.mV);
    const SkinVector3 up = mesh.InterpolateNormal(p.mTriangle, p.mU, p.mV);
    const float position[3] = {at.x, at.y, at.z};
    const float normal[3] = {up.x, up.y, up.z};
    // InitParticle keeps mLife at 1 or more, so the division holds; step 30 of 120 gives 0.25.
    const float age = std::min(1.0f, std::max(0.0f, float(p.mStepCounter) / float(p.mLife)));

    PaintVarInputs inputs;
    inputs.mBoundsMin = mesh.mBoundsMin;
    inputs.mBoundsMax = mesh.mBoundsMax;
    inputs.mRegionWords = mesh.mPositionAttributes.data();
    inputs.mRegionWordCount = mesh.mPositionAttributes.size();
    inputs.mRandomState = &mParticleState;
    PaintBrush brush;
    brush.Reset(0);
    EvaluateParticleStamp(d, age, p, position, normal, mesh.mCornerPosition[size_t(p.mTriangle) * 3], vars, brush,
                          inputs);

    // The floor makes the stamping loop in WalkParticle end, since each later stamp uses up at
    // least this much distance.
    p.mSpacingLeft = std::max(vars[kVarSpacing], 1e-4f);
    // Above 0 ends the particle; 2 or more also stops ChainParticle from continuing it.
    p.mState = int32_t(std::lround(vars[kVarKillswitch]));
    if (p.mState > 0)
        return;
    if (!d.mBrushIds.empty() && mPainter) {
        float direction[3];
        switch (d.mAlignMode) {
        case kDirectionAttract:
            ResolveParticleDirection(d.mAttractMode, d.mAttractVector, p.mTriangle, p.mU, p.mV, d, direction);
            break;
        case kDirectionVector:
        case kDirectionBone:
        case kDirectionAroundBone:
        case kDirectionAlongSpine:
        case kDirectionAroundSpine: {
            // Stands in for d, so d's attract reverse flag does not turn the alignment. 0xFF
            // selects the default branch, the bone frame.
            SkinPaintParticleDescription plain;
            ResolveParticleDirection(d.mAlignMode == kDirectionBone ? uint8_t(0xFF) : d.mAlignMode, d.mAlignVector,
                                     p.mTriangle, p.mU, p.mV, plain, direction);
            break;
        }
        default:
            direction[0] = p.mDirection[0], direction[1] = p.mDirection[1], direction[2] = p.mDirection[2];
            break;
        }
        // Reversing the direction flips both tangents, which turns the image by half a circle
        // without mirroring it.
        if (d.mFlags & kParticleAlignReverse)
            for (float& c : direction)
                c = -c;
        float tu[3], tv[3];
        TangentFrame(normal, direction, tu, tv);
        mPainter->AddStamp(brush, position, normal, tu, tv, p.mTriangle);
    }
    // Counted even when there is no image to paint; the next stamp's image is chosen from this
    // number.
    p.mStampCount += 1;
}

} // namespace Skinner
