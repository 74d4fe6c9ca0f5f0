/*
 * Keeps one selected texture source and turns it into a draw request each time Draw runs. Start
 * fills the variant table that Draw reads; a SetSource call then picks a key, and GetTexture
 * resolves that key again at every draw. Held textures sit in an append-only list with a
 * key-to-index map, in a slot for kind 4, or in a slot for the snapshot raster, until they are
 * replaced or Shutdown releases them. mActive gates drawing, while mPending marks a snapshot that
 * HandleMessage still has to activate.
 */
#include "graphics/core/renderer/filters/ScreenTextureSource.h"

namespace OV::Graphics {

namespace {

// All bits set means no key was given. Both setters test for it before loading, so it never
// reaches LoadTexture.
constexpr ScreenSourceKey kNoKey{0xFFFFFFFFu, 0xFFFFFFFFu};

} // namespace

ScreenTextureSource::ScreenTextureSource(Role role, IScreenSourceServices* services)
    : mRole(role), mServices(services)
{
}

// The services must outlive the source, because Shutdown releases textures through them.
ScreenTextureSource::~ScreenTextureSource() { Shutdown(); }

void ScreenTextureSource::Start(Zo::Messaging::MessageServer* messages)
{
    for (int32_t i = 0; i < kVariantCount; ++i)
        mVariants[size_t(i)] = mServices->FindMaterialVariant(i);
    // The guard registers the handler once even if Start runs again. With a null server the
    // variants are still looked up, but nothing is registered.
    if (messages && !mMessages)
    {
        mMessages = messages;
        mMessages->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgCaptureDrawn);
    }
}

void ScreenTextureSource::Shutdown()
{
    if (mMessages)
        mMessages->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgCaptureDrawn,
                                 Zo::Messaging::kPriorityAny);
    mMessages = nullptr;
    // Each listed texture holds one use from LoadTexture and gets one release. The map is cleared
    // with the list because its values are indices into it.
    for (cTexture* texture : mTextures)
        mServices->ReleaseTexture(texture);
    mTextures.clear();
    mTextureMap.clear();
    SetKind4Texture(nullptr);
    if (mCameraSnapshot)
        mServices->ReleaseTexture(mCameraSnapshot);
    mCameraSnapshot = nullptr;
    mActive = false;
    mPending = false;
}

bool ScreenTextureSource::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC*)
{
    if (messageId != kMsgCaptureDrawn || !mPending)
        return false;
    mPending = false;
    mActive = true;
    return true;
}

bool ScreenTextureSource::SelectListed(const ScreenSourceKey& key)
{
    // Only a key missing from the map is loaded. Its index is the list size before the push, so
    // with two textures listed the new one gets 2. A failed load returns before mKey changes.
    if (mTextureMap.find(key) == mTextureMap.end())
    {
        cTexture* texture = mServices->LoadTexture(key.mInstance, key.mGroup);
        if (!texture)
            return false;
        mTextureMap[key] = int32_t(mTextures.size());
        mTextures.push_back(texture);
    }
    mKey = key;
    return true;
}

void ScreenTextureSource::SelectCameraSnapshot()
{
    // Acquiring before releasing keeps a use on the raster when the old and the new one are the
    // same.
    cTexture* raster = mServices->AcquireCameraSnapshot();
    if (mCameraSnapshot)
        mServices->ReleaseTexture(mCameraSnapshot);
    mCameraSnapshot = raster;
    mKey = {kCameraSnapshotKey, 0};
    mPending = mServices->IsCaptureRunning();
    mActive = !mPending;
}

void ScreenTextureSource::SetKind4Texture(cTexture* texture)
{
    // Takes over the caller's use of the new texture and gives back the old one; null just empties
    // the slot.
    if (mKind4Texture)
        mServices->ReleaseTexture(mKind4Texture);
    mKind4Texture = texture;
}

