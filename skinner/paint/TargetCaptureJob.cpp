/*
 * Carries one paint target through read-back, mip chain, optional compression and texture
 * creation, driven by messages. Queue starts the read-back; its reply leads to StartChain, then
 * ChainReady, then Finish. With a job manager the two middle stages run as jobs that answer with
 * this object as the message; a stage that cannot be queued runs in place and continues by direct
 * call. Jobs write straight into mLevels and mCompressed, so this object must outlive them and
 * those members must stay put meanwhile.
 */
#include "skinner/paint/TargetCaptureJob.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/trace/TraceHelper.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IJobManager.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/textures/DDSWriter.h"
#include "graphics/core/textures/DXTCompressor.h"
#include "graphics/core/textures/ImageData.h"
#include "graphics/core/textures/ImageLevel.h"
#include "graphics/core/textures/MipChain.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "skinner/paint/IPaintContext.h"
#include "skinner/paint/SkinPainter.h"

#include <cstring>

namespace Skinner {

using OV::Graphics::cImageLevel;
using OV::Graphics::cMipChain;

namespace {

// One list serves both registering and unregistering, so the two cannot drift apart.
constexpr uint32_t kMessages[3] = {kMsgCaptureReadBack, kMsgCaptureChainDone, kMsgCaptureLevelDone};
// Shared by all capture jobs and read only when a job finishes, so a package set while a capture
// is under way still applies to it.
IDatabase* gSavePackage = nullptr;

cTextureManager* TextureManager()
{
    cGraphicsSystem* system = GetGraphicsSystem();
    return system ? system->GetTextureManager() : nullptr;
}

// The 4 x 4 white level used when a read-back carries no image.
cImageLevel* FallbackLevel()
{
    cImageLevel* level = cImageLevel::Create(4, 4, OV::Graphics::kImageARGB);
    std::memset(level->mPixels.data(), 0xFF, level->mPixels.size());
    return level;
}

} // namespace

void cTargetCaptureJob::SetSavePackage(IDatabase* package)
{
    gSavePackage = package;
}

cTargetCaptureJob::cTargetCaptureJob(IPaintContext* context, int32_t target, int32_t outputInstance,
                                     int32_t outputGroup, bool save, const PaintCaptureSettings& settings)
    : cPaintJob(context), mOutputInstance(outputInstance), mOutputGroup(outputGroup), mSettings(settings), mSave(save)
{
    mLevels = cMipChain::Create();
    // Without a painter or a target mSource stays null, and Queue then ends the job at once.
    if (cSkinPainter* painter = Painter())
        if (cPaintTarget* t = painter->GetTarget(target))
            TexturePtrAssign(mSource, t->GetTexture());
}

cTargetCaptureJob::~cTargetCaptureJob()
{
    // Leave the message server first, so no reply is delivered to a job whose levels are already
    // released.
    Unregister();
    for (cImageLevel* level : mCompressed)
        if (level)
            level->Release();
    if (mLevels)
        mLevels->Release();
    TexturePtrAssign(mSource, nullptr);
    if (mResult)
        mResult->DropUse();
}

void cTargetCaptureJob::Unregister()
{
    // A null mServer means not registered, which makes a second call harmless: Finish unregisters,
    // and the destructor calls this again.
    if (!mServer)
        return;
    for (uint32_t id : kMessages)
        mServer->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), id, Zo::Messaging::kPriorityAny);
    mServer = nullptr;
}

void cTargetCaptureJob::Queue()
{
    if (IsDone())
        return;
    mServer = GetMessageManager();
    // Handlers go in before the read-back is requested, so its reply cannot be missed.
    if (mServer)
        for (uint32_t id : kMessages)
            mServer->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), id);
    cTextureManager* textures = TextureManager();
    cImageData* none = nullptr;
    if (!mSource || !mServer || !textures || !textures->ReadTextureImage(mSource, none, true, 0))
    {
        ZO_TRACE("SkinPaint", Zo::Trace::kLevelInfo, "capture of 0x%08x!0x%08x: %s; no texture", unsigned(mOutputGroup),
                 unsigned(mOutputInstance),
                 !mSource ? "no paint target" : !mServer || !textures ? "no message or texture manager"
                                                                      : "the target could not be read back");
        SetDone();
    }
}

bool cTargetCaptureJob::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    if (IsDone())
        return false;
    // Chain and level replies carry the job itself as the message, so comparing addresses tells
    // its own replies from those of other captures. The read-back reply is a separate message and
    // is matched by the source's raster instead.
    const bool mine = message == static_cast<Zo::Messaging::IMessageRC*>(this);
    if (messageId == kMsgCaptureReadBack && message && !mine)
    {
        auto* basic = static_cast<OV::MessageBasicRC*>(message);
        if (!mSource || basic->GetPointer(3) != mSource->GetRaster())
            return false; // another texture's read-back
        cImageLevel* level = cTextureManager::LevelOfImage(basic->GetObjectParam<cImageData>(0));
        StartChain(level ? level : FallbackLevel());
    }
    else if (messageId == kMsgCaptureChainDone && mine)
        ChainReady();
    else if (messageId == kMsgCaptureLevelDone && mine)
    {
        // Levels may finish in any order; only the count matters, and the last one triggers
        // Finish.
        if (++mLevelsDone == int32_t(mCompressed.size()))
            Finish();
    }
    return false;
}

