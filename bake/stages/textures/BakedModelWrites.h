#pragma once
// The writes that end a model's texture bake once its maps are stored: the baked meshes are
// marked, the baked model's texture set made, and the writes started as one chain of jobs
// whose last link is the write notifier, so kMsgBakeWriteDone comes after every write:
//   the level-of-detail model (when the meshes are written) under the group with second byte
//   "~" (0x7E), with the texture set; its level, from the model's distance, is logged, as the
//   model record has no slot for it;
//   with the high-detail flag (0x100), the template list (0x4529F96F) of the part-set group
//   (second byte "q", 0x71) copied under the model's instance there, the high-detail results
//   copied into the model's list, and the high-detail meshes written under the part-set group;
//   the baked meshes under the model's group with the texture set and the part-set key.
// The write started last runs first: each write is handed the job that must run after it
// (the notifier for the first, then the first job of the write before), which it submits.

#include "bake/BakeRequest.h"

#include "Core/AxlKernel/memory/IRefCount.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

#include <atomic>
#include <functional>
#include <cstdint>
#include <vector>

class cJob;
class cMaterialInfo;
class cMeshData;
class cPropertyList;
class cTextureManager;
class IJobManager;

namespace BakeTextures {

// After every write of a bake: slot 0 the model's instance, slot 1 its group.
inline constexpr uint32_t kMsgBakeWriteDone = 0x029D3C4Cu;
inline constexpr uint32_t kMeshIdBaked = 0x09CFF27Cu;    // every baked mesh
inline constexpr uint32_t kMeshIdLodLevel = 0x407DFDDBu; // every mesh of the level-of-detail model
inline constexpr uint32_t kTemplateListInstance = 0x4529F96Fu;

// The group of the level-of-detail model (second byte "~") and the part-set group ("q").
inline uint32_t LodModelGroup(uint32_t group) { return Bake::WithVariant(group, Bake::kVariantSource); }
inline uint32_t PartSetGroup(uint32_t group) { return Bake::WithVariant(group, Bake::kVariantPartSet); }

// One write: meshes as the model of (instance, group).
struct sBakedMeshWrite
{
    const char* mWhat = "";                  // for the log
    std::vector<cMeshData*> mMeshes;         // not owned: the writer takes what it keeps
    uint32_t mInstance = 0;
    uint32_t mGroup = 0;
    cMaterialInfo* mTextureSet = nullptr;    // not owned; null: the meshes' own materials
    bool mHasSecondKey = false;
    Zo::ResourceKey mSecondKey;              // the part-set key of the baked meshes' write
};

// The program's model writer (its builds and saves). Main thread.
class IBakedModelWriter
{
public:
    // Marks every vertex of the mesh with the id; false when it cannot.
    virtual bool MarkMesh(cMeshData& mesh, uint32_t id) = 0;
    // Starts the write. after (created, not submitted) is made to wait for the write's end
    // and submitted. With first, the write's first job goes there unsubmitted (one
    // reference); without, the writer submits it. False, with nothing started and after left
    // unsubmitted, when the write cannot start.
    virtual bool StartMeshWrite(const sBakedMeshWrite& write, cJob* after, cJob** first) = 0;
    // Saves the list under (instance, group); false when it cannot.
    virtual bool SaveList(cPropertyList* list, uint32_t instance, uint32_t group) = 0;
    // The high-detail results of the part-set list copied into the model's list of
    // (instance, group) (run by a main-thread job of the chain); false when a list is missing.
    virtual bool CopyHiresResults(uint32_t instance, uint32_t group) = 0;
    // Calls done once what the writes started has reached its database (default: at once);
    // done runs on the main thread.
    virtual void AfterWrites(const Zo::ResourceKey& model, std::function<void()> done)
    {
        (void)model;
        done();
    }
    // The textures the texture set takes its maps from (null: the slots stay empty).
    virtual cTextureManager* GetTextureManager() { return nullptr; }

protected:
    ~IBakedModelWriter() = default;
};

// Posts kMsgBakeWriteDone naming the model (instance in slot 0, group in slot 1). Posted, not
// sent: it may be called on a job thread, and the handlers run on the main thread.
void PostBakeWriteDone(uint32_t instance, uint32_t group);

// The write notifier: the chain's last job. Its job (main thread) marks it as run and posts
// kMsgBakeWriteDone; let go without having run (its chain cancelled), it posts the message
// too. The message carries the model's instance and group in slots 0 and 1, so a bake that
// has moved on can tell a notice that is not its own.
class cBakeWriteNotifier final : public Zo::tCounted<Zo::COM::IRefCount>
{
public:
    cBakeWriteNotifier(uint32_t instance, uint32_t group);
    bool HasRun() const { return mRun.load(std::memory_order_acquire) != 0; }
    // The job's body (user data: the notifier).
    static bool Run(cJob* job, void* user);

private:
    ~cBakeWriteNotifier() override;
    void Notify();

    uint32_t mInstance;
    uint32_t mGroup;
    std::atomic<uint8_t> mRun{0};
    std::atomic<uint8_t> mNotified{0};
};

struct sBakedModelWrites
{
    Zo::ResourceKey mModel;                 // instance and group of the baked model
    uint16_t mFlags = 0;                    // the queue entry's flags (Bake::kBakeHighRes: high detail)
    std::vector<cMeshData*> mMeshes;        // the baked meshes (not owned; marked in place)
    std::vector<cMeshData*> mHiresMeshes;   // the high-detail meshes (not owned; marked)
    cMaterialInfo* mTextureSet = nullptr;   // not owned
    bool mWriteMeshes = true;               // also the level-of-detail model
    float mLodDistance = 25.0f;             // gives the level logged (the model record has no slot for it)
};

// Starts the chain under one lock of the job manager. False when the baked meshes' write (or
// with the high-detail flag, the high-detail write) cannot start; the notifier still posts
// its message once whatever was started has ended.
bool StartBakedModelWrites(IJobManager& jobs, IBakedModelWriter& writer, const sBakedModelWrites& writes);

// The level-of-detail distance of the model's list (float 0x00F9EFB9, 25 when absent). The
// level made from it is logged with the writes; the model record has no slot to keep it.
float LodDistanceOf(const cPropertyList* modelList);

} // namespace BakeTextures