bool ScreenTextureSource::SetSourceTexture(int32_t kind, const ScreenSourceKey& key, int32_t& nextHandle)
{
    // Written before the checks, so a refused call also hands back kind + 1.
    nextHandle = kind + 1;
    if (mRole != Role::Texture || (kind != 4 && kind != 5))
        return false;
    mKind = kind;
    if (key == kNoKey)
    {
        cTexture* raster = kind == 5 ? mServices->AcquireCameraSnapshot() : nullptr;
        if (raster)
        {
            if (mCameraSnapshot)
                mServices->ReleaseTexture(mCameraSnapshot);
            mCameraSnapshot = raster;
            mKey = {kCameraSnapshotKey, 0};
            mActive = true;
        }
        else
            mKey = {};
        return true;
    }
    if (kind == 4)
    {
        if (key == ScreenSourceKey{kNoTextureKey, 0})
        {
            SetKind4Texture(nullptr);
            mKey = key;
            mActive = true;
            return true;
        }
        cTexture* texture = mServices->LoadTexture(key.mInstance, key.mGroup);
        if (!texture)
            return false;
        SetKind4Texture(texture);
        mKey = key;
        mActive = true;
        return true;
    }
    if (key == ScreenSourceKey{kCameraSnapshotKey, 0})
    {
        SelectCameraSnapshot();
        return true;
    }
    if (!SelectListed(key))
        return false;
    mActive = true;
    return true;
}

bool ScreenTextureSource::SetSourceVariant(int32_t kind, const ScreenSourceKey& key, int32_t& nextHandle)
{
    nextHandle = kind + 1;
    if (mRole != Role::Variant)
        return false;
    mKind = kind;
    mSecondMode = kind >= 6 && kind <= 9;
    // Kind 2 gives variant 2, kind 8 gives 8 - 6 = 2 in the second mode, and kind 12 falls to 1.
    mVariantIndex = (kind >= 0 && kind <= 3) ? kind : mSecondMode ? kind - 6 : 1;
    mActive = true;
    mPending = false;
    if (key == kNoKey)
    {
        mKey = key;
        return true;
    }
    if (key == ScreenSourceKey{kCameraSnapshotKey, 0})
    {
        SelectCameraSnapshot();
        return true;
    }
    return SelectListed(key);
}

void ScreenTextureSource::SetSourceColor(const float (&color)[3], float alpha)
{
    mColor[0] = color[0];
    mColor[1] = color[1];
    mColor[2] = color[2];
    mColor[3] = alpha;
}

void ScreenTextureSource::SetSourceViewOffset(float x, float y)
{
    mOffset[0] = x;
    mOffset[1] = y;
}

cTexture* ScreenTextureSource::GetTexture() const
{
    // The kind 4 texture is held outside the list, so the key lookup below would not find it.
    if (mRole == Role::Texture && mKind == 4)
        return mKind4Texture;
    if (mKey == ScreenSourceKey{kCameraSnapshotKey, 0})
        return mCameraSnapshot;
    const auto found = mTextureMap.find(mKey);
    return found == mTextureMap.end() ? nullptr : mTextures[size_t(found->second)];
}

void ScreenTextureSource::Draw()
{
    if (!mActive)
        return;
    ScreenSourceDraw draw;
    draw.mTexture = GetTexture();
    // The texture role draws with its kind, 4 or 5, as the index. A variant source with a texture
    // moves up by six, so 0..3 become 6..9.
    if (mRole == Role::Texture)
    {
        draw.mOwnViewer = true;
        draw.mOffset[0] = mOffset[0];
        draw.mOffset[1] = mOffset[1];
        draw.mVariantIndex = mKind;
    }
    else
        draw.mVariantIndex = mVariantIndex + (draw.mTexture ? 6 : 0);
    if (draw.mVariantIndex < 0 || draw.mVariantIndex >= kVariantCount)
        return;
    draw.mVariant = mVariants[size_t(draw.mVariantIndex)];
    for (int i = 0; i < 4; ++i)
        draw.mColor[i] = mColor[i];
    mServices->DrawSource(draw);
}

} // namespace OV::Graphics