// Takes over one use of level0 and gives it back on both ways out.
void cTargetCaptureJob::StartChain(cImageLevel* level0)
{
    if (mLevels)
        mLevels->Release();
    mLevels = nullptr;
    const bool bleed = mSettings.mMipOption != 0;
    auto build = bleed ? &OV::Graphics::BuildMipChainWithBleeding : &OV::Graphics::BuildMipChain;
    // If the queued build is accepted, ChainReady follows by message. If there is no job manager
    // or the build is refused, the same builder runs in place, with message 0 and no receiver, and
    // ChainReady is called directly.
    if (GetJobManager() && build(level0, &mLevels, kMsgCaptureChainDone, this))
    {
        level0->Release();
        return;
    }
    if (!build(level0, &mLevels, 0, nullptr) || !mLevels)
    {
        // A level the chain cannot start from is captured alone.
        if (mLevels)
            mLevels->Release();
        mLevels = cMipChain::Create();
        mLevels->Add(level0);
    }
    level0->Release();
    ChainReady();
}

void cTargetCaptureJob::ChainReady()
{
    if (!mLevels)
        mLevels = cMipChain::Create();
    // Dropping the largest level halves the texture size, for example 512 to 256. A chain with a
    // single level keeps it, so this never empties the chain.
    if (mSettings.mDropTopLevel != 0 && mLevels->mLevels.size() > 1)
    {
        mLevels->mLevels.front()->Release();
        mLevels->mLevels.erase(mLevels->mLevels.begin());
    }
    // The code holds format and quality in one number: from 100 DXT1, from 300 DXT3, from 500
    // DXT5, with the rest as quality 0 to 99. 350 is DXT3 at quality 50. 99 names no format and
    // 420 gives quality 120, so both leave the levels uncompressed.
    const int32_t code = mSettings.mCode;
    int32_t kind = 0, quality = 0;
    if (code >= 500)
        kind = OV::Graphics::kImageDXT5, quality = code - 500;
    else if (code >= 300)
        kind = OV::Graphics::kImageDXT3, quality = code - 300;
    else if (code >= 100)
        kind = OV::Graphics::kImageDXT1, quality = code - 100;
    if (kind == 0 || quality > 99 || mLevels->mLevels.empty())
    {
        Finish();
        return;
    }
    const size_t count = mLevels->mLevels.size();
    // Sized once before any job starts, because each job is given the address of its own slot and
    // a later resize would move it.
    mCompressed.assign(count, nullptr);
    mLevelsDone = 0;
    const bool async = GetJobManager() != nullptr;
    // Finish clears mCompressed, so the loop must not go on once the job is done.
    for (size_t i = 0; i < count && !IsDone(); ++i)
    {
        cImageLevel* source = mLevels->mLevels[i];
        const bool edge = mSettings.mCompressOption != 0;
        if (async && OV::Graphics::CompressImage(source, &mCompressed[i], kind, quality, edge, kMsgCaptureLevelDone,
                                                 this))
            continue;
        // A level that could not be queued is compressed here and counted at once. Queued and
        // direct levels share mLevelsDone, so whichever comes last calls Finish.
        OV::Graphics::CompressImage(source, &mCompressed[i], kind, quality, edge, 0, nullptr);
        if (++mLevelsDone == int32_t(count))
            Finish();
    }
}

void cTargetCaptureJob::Finish()
{
    cMipChain* chain = mLevels;
    mLevels = nullptr;
    // With compressed levels present, a new chain made of them replaces the uncompressed one.
    // Empty slots are skipped, and the job drops its own use of each level once the chain has it.
    // Clearing the list leaves the destructor nothing to release twice.
    if (!mCompressed.empty())
    {
        if (chain)
            chain->Release();
        chain = cMipChain::Create();
        for (cImageLevel*& level : mCompressed)
        {
            if (level)
                chain->Add(level), level->Release();
            level = nullptr;
        }
        mCompressed.clear();
    }
    cTextureManager* textures = TextureManager();
    cTexture* texture = nullptr;
    if (chain && textures)
        texture = OV::Graphics::CreateTextureFromChain(textures, chain, uint32_t(mOutputInstance),
                                                       uint32_t(mOutputGroup));
    if (!texture)
        ZO_TRACE("SkinPaint", Zo::Trace::kLevelInfo, "capture of 0x%08x!0x%08x: no texture made from its levels",
                 unsigned(mOutputGroup), unsigned(mOutputInstance));
    if (texture && mSave && AppPropertyList().GetBool(kPropSaveCaptures))
    {
        const Zo::ResourceKey key{uint32_t(mOutputInstance), kCaptureTextureType, uint32_t(mOutputGroup)};
        if (!gSavePackage)
            ZO_TRACE("SkinPaint", Zo::Trace::kLevelInfo, "capture: no package for baked textures; not saved");
        else if (!OV::Graphics::WriteLevelsAsDDS(chain, key, gSavePackage))
            ZO_TRACE("SkinPaint", Zo::Trace::kLevelInfo, "capture: the DDS resource could not be written");
        textures->SetTextureModified(texture, false);
    }
    // The request may be gone by now, so it is checked first. A group whose low byte is 1 fills
    // slot 1; a low byte of 2 leaves the request untouched.
    if (texture && mContext && mContext->HasRequest())
    {
        const uint32_t output = uint32_t(mOutputGroup) & 0xFF;
        if (output <= 1)
            mContext->SetRequestTexture(int32_t(output), texture);
    }
    // Released only here, because the DDS write above still reads the levels.
    if (chain)
        chain->Release();
    mResult = texture; // the job's own use, given back when the job goes
    SetDone();
    Unregister();
}

} // namespace Skinner
