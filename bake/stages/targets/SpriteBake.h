#pragma once
// cSpriteBake: a baked model's billboard sprites. The model (by the key its list names) is
// made in a model world and drawn by the bake renderer into a 512 x 512 target as four
// orthographic sheets in turn: the first pass's top view and side atlas, then the second's.
// Each sheet is read back and its pixels handed to a job, which halves them to 256 x 256 and
// reduces them to their mip chain, compressed with the pass's format, while the next sheet is
// drawn; each chain is kept when its job's reply comes. When the four are read and their jobs
// have ended, the chains are stored as raster resources under the sprite keys, the list gets
// the keys and the half-extent and is saved, and the completion id (when not 0) is posted.
// Main thread; one bake at a time. Without a job manager a sheet's chain is made here.
//
// The capture: the 512 read-back's chain is built whole and its first level dropped, so the
// sheet's 256 image is the 512 one averaged two by two.

#include "bake/stages/textures/BakeTargets.h"
#include "graphics/core/renderer/targets/RenderTargetManager.h"
#include "graphics/world/models/ModelRecord.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

#include <array>
#include <cstdint>

class cJob;
class cModelWorld;
class cPropertyList;
class IResourceObject;
namespace OV {
class MessageBasicRC;
}
namespace OV::Graphics {
class cImageLevel;
class cMipChain;
}

namespace BakeSprites {

inline constexpr uint32_t kMsgSpriteSheetDrawn = 0xD9DD3E41u;
inline constexpr uint32_t kMsgSpriteSheetRead = 0x1D4FFEBBu;
inline constexpr uint32_t kMsgSpriteSheetCompressed = 0x98A6CEF8u;
inline constexpr uint32_t kSpriteTargetId = 0x46C01B8Fu;
inline constexpr uint32_t kSheetCount = 4;

class cSpriteBake final : public Zo::Messaging::IHandler
{
public:
    using tSaveList = bool (*)(IResourceObject* list, bool asynchronous);
    // The chains are stored through store; the list is saved through save.
    cSpriteBake(BakeTextures::IBakeTargets& store, tSaveList save);
    ~cSpriteBake();
    cSpriteBake(const cSpriteBake&) = delete;
    cSpriteBake& operator=(const cSpriteBake&) = delete;

    // False, nothing drawn and nothing posted, while a bake runs, without the list's model key,
    // when the model cannot be made in the world, or when the first sheet cannot be asked for.
    bool Start(cPropertyList* list, cModelWorld* world, uint32_t completionId);
    bool IsActive() const { return mList != nullptr; }
    float GetHalfExtent() const { return mHalfExtent; }
    // The sheets read back whose jobs have not answered yet.
    uint32_t GetSheetsCompressing() const;
    // Ends a running bake without storing or posting anything; its jobs not yet running are
    // cancelled, and what the others answer is ignored.
    void Cancel() { Stop(); }

    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override;

private:
    bool DrawSheet();
    void OnSheetDrawn();
    void OnSheetRead(Zo::Messaging::IMessageRC* message);
    // Hands the sheet's pixels to its job (or, without one, makes its chain here).
    void CompressSheet(OV::Graphics::cImageLevel* level);
    void OnSheetCompressed(Zo::Messaging::IMessageRC* message);
    // Finish once every sheet is read and every job has answered.
    void FinishWhenCompressed();
    void Finish();
    void Stop();

    BakeTextures::IBakeTargets& mStore;
    tSaveList mSave;
    cPropertyList* mList = nullptr; // one reference while active
    cModelWorld* mWorld = nullptr;  // one reference while active
    ModelHandle mModel = kNoModel;
    Zo::ResourceKey mKey;
    float mHalfExtent = 0.0f;
    uint32_t mCompletionId = 0;
    uint32_t mSheet = 0;
    RenderTargetHandle mTarget;
    std::array<OV::Graphics::cMipChain*, kSheetCount> mHolders{};
    // A sheet's job and the reply it posts (one reference each) until the reply comes.
    std::array<cJob*, kSheetCount> mJobs{};
    std::array<OV::MessageBasicRC*, kSheetCount> mReplies{};
};

} // namespace BakeSprites
