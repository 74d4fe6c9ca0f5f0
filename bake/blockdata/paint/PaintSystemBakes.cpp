/*
 * Pairs each bake request with the paint request made from it and keeps a reference on both until
 * the painting ends. StartPaint creates the pair, UpdatePaint must then be called repeatedly to
 * notice the end and copy the results, and CancelPaint ends it early. Pairs are let go of through
 * Drop, in the destructor too. The paint system is looked up anew in each call that needs it and
 * may be null.
 */
#include "bake/blockdata/paint/PaintSystemBakes.h"

#include "app/kernel/AppLog.h"
#include "editor/model/EditorSkinPart.h"
#include "graphics/core/textures/Texture.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "skinner/CreatureSkin.h"
#include "skinner/SkinnerInterface.h"
#include "skinner/paint/PaintSystem.h"

#include <algorithm>

namespace BlockData {
namespace {

Skinner::cCreatureSkin* EditorSkinOf(const cPaintBakeJob& request)
{
    return request.mpMainSkin ? &request.mpMainSkin->CreatureSkin() : nullptr;
}

} // namespace

cPaintSystemBakes::cPaintSystemBakes() : cPaintSystemBakes(&EditorSkinOf, &Skinner::GetPaintSystem) {}

cPaintSystemBakes::cPaintSystemBakes(tSkinOf skinOf, tPaintSystem paintSystem)
    : mSkinOf(skinOf), mPaintSystem(paintSystem)
{
}

cPaintSystemBakes::~cPaintSystemBakes()
{
    // Takes the last painting each time, so erasing moves no other entry. The cancel comes before
    // Drop, which may free the paint request.
    while (!mPainting.empty())
    {
        if (Skinner::PaintSystem* system = mPaintSystem())
            system->CancelRequest(mPainting.back().mpPaint);
        Drop(mPainting.size() - 1);
    }
}

// The new request carries one reference that the caller must release or hand on; StartPaint moves
// it into mPainting.
Skinner::PaintRequest* cPaintSystemBakes::MakePaintRequest(const cPaintBakeJob& request, Skinner::cCreatureSkin* skin)
{
    auto* paint = new Skinner::PaintRequest;
    paint->AddRef();
    paint->SetSkin(skin);
    paint->mOutputKey = {request.mTextureKey[0], request.mTextureKey[1], request.mTextureKey[2]};
    std::copy(std::begin(request.mSkinEffects), std::end(request.mSkinEffects), paint->mEffectIds);
    std::copy(std::begin(request.mEffectSeeds), std::end(request.mEffectSeeds), paint->mEffectSeeds);
    for (int i = 0; i < 3; ++i)
        std::copy(std::begin(request.mColors[i]), std::end(request.mColors[i]), paint->mColours[i]);
    paint->mSize = int32_t(request.mTextureSize);
    paint->mCaptureCode = request.mValue;
    paint->mBaker = 1;
    paint->mAOEnabled = request.mbPropertyOptionA ? 1 : 0;
    paint->mAOResultWanted = request.mbPropertyOptionB ? 1 : 0;
    paint->mNotFlora = request.mbNotFlora ? 1 : 0;
    paint->mPartialRefresh = request.mbDetailOption ? 1 : 0;
    paint->mSaveOutputs = request.mbFurtherOptionA ? 1 : 0;
    paint->mKeepMesh = request.mbFurtherOptionB ? 1 : 0;
    return paint;
}

// Returns mPainting.size() when the request is not being painted, so callers must test for that
// before using the index.
size_t cPaintSystemBakes::Find(const cPaintBakeJob* request) const
{
    const auto found = std::find_if(mPainting.begin(), mPainting.end(),
                                    [request](const sPainting& painting) { return painting.mpRequest == request; });
    return size_t(found - mPainting.begin());
}

// An index or paint pointer taken earlier must not be used after this call: later entries shift
// down and the objects may be gone.
void cPaintSystemBakes::Drop(size_t index)
{
    mPainting[index].mpPaint->Release();
    mPainting[index].mpRequest->Release();
    mPainting.erase(mPainting.begin() + std::ptrdiff_t(index));
}

bool cPaintSystemBakes::StartPaint(cPaintBakeJob* request)
{
    Skinner::PaintSystem* system = mPaintSystem();
    // The null test comes before the calls that read the request. One already in mPainting is
    // refused, so it is not painted twice at once.
    if (!system || !request || !request->IsRunning() || Find(request) != mPainting.size())
        return false;
    Skinner::cCreatureSkin* skin = mSkinOf(*request);
    if (!skin)
        return false;
    Skinner::PaintRequest* paint = MakePaintRequest(*request, skin);
    if (!system->StartRequest(paint))
    {
        // Gives back the reference from MakePaintRequest. The bake request has not been referenced
        // yet, so a refusal leaves its count unchanged.
        paint->Release();
        return false;
    }
    request->AddRef();
    mPainting.push_back({request, paint});
    return true;
}

void cPaintSystemBakes::UpdatePaint(cPaintBakeJob* request)
{
    const size_t index = Find(request);
    if (index == mPainting.size())
        return;
    Skinner::PaintRequest* paint = mPainting[index].mpPaint;
    // Done is tested first, so a finished painting still delivers its results when the owner
    // cancelled in the meantime.
    if (paint->mDone)
    {
        request->mBakeFloats[0] = paint->mSpecularExponentOut;
        request->mBakeFloats[1] = paint->mPhongOut;
        request->mBakeFloats[2] = paint->mGlossOut;
        request->mbFinished = true;
        const cTexture* diffuse = paint->GetTexture(0);
        const tz::graphics::Raster* raster = diffuse ? diffuse->GetRaster() : nullptr;
        if (raster)
            AppLog("paint bakes: 0x%08x!0x%08x painted, diffuse %u x %u", paint->mOutputKey.mGroup,
                   paint->mOutputKey.mInstance, unsigned(raster->width), unsigned(raster->height));
        else
            AppLog("paint bakes: 0x%08x!0x%08x painted, no diffuse texture", paint->mOutputKey.mGroup,
                   paint->mOutputKey.mInstance);
        Drop(index);
    }
    else if (paint->mCancelled)
    {
        request->mbCancelled = true;
        Drop(index);
    }
    else if (request->mbCancelled)
    {
        // Cancelled by its owner: the painting stops too.
        if (Skinner::PaintSystem* system = mPaintSystem())
            system->CancelRequest(paint);
        Drop(index);
    }
}

bool cPaintSystemBakes::IsPainterBusy()
{
    const Skinner::PaintSystem* system = mPaintSystem();
    // A missing paint system counts as idle, so a refused request does not wait for a painting
    // that cannot end.
    return system && (system->GetRequest() || system->IsBusy());
}

void cPaintSystemBakes::CancelPaint(cPaintBakeJob* request)
{
    if (!request)
        return;
    // The mark is set even for a request that is not being painted here, such as one StartPaint
    // refused.
    request->mbCancelled = true;
    const size_t index = Find(request);
    if (index == mPainting.size())
        return;
    if (Skinner::PaintSystem* system = mPaintSystem())
        system->CancelRequest(mPainting[index].mpPaint);
    Drop(index);
}

void cPaintSystemBakes::DropResult()
{
    // The result is the last painting's: while one is under way the AO texture belongs to it.
    if (IsPainterBusy())
        return;
    // Tested again because IsPainterBusy is also false when there is no paint system.
    if (Skinner::PaintSystem* system = mPaintSystem())
        system->ReleaseAOTexture();
}

} // namespace BlockData
