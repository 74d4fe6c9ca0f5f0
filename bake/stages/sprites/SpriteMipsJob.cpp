/*
 * Builds a sprite sheet's mip levels and compresses them in small steps on a job, then puts the
 * finished chain into a reply message. The first step builds all the levels; with a format of 0 or
 * more, each later step compresses one of them, while a negative format delivers the levels
 * uncompressed. A step returns true once the chain is in the reply, which ends the work.
 */
#include "bake/stages/sprites/SpriteMipsJob.h"

#include "bake/stages/sprites/SpriteOutputs.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "graphics/core/textures/ImageLevel.h"
#include "graphics/core/textures/MipChain.h"
#include "graphics/core/textures/SteppedImageWork.h"

namespace BakeSprites {
namespace {

using OV::Graphics::cImageLevel;
using OV::Graphics::cMipChain;

class cSpriteMipsWork final : public OV::Graphics::cSteppedImageWork
{
public:
    cSpriteMipsWork(cImageLevel* image, int32_t format, int32_t quality, size_t firstLevel, uint32_t messageId,
                    OV::MessageBasicRC* reply)
        : cSteppedImageWork(messageId, reply), mImage(image), mReply(reply), mFormat(format), mQuality(quality),
          mFirstLevel(firstLevel)
    {
        mImage->AddRef();
    }
    // Work dropped partway still holds some of these, so each is released only if present.
    ~cSpriteMipsWork() override
    {
        if (mImage)
            mImage->Release();
        if (mLevels)
            mLevels->Release();
        if (mCompressed)
            mCompressed->Release();
    }

protected:
    // The chain first; then one level compressed a step.
    bool Step() override
    {
        if (!mBuilt) {
            mBuilt = true;
            const bool built = BuildSpriteLevels(mImage, &mLevels, mFirstLevel);
            // The source image is not needed once the levels exist; the null keeps the destructor
            // from releasing it a second time.
            mImage->Release();
            mImage = nullptr;
            if (!built)
                return Deliver(nullptr);
            // A negative format means no compression: the work ends in this first step.
            if (mFormat < 0)
                return Deliver(mLevels);
            mCompressed = cMipChain::Create();
            return false;
        }
        // The chain takes the new level's reference.
        mCompressed->mLevels.push_back(CompressSpriteLevel(mLevels->mLevels[mNext], mFormat, mQuality));
        // With 3 levels, mNext becomes 1, 2, then 3, and the third compression delivers; counting
        // the build, that makes 4 steps.
        return ++mNext == mLevels->mLevels.size() ? Deliver(mCompressed) : false;
    }
    Zo::COM::IRefCount* Result() const override { return mFormat < 0 ? mLevels : mCompressed; }

private:
    // The last step: the chain goes into the reply before it is posted.
    bool Deliver(cMipChain* chain)
    {
        // A null chain, from a failed build, is set as well, so the reply still goes out but with
        // an empty slot.
        mReply->SetObjectParam(0, chain);
        return true;
    }

    cImageLevel* mImage;
    OV::MessageBasicRC* mReply; // the base's reference
    int32_t mFormat, mQuality;
    size_t mFirstLevel;
    bool mBuilt = false;
    size_t mNext = 0;
    cMipChain* mLevels = nullptr;
    cMipChain* mCompressed = nullptr;
};

} // namespace

cJob* QueueSpriteMips(cImageLevel* image, int32_t format, int32_t quality, size_t firstLevel, uint32_t messageId,
                      OV::MessageBasicRC* reply)
{
    if (!image || !reply)
        return nullptr;
    auto* work = new cSpriteMipsWork(image, format, quality, firstLevel, messageId, reply);
    return OV::Graphics::cSteppedImageWork::Queue(work, "sprite sheet mips");
}

} // namespace BakeSprites
