/*
 * Stores flood descriptions and paints a whole skin mesh in one go. Start marks the effect as
 * running; Update waits until the particle job is idle, picks the base colour and hands the
 * painter's building mesh to FloodPaint. That function appends batches and vertices, running the
 * paint-variable program at the first corner that reaches a skin position and reusing the
 * resulting colours at the others. The effect shares both the building mesh and the particle
 * generator's state with the particle job, which is why the wait matters.
 */
#include "skinner/paint/SkinPaintFlood.h"

#include "effects/EffectStream.h"
#include "graphics/core/maths/UnitByte.h"
#include "graphics/mesh/InputState.h"
#include "skinner/SkinMesh.h"
#include "skinner/paint/PaintStampMesh.h"
#include "skinner/paint/PaintSystem.h"
#include "skinner/paint/SkinPainter.h"

#include <algorithm>
#include <cmath>

namespace Skinner {

// Accepts exactly one version. The fields are read to the end even if the program was bad, and a
// single test then decides, so a failure has one exit that drops the only reference. On success
// that reference passes to the caller.
Plexa::cDescription* ReadFloodDescription(Plexa::cStreamReader& in, uint32_t version)
{
    if (version != kFloodVersion)
        return nullptr;
    auto* flood = new SkinPaintFloodDescription();
    flood->AddRef();
    const bool program = ReadPaintVarProgram(in, flood->mProgram);
    flood->mHairFaceCamera = in.U8() != 0;
    for (float& c : flood->mColor)
        c = in.Float();
    flood->mColorIndex = in.I32();
    flood->mDiffuseBlend = in.U8();
    flood->mSpecularBlend = in.U8();
    flood->mBumpBlend = in.U8();
    if (!program || !in.Ok() || flood->mColorIndex < kColorIndexIdentity || flood->mColorIndex > 2) {
        in.Fail();
        flood->Release();
        return nullptr;
    }
    return flood;
}

// Must keep the reader's field order; the layout has no tags by which a shifted field could be
// recognised.
bool WriteFloodDescription(const Plexa::cDescription& description, Plexa::cStreamWriter& out)
{
    const auto* flood = dynamic_cast<const SkinPaintFloodDescription*>(&description);
    if (!flood)
        return false;
    WritePaintVarProgram(flood->mProgram, out);
    out.U8(flood->mHairFaceCamera ? 1 : 0);
    for (float c : flood->mColor)
        out.Float(c);
    out.I32(flood->mColorIndex);
    out.U8(flood->mDiffuseBlend);
    out.U8(flood->mSpecularBlend);
    out.U8(flood->mBumpBlend);
    return out.Ok();
}

namespace {

Plexa::IComponent* CreateFloodInstance(Plexa::cDescription* description)
{
    auto* flood = dynamic_cast<SkinPaintFloodDescription*>(description);
    if (!flood)
        return nullptr;
    auto* effect = new SkinPaintFloodEffect(flood);
    effect->AddRef();
    return effect;
}

} // namespace

Plexa::ComponentTypeRegistration FloodComponentType()
{
    Plexa::ComponentTypeRegistration entry;
    entry.registerCommands = &RegisterFloodCommands;
    entry.createInstance = &CreateFloodInstance;
    entry.readDescription = &ReadFloodDescription;
    entry.writeDescription = &WriteFloodDescription;
    entry.minVersion = entry.maxVersion = kFloodVersion;
    entry.keyword = "OVSkinPaintFlood";
    return entry;
}

// A channel that scales to 2.5 becomes 2 and one that scales to 127.5 becomes 128.
uint32_t PackColorARGB(float red, float green, float blue, float alpha)
{
    // Ties go to the even byte (the painter's own channel packing rounds them away from zero).
    return Zo::Maths::UnitsToARGB(red, green, blue, alpha, Zo::Maths::eByteRounding::kHalfEven);
}

void FloodPaint(const SkinPaintFloodDescription& flood, const float (&baseHsv)[3], const cSkinMesh& mesh,
                cPaintStampMesh& out, const PaintVarInputs& inputs)
{
    const int32_t triangles = mesh.TriangleCount();
    // Maps a skin position to the index of its first vertex in the output, -1 while it has none.
    // The indices count from the start of the output mesh, which may already hold vertices from
    // earlier paint.
    std::vector<int32_t> emitted(mesh.mPositions.size(), -1);
    const uint8_t tint = flood.mColorIndex == kColorIndexIdentity ? 1 : 0;
    for (int32_t t = 0; t < triangles; ++t) {
        // With 25,000 triangles, batches open at triangles 0, 12,000 and 24,000 and hold 36,000,
        // 36,000 and 3,000 vertices. The count is fixed before the vertices exist, so a corner
        // must push exactly one vertex on whichever path it takes below.
        if (t % kFloodBatchTriangles == 0) {
            PaintBatch batch;
            batch.mFirst = int32_t(out.mVertices.size());
            batch.mCount = 3 * std::min(kFloodBatchTriangles, triangles - t);
            batch.mDiffuseBlend = flood.mDiffuseBlend;
            batch.mSpecularBlend = flood.mSpecularBlend;
            batch.mBumpBlend = flood.mBumpBlend;
            batch.mTintMode = tint;
            out.mBatches.push_back(batch);
        }
        for (int32_t k = 0; k < 3; ++k) {
            const size_t corner = size_t(3 * t + k);
            const uint32_t p = mesh.mCornerPosition[corner];
            SkinVector2 uv{0.0f, 0.0f};
            // A corner with no valid texture index is painted at (0, 0) instead of being dropped.
            if (corner < mesh.mCornerUv.size() && mesh.mCornerUv[corner] >= 0 &&
                size_t(mesh.mCornerUv[corner]) < mesh.mUvs.size())
                uv = mesh.mUvs[size_t(mesh.mCornerUv[corner])];
            if (p >= emitted.size()) {
                // A corner without a position still fills its place in the batch.
                out.mVertices.push_back({uv.x, uv.y, 0, 0, 0.0f, 0.0f, 1.0f});
                continue;
            }
            // Corners at one position share its colours even where their texture coordinates
            // differ, so the paint matches across texture seams. Evaluating again could also draw
            // new random numbers and change the colour.
            if (emitted[p] >= 0) {
                // Taken by value, because the copy gets its own coordinates and the push may move
                // the vertex storage.
                PaintVertex copy = out.mVertices[size_t(emitted[p])];
                copy.mU = uv.x, copy.mV = uv.y;
                out.mVertices.push_back(copy);
                continue;
            }
            emitted[p] = int32_t(out.mVertices.size());
            float vars[kPaintVarCount];
            std::copy(kPaintVarDefaults, kPaintVarDefaults + kPaintVarCount, vars);
            // The program starts from the base colour, with the other variables at their defaults,
            // so whatever it leaves alone keeps those values.
            vars[kVarDiffuseHue] = baseHsv[0];
            vars[kVarDiffuseSat] = baseHsv[1];
            vars[kVarDiffuseVal] = baseHsv[2];
            const SkinVector3& position = mesh.mPositions[p];
            const float point[3] = {position.x, position.y, position.z};
            float normal[3] = {0, 0, 0};
            // The normal comes from the first corner to reach the position. Without a valid one
            // the program sees a zero vector.
            if (corner < mesh.mCornerNormal.size() && mesh.mCornerNormal[corner] < mesh.mNormals.size()) {
                const SkinVector3& n = mesh.mNormals[mesh.mCornerNormal[corner]];
                normal[0] = n.x, normal[1] = n.y, normal[2] = n.z;
            }
            EvaluatePaintVars(flood.mProgram, vars, 0.0f, point, normal, p, inputs);

            // Hue wraps around instead of clamping: 390 becomes 30 and -30 becomes 330. Saturation
            // is clamped to 0 to 1, while value is left as it is and limited when the channels are
            // packed.
            const float hue = 360.0f * SplitFloor(vars[kVarDiffuseHue] / 360.0f).mFraction;
            const float saturation = std::min(1.0f, std::max(0.0f, vars[kVarDiffuseSat]));
            float rgb[3];
            HueToRgb(rgb, hue, saturation, vars[kVarDiffuseVal]);
            const float alpha = vars[kVarAlpha];
            PaintVertex v{};
            v.mU = uv.x, v.mV = uv.y;
            v.mColour0 = PackColorARGB(rgb[0], rgb[1], rgb[2], vars[kVarDiffuseAlpha] * alpha);
            // The second colour carries no real colour: red holds the specular scale, green the
            // specular alpha, blue the bump scale and alpha the bump alpha. The overall alpha
            // scales both alphas here, as it does the diffuse one above.
            v.mColour1 = PackColorARGB(vars[kVarSpecularScale], alpha * vars[kVarSpecularAlpha], vars[kVarBumpScale],
                                       alpha * vars[kVarBumpAlpha]);
            v.mBrushU = v.mBrushV = 0.0f;
            v.mWeight = 1.0f;
            out.mVertices.push_back(v);
        }
    }
}

SkinPaintFloodEffect::SkinPaintFloodEffect(SkinPaintFloodDescription* description) : mDescription(description)
{
    if (mDescription)
        mDescription->AddRef();
}

SkinPaintFloodEffect::~SkinPaintFloodEffect()
{
    if (mDescription)
        mDescription->Release();
}

void SkinPaintFloodEffect::Update(float, float, Plexa::FrameStatistics*)
{
    if (!mRunning)
        return;
    PaintSystem* system = GetPaintSystem();
    // The particle job writes the building stamp list and draws from the particle generator:
    // the flood waits for a frame in which the job is idle.
    if (system && system->IsParticleJobRunning())
        return;
    // Cleared after the wait but before the checks below: a busy job postpones the flood, whereas
    // a missing painter or mesh uses the start up.
    mRunning = false;
    if (!system || !mDescription || !system->GetPainter() || !system->GetSkinMesh())
        return;
    cSkinMesh& mesh = *system->GetSkinMesh();
    float base[3];
    // Both negative indices take the description's own colour; kColorIndexIdentity differs by the
    // tint mode that FloodPaint sets. Indices 0 to 2 take the paint system's colour instead.
    if (mDescription->mColorIndex < 0)
        std::copy(mDescription->mColor, mDescription->mColor + 3, base);
    else {
        const float (&hsv)[3] = PaintSystem::GetPaintColorHsv(mDescription->mColorIndex);
        std::copy(hsv, hsv + 3, base);
    }
    // The inputs point into the mesh and the paint system, so they are good just for the call
    // below.
    PaintVarInputs inputs;
    inputs.mBoundsMin = mesh.mBoundsMin;
    inputs.mBoundsMax = mesh.mBoundsMax;
    inputs.mRegionWords = mesh.mPositionAttributes.data();
    inputs.mRegionWordCount = mesh.mPositionAttributes.size();
    inputs.mRandomState = &system->ParticleGeneratorState();
    FloodPaint(*mDescription, base, mesh, system->GetPainter()->GetBuildingMesh(), inputs);
}

} // namespace Skinner
