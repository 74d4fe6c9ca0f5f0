#pragma once
// A model writer for the stage tests: it records the marks, the writes started and the lists
// saved, and gives each write one job that notes its name in the run order when it runs.

#include "bake/stages/textures/BakedModelWrites.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IJobManager.h"
#include "graphics/core/textures/MITextureSet.h"
#include "graphics/core/textures/MaterialInfo.h"

#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace BakeWritesTest {

struct sStartedWrite
{
    std::string mWhat;
    uint32_t mInstance = 0;
    uint32_t mGroup = 0;
    std::vector<cMeshData*> mMeshes;
    cMaterialInfo* mTextureSet = nullptr;
    bool mHasSecondKey = false;
    Zo::ResourceKey mSecondKey;
    std::vector<uint32_t> mSetEntries; // the texture set's entry ids as handed over
    uint32_t mSetSlots = 0;            // the slots of its texture set entry
};

class cRecordingModelWriter final : public BakeTextures::IBakedModelWriter
{
public:
    bool MarkMesh(cMeshData& mesh, uint32_t id) override
    {
        mMarks.push_back({&mesh, id});
        return true;
    }
    bool StartMeshWrite(const BakeTextures::sBakedMeshWrite& write, cJob* after, cJob** first) override
    {
        if (write.mWhat == mRefused)
            return false;
        mStarted.push_back({write.mWhat, write.mInstance, write.mGroup, write.mMeshes, write.mTextureSet,
                            write.mHasSecondKey, write.mSecondKey, {}, 0});
        if (write.mTextureSet)
            for (const cMaterialInfoData* entry : write.mTextureSet->GetEntries())
            {
                mStarted.back().mSetEntries.push_back(entry->mId);
                if (entry->mId == kShaderDataTextureSet)
                    mStarted.back().mSetSlots = static_cast<const cMITextureSetData*>(entry)->mSet.mCount;
            }
        IJobManager* jobs = GetJobManager();
        cJob* job = nullptr;
        if (!jobs || !jobs->CreateJob(&job) || !job)
            return false;
        mSteps.push_back({this, write.mWhat});
        job->mFunction = &RunWrite;
        job->mUserData = &mSteps.back();
        after->AddDependency(job);
        after->Submit();
        if (first)
            *first = job; // the caller's reference
        else
        {
            job->Submit();
            job->Release();
        }
        return true;
    }
    bool SaveList(cPropertyList* list, uint32_t instance, uint32_t group) override
    {
        mSaved.push_back({list, {instance, 0, group}});
        return true;
    }
    bool CopyHiresResults(uint32_t instance, uint32_t group) override
    {
        Ran("high-detail results");
        mCopied.push_back({instance, 0, group});
        return true;
    }

    // Forgets everything (no write of it may still be running).
    void Reset()
    {
        mMarks.clear();
        mStarted.clear();
        mSaved.clear();
        mCopied.clear();
        mSteps.clear();
        std::lock_guard<std::mutex> lock(mMutex);
        mRan.clear();
    }
    void Ran(const std::string& what)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mRan.push_back(what);
    }
    std::vector<std::string> RunOrder()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mRan;
    }

    std::vector<std::pair<cMeshData*, uint32_t>> mMarks;
    std::vector<sStartedWrite> mStarted;
    std::vector<std::pair<cPropertyList*, Zo::ResourceKey>> mSaved;
    std::vector<Zo::ResourceKey> mCopied;
    std::string mRefused; // the write that cannot start

private:
    struct sStep
    {
        cRecordingModelWriter* mWriter;
        std::string mWhat;
    };
    static bool RunWrite(cJob*, void* user)
    {
        auto* step = static_cast<sStep*>(user);
        step->mWriter->Ran(step->mWhat);
        return true;
    }

    std::deque<sStep> mSteps;
    std::mutex mMutex;
    std::vector<std::string> mRan;
};

} // namespace BakeWritesTest
