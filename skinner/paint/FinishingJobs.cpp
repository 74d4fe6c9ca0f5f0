/*
 * Finishes the painted skin textures by drawing part layers, tint, ambient occlusion, chart
 * bleeding and mask combinations into the painter's shared diffuse, spec/bump, masks and scratch
 * targets. Each Step does a slice of work and returns true once its job is done; the longer jobs
 * keep their place in members between calls. A missing painter or required target ends a job
 * instead of making it wait. The jobs pass results to one another through the channels of those
 * targets, so both their order and the channel masks matter.
 */
#include "skinner/paint/FinishingJobs.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IAppFramework.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "skinner/SkinMesh.h"
#include "skinner/SkinPartData.h"
#include "skinner/paint/IPaintContext.h"
#include "skinner/paint/PaintScheduler.h"
#include "skinner/paint/SkinPainter.h"
#include "skinner/paint/StampPassJob.h"

#include <algorithm>
#include <cmath>

namespace Skinner {

namespace {

constexpr uint32_t kLayerLoadFlags = 6;
constexpr uint32_t kWhite = 0xFFFFFFFF;
const float kUnitMin[2] = {0, 0}, kUnitMax[2] = {1, 1};

constexpr uint32_t kPartDiffuseMaterial = 0xD9EC39BC;
constexpr uint32_t kPartRedMaterial = 0x03815422;
constexpr uint32_t kPartBlueMaterial = 0x968E3FFF;
constexpr uint32_t kPartTintMaterial = 0xA91B6551;
constexpr uint32_t kAOMaterial = 0xBC487ECB;
constexpr uint32_t kBleedMaterial = 0xFA2F3DF4;
constexpr uint32_t kTintCopyMaterial = 0x58653EAC;
constexpr uint32_t kSpecCombineMasksMaterial = 0xD4E59EEB;
constexpr uint32_t kSpecCombineMaterial = 0x9E74D163;
constexpr uint32_t kMaskSwapMaterial = 0x9E54646D;

constexpr uint32_t kCreatureKindGroup = 0x40200100;
constexpr uint32_t kFloraKindList = 0xF01F7F52, kCreatureKindList = 0xF1CF8A9D;
constexpr uint32_t kPropAOScale = 0x026CABBF, kPropAOBias = 0x026DC91E;

// The raster of a texture, loaded first when it is not.
tz::graphics::Raster* LoadedRaster(cTexture* texture)
{
    if (!texture)
        return nullptr;
    // Loading is attempted only with a graphics system and texture manager present; otherwise the
    // raster is returned as it stands, so callers may bind null.
    if (!(texture->GetState() & cTexture::kStateLoaded))
        if (cGraphicsSystem* system = GetGraphicsSystem(); system && system->GetTextureManager())
            system->GetTextureManager()->LoadTexture(texture);
    return texture->GetRaster();
}

// With zeroIsDefault a stored 0 counts as unset: a fallback of 5 then gives 5. Without it 0 is a
// real value and can switch an effect off.
float AppFloat(uint32_t id, float fallback, bool zeroIsDefault)
{
    float v = fallback;
    cPropertyList::GetFloat(&AppPropertyList(), id, v);
    return zeroIsDefault && v == 0.0f ? fallback : v;
}

bool Visible(const SkinPartRecord& r)
{
    return !(r.mFlags & kPartHidden);
}

} // namespace

// Runs six sub-stages, each a sweep over the visible parts that fills its own channels: 0 the
// diffuse colour, 1 and 2 the red and blue of spec/bump, 3, 4 and 5 the red, blue and green of the
// masks. mPart and mSubStage carry the position between calls, and 7 means finished. The sub-stage
// changes only at the end of a call, so one call draws into one target.
bool cPartLayerJob::Step()
{
    cSkinPainter* painter = Painter();
    int32_t parts = 0;
    const SkinPartRecord* records = mContext ? mContext->GetPartRecords(parts) : nullptr;
    if (!painter || !records || mSubStage >= 6)
    {
        mSubStage = 7;
        return true;
    }
    const int32_t targetIndex = mSubStage == 0 ? kTargetDiffuse : mSubStage <= 2 ? kTargetSpecBump : kTargetMasks;
    cPaintTarget* target = painter->GetTarget(targetIndex);
    if (!target)
    {
        mSubStage = 7;
        return true;
    }
    target->Begin();
    const PainterSettings& settings = painter->GetSettings();
    int32_t processed = 0;
    for (; mPart < parts && processed < kPartsPerStep; ++mPart)
    {
        if (!Visible(records[mPart]))
            continue;
        // Counted before the rectangle and layer checks, so a visible part that draws nothing
        // still uses up part of the step's allowance.
        ++processed;
        float box[4];
        if (!mContext->GetPartRectangle(mPart, box))
            continue;
        const cPropertyList* list = mContext->GetPartProperties(mPart);
        auto layer = [&](uint32_t id, const char* name) {
            return cPaintScheduler::GetPartLayerTexture(list, id, name, kLayerLoadFlags);
        };
        cTexture* first = nullptr;
        cTexture* second = nullptr;
        uint32_t material = 0;
        bool red = false, green = false, blue = false;
        float c[4] = {1, 1, 1, 1};
        switch (mSubStage)
        {
        case 0:
            first = layer(kLayerDiffuse, "__diffuse");
            second = layer(kLayerTintMask, "__tintmask");
            // Diffuse needs both layers. This continue leaves the switch and moves on to the next
            // part, as the enclosing loop is the part loop.
            if (!first || !second)
                continue;
            material = kPartDiffuseMaterial, red = green = blue = true;
            break;
        case 1:
            first = layer(kLayerSpecBump, "__specbump");
            material = kPartRedMaterial, red = true;
            c[0] = c[1] = c[2] = settings.mPartSpecScale;
            break;
        case 2:
            first = layer(kLayerSpecBump, "__specbump");
            material = kPartBlueMaterial, blue = true;
            // The application's factor multiplies the painter's own scale; a factor of 0 is read
            // as 1.
            c[0] = c[1] = c[2] = settings.mPartBumpScale * AppFloat(kPropBumpFactor, 1.0f, true);
            break;
        case 3: first = layer(kLayerShinyMask, "__shinymask"), material = kPartRedMaterial, red = true; break;
        case 4: first = layer(kLayerShinyMask, "__shinymask"), material = kPartBlueMaterial, blue = true; break;
        // The red material is used with a green-only channel mask, so the effects mask lands
        // between the two shiny mask channels without touching them.
        default: first = layer(kLayerEffectsMask, "__effectsmask"), material = kPartRedMaterial, green = true; break;
        }
        if (!first)
            continue;
        // Alpha stays unwritten in every sub-stage; in the diffuse target it is the channel
        // cTintMaskJob draws.
        target->SetChannelMask(red, green, blue, false);
        target->SetMaterial(material);
        if (mSubStage == 0)
        {
            float colours[3][3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
            mContext->GetRequestColours(colours);
            for (int32_t i = 0; i < 3; ++i)
                target->SetConstant(i, colours[i][0], colours[i][1], colours[i][2], 0.0f);
        }
        else
            target->SetConstant(0, c[0], c[1], c[2], c[3]);
        target->SetTexture(0, LoadedRaster(first));
        if (second)
            target->SetTexture(1, LoadedRaster(second));
        const float lo[2] = {box[0], box[1]}, hi[2] = {box[2], box[3]};
        target->DrawRect(lo, hi, kWhite);
    }
    // The full mask is restored before End so that the next user of the shared target does not
    // inherit a restricted one.
    target->SetChannelMask(true, true, true, true);
    target->End();
    // Advance only when every part has been looked at; otherwise the next call resumes at mPart in
    // the same sub-stage.
    if (mPart >= parts)
    {
        ++mSubStage;
        mPart = 0;
    }
    // Turns the end of the last sub-stage into the finished value at once, so no empty extra call
    // is needed.
    if (mSubStage >= 6)
        mSubStage = 7;
    return mSubStage >= 7;
}

// Draws each visible part's tint mask into the alpha of the diffuse target, leaving its colour
// alone. Resumes at mPart, and unlike cPartLayerJob counts only parts it really draws, so a call
// may pass over many parts without a tint mask.
bool cTintMaskJob::Step()
{
    cSkinPainter* painter = Painter();
    int32_t parts = 0;
    const SkinPartRecord* records = mContext ? mContext->GetPartRecords(parts) : nullptr;
    cPaintTarget* target = painter ? painter->GetTarget(kTargetDiffuse) : nullptr;
    if (!records || !target)
        return true;
    target->Begin();
    // Zero is kept here, so the application can set the tint strength to nothing.
    const float strength = AppFloat(kPropTintStrength, 1.0f, false);
    int32_t drawn = 0;
    for (; mPart < parts && drawn < kPartsPerStep; ++mPart)
    {
        if (!Visible(records[mPart]))
            continue;
        const cPropertyList* list = mContext->GetPartProperties(mPart);
        cTexture* tint = cPaintScheduler::GetPartLayerTexture(list, kLayerTintMask, "__tintmask", kLayerLoadFlags);
        float box[4];
        if (!tint || !mContext->GetPartRectangle(mPart, box))
            continue;
        ++drawn;
        float partStrength = 1.0f;
        cPropertyList::GetFloat(list, kPropPartTintStrength, partStrength);
        target->SetChannelMask(false, false, false, true);
        target->SetMaterial(kPartTintMaterial);
        // The two strengths multiply: a part at 0.5 with an application strength of 0.8 draws at
        // 0.4.
        target->SetConstant(0, 1, 1, 1, partStrength * strength);
        target->SetTexture(0, LoadedRaster(tint));
        const float lo[2] = {box[0], box[1]}, hi[2] = {box[2], box[3]};
        target->DrawRect(lo, hi, kWhite);
    }
    target->SetChannelMask(true, true, true, true);
    target->End();
    return mPart >= parts;
}

// Applies the ambient occlusion raster chart by chart to the diffuse colour and to the red of
// spec/bump, all in one call. Scale and bias come from the property list for flora or creatures
// and stay at 1 and 0 when that list is not found.
bool cAOApplyJob::Step()
{
    cSkinPainter* painter = Painter();
    cSkinMesh* mesh = mContext ? mContext->GetSkinMesh() : nullptr;
    int32_t parts = 0;
    const SkinPartRecord* records = mContext ? mContext->GetPartRecords(parts) : nullptr;
    if (!painter || !mesh)
        return true;
    float a = 1.0f, b = 0.0f;
    if (IPropertyManager* properties = GetPropertyManager())
    {
        cPropertyList* kind = nullptr;
        const uint32_t instance = mContext->IsFloraModel() ? kFloraKindList : kCreatureKindList;
        if (properties->GetPropertyList(instance, kCreatureKindGroup, kind) && kind)
        {
            cPropertyList::GetFloat(kind, kPropAOScale, a);
            cPropertyList::GetFloat(kind, kPropAOBias, b);
            // The list is released once both values are read; they are plain floats and outlive
            // it.
            kind->Release();
        }
    }
    const int32_t charts = int32_t(mesh->mCharts.size());
    struct Sweep
    {
        int32_t mTarget;
        bool mRed, mGreen, mBlue;
    };
    // Spec/bump takes only red, the channel cPartLayerJob scales by the specular setting; its
    // blue, scaled by the bump setting, is left as it was.
    for (const Sweep& sweep : {Sweep{kTargetDiffuse, true, true, true}, Sweep{kTargetSpecBump, true, false, false}})
    {
        cPaintTarget* target = painter->GetTarget(sweep.mTarget);
        if (!target)
            continue;
        target->Begin();
        target->SetChannelMask(sweep.mRed, sweep.mGreen, sweep.mBlue, false);
        target->SetMaterial(kAOMaterial);
        target->SetConstant(0, a, b, 0, 0);
        target->SetTexture(0, mContext->GetAORaster());
        auto drawChart = [&](int32_t chart, uint32_t colour) {
            const cSkinChart* c = mesh->mCharts[size_t(chart)];
            if (!c)
                return;
            const float lo[2] = {c->mUMin, c->mVMin}, hi[2] = {c->mUMax, c->mVMax};
            target->DrawRect(lo, hi, colour);
        };
        int32_t chart = 0;
        // One chart per visible part, in part order, while charts remain.
        for (int32_t part = 0; records && part < parts && chart < charts; ++part)
        {
            // A hidden part uses up no chart: with parts 0, 1 and 2 and part 1 hidden, part 2
            // takes chart 1. The mesh's leading charts must therefore follow the order of the
            // visible parts.
            if (!Visible(records[part]))
                continue;
            float strength = 1.0f;
            cPropertyList::GetFloat(mContext->GetPartProperties(part), kPropPartAOStrength, strength);
            // The strength travels as the vertex colour, the same byte in all four channels: 0.5
            // becomes 127.5, rounds to 128 and gives 0x80808080.
            const uint32_t g = uint32_t(std::lround(std::clamp(strength, 0.0f, 1.0f) * 255.0f));
            drawChart(chart++, g << 24 | g << 16 | g << 8 | g);
        }
        // Charts left over after the parts are drawn at full strength.
        for (; chart < charts; ++chart)
            drawChart(chart, kWhite);
        target->SetChannelMask(true, true, true, true);
        target->End();
    }
    return true;
}

// Prepares the target's alpha for bleeding: clears it everywhere, then draws every mesh triangle
// at its texture coordinates, so that alpha tells chart texels from the gaps between them. The
// colour channels are masked off and survive.
void cChartBleedJob::MarkCharts()
{
    cSkinPainter* painter = Painter();
    cPaintTarget* target = painter ? painter->GetTarget(mTarget) : nullptr;
    if (!target)
        return;
    target->Begin();
    target->SetChannelMask(false, false, false, true);
    target->SetMaterial(kMaterialFlatColour);
    target->DrawRect(kUnitMin, kUnitMax, 0);
    cSkinMesh* mesh = mContext ? mContext->GetSkinMesh() : nullptr;
    // Needs a texture coordinate index for every corner; without them the alpha stays cleared.
    if (mesh && mesh->mCornerUv.size() >= mesh->mCornerPosition.size())
    {
        const int32_t triangles = mesh->TriangleCount();
        const float none[3] = {0, 0, 0};
        for (int32_t t = 0; t < triangles;)
        {
            target->SetMaterial(kMaterialFlatColour);
            // The stream may accept fewer triangles than asked for, so the loop goes on from t,
            // which the inner loop advances, until all are drawn.
            const int32_t n = target->BeginTriangles(triangles - t);
            if (n <= 0)
                break; // the stream took nothing: the marking ends here
            for (int32_t i = 0; i < n; ++i, ++t)
                for (int32_t k = 0; k < 3; ++k)
                {
                    const int32_t uv = mesh->mCornerUv[size_t(3 * t + k)];
                    // A corner without a valid coordinate goes to 0, 0, so each triangle still
                    // pushes the three vertices announced.
                    float p[2] = {0, 0};
                    if (uv >= 0 && size_t(uv) < mesh->mUvs.size())
                        p[0] = mesh->mUvs[size_t(uv)].x, p[1] = mesh->mUvs[size_t(uv)].y;
                    target->PushVertex(p[0], p[1], p, none, 0xFF000000);
                }
            target->Flush();
        }
    }
    target->SetChannelMask(true, true, true, true);
    target->End();
}

// Marks the charts on the first call, then runs bleed passes over later ones. The marking counts
// as 1 in mPassesDone, so the job is done once that exceeds mPassTotal. With a total of 8 at two
// passes a call, the count goes 1, 3, 5, 7, 9 and the fifth call returns true.
bool cChartBleedJob::Step()
{
    cSkinPainter* painter = Painter();
    if (!painter || !painter->GetTarget(mTarget) || !painter->GetTarget(kTargetScratch))
        return true;
    if (mPassesDone == 0)
    {
        MarkCharts();
        mPassesDone = 1;
        return false;
    }
    // The + 1 makes up for the marking step. A busy framework gets up to 8 passes in a call,
    // otherwise 2.
    const int32_t n = std::min(mPassTotal - mPassesDone + 1, AppFrameworkIsBusy() ? 8 : 2);
    for (int32_t i = 0; i < n; ++i)
    {
        cPaintTarget* source = painter->GetTarget(mTarget);
        cPaintTarget* scratch = painter->GetTarget(kTargetScratch);
        scratch->Begin();
        scratch->SetMaterial(kBleedMaterial);
        // The size of one texel in texture coordinates, taken from the source being read.
        scratch->SetConstant(0, 1.0f / float(source->GetWidth()), 1.0f / float(source->GetHeight()), 0, 0);
        scratch->SetTexture(0, source->GetRaster());
        scratch->DrawRect(kUnitMin, kUnitMax, kWhite);
        scratch->End();
        // Each pass reads the target and writes scratch; swapping puts the result back in mTarget,
        // ready to be the next pass's source. Whatever scratch held before is lost.
        cPaintTarget::SwapSurfaces(*source, *scratch);
    }
    // A total of 0 gives n = 0, and the count of 1 from the marking already ends the job.
    mPassesDone += std::max(n, 0);
    return mPassesDone > mPassTotal;
}

// Replaces the alpha of the whole diffuse target with a draw from the spec/bump raster, keeping
// the colour. Any tint or chart marks in that alpha are gone afterwards, so work that needs them
// has to come first.
bool cTintMaskCopyJob::Step()
{
    cSkinPainter* painter = Painter();
    cPaintTarget* target = painter ? painter->GetTarget(kTargetDiffuse) : nullptr;
    cPaintTarget* specular = painter ? painter->GetTarget(kTargetSpecBump) : nullptr;
    if (!target || !specular)
        return true;
    target->Begin();
    target->SetChannelMask(false, false, false, true);
    target->SetMaterial(kTintCopyMaterial);
    target->SetTexture(0, specular->GetRaster());
    target->DrawRect(kUnitMin, kUnitMax, kWhite);
    target->SetChannelMask(true, true, true, true);
    target->End();
    return true;
}

// Combines spec/bump, and the masks when mWithMasks is set, into scratch. No surfaces are swapped,
// so the result stays in scratch and must be used before another job draws there, as each bleed
// pass does. The masks target has to exist even when it is not read.
bool cSpecCombineJob::Step()
{
    cSkinPainter* painter = Painter();
    cPaintTarget* scratch = painter ? painter->GetTarget(kTargetScratch) : nullptr;
    cPaintTarget* specular = painter ? painter->GetTarget(kTargetSpecBump) : nullptr;
    cPaintTarget* masks = painter ? painter->GetTarget(kTargetMasks) : nullptr;
    if (!scratch || !specular || !masks)
        return true;
    const float s = AppFloat(kPropSpecStrength, 5.0f, true);
    scratch->Begin();
    scratch->SetMaterial(mWithMasks ? kSpecCombineMasksMaterial : kSpecCombineMaterial);
    scratch->SetTexture(0, specular->GetRaster());
    if (mWithMasks)
        scratch->SetTexture(1, masks->GetRaster());
    // The strength is passed as a third of its value: the default 5, which also stands in for a
    // stored 0, arrives as about 1.667.
    scratch->SetConstant(0, 1.0f / float(scratch->GetWidth()), 1.0f / float(scratch->GetHeight()),
                         s * 0.33333334f, 0);
    scratch->DrawRect(kUnitMin, kUnitMax, kWhite);
    scratch->End();
    return true;
}

// Draws the masks over the whole spec/bump target through the swap material, then copies that
// result back into the masks target. Jobs that read the earlier spec/bump content, such as
// cTintMaskCopyJob and cSpecCombineJob, need to have run before it.
bool cMaskSwapJob::Step()
{
    cSkinPainter* painter = Painter();
    cPaintTarget* specular = painter ? painter->GetTarget(kTargetSpecBump) : nullptr;
    cPaintTarget* masks = painter ? painter->GetTarget(kTargetMasks) : nullptr;
    if (!specular || !masks)
        return true;
    specular->Begin();
    specular->SetMaterial(kMaskSwapMaterial);
    specular->SetTexture(0, masks->GetRaster());
    specular->DrawRect(kUnitMin, kUnitMax, kWhite);
    specular->End();
    // Starts only after the first draw has ended, because it reads the raster that draw has just
    // written.
    masks->Begin();
    masks->SetMaterial(kMaterialTexturedCopy);
    masks->SetTexture(0, specular->GetRaster());
    masks->DrawRect(kUnitMin, kUnitMax, kWhite);
    masks->End();
    cPaintTarget::SwapSurfaces(*specular, *masks);
    return true;
}

} // namespace Skinner
