#include "simulator/core/tests/support/TestNeighbours.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "gameplay/IObjectManager.h"
#include "simulator/assets/Asset.h"
#include "simulator/core/GameObject.h"

#include <cstdio>

namespace SimTest {

std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

namespace {

std::string LevelName(const OV::cAsset* level)
{
    return level ? Hex(level->mId) : "none";
}

std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

class cRecordingReplayState : public IReplayState
{
public:
    cRecordingReplayState(std::vector<std::string>& log, Zo::IO::FileStream& stream) : mLog(log), mStream(stream)
    {
        mStream.AddRef();
    }
    void RecordPlayerPresent(uint32_t index) override { mLog.push_back("present " + std::to_string(index)); }
    void RecordPlayerRemoved(uint32_t index) override { mLog.push_back("removed " + std::to_string(index)); }
    void Release() override
    {
        mLog.push_back("release");
        mStream.Close();
        mStream.Release();
        delete this;
    }

private:
    std::vector<std::string>& mLog;
    Zo::IO::FileStream& mStream;
};

} // namespace

void cTestGameWorld::LoadLevel(OV::cAsset* level, uint32_t seedLow, uint32_t seedHigh)
{
    mLog.push_back("load " + LevelName(level) + " " + Hex(seedLow) + " " + Hex(seedHigh));
    if (mPlaceMarkers)
        mPlaceMarkers(level, seedLow, seedHigh);
}

uint32_t cTestGameWorld::GetObjectsInRadius(const float centre[3], float radius, uint32_t* out, uint32_t maxCount,
                                            uint32_t flags, uint32_t kindMask)
{
    mLog.push_back("radius " + Number(radius) + " " + std::to_string(maxCount) + " " + std::to_string(flags) + " " +
                   Hex(kindMask));
    if (!mObjects)
        return 0;
    uint32_t count = 0;
    int32_t index = mObjects->FirstIndex();
    while (cGameObject* object = mObjects->NextObject(index)) {
        if (count >= maxCount)
            break;
        const float dx = object->mPosition.x - centre[0];
        const float dy = object->mPosition.y - centre[1];
        const float dz = object->mPosition.z - centre[2];
        if (dx * dx + dy * dy + dz * dz <= radius * radius)
            out[count++] = object->mHandle;
    }
    return count;
}

const void* cTestGameWorld::FindMarker(uint32_t markerId)
{
    auto it = mMarkers.find(markerId);
    return it == mMarkers.end() ? nullptr : it->second;
}

void cRecordingPhysicsWorld::SetGravity(float gravity)
{
    mLog.push_back("SetGravity " + Number(gravity));
}

void cRecordingPhysicsWorld::LoadLevel(OV::cAsset* level, int32_t flags)
{
    mLog.push_back("LoadLevel " + LevelName(level) + " " + std::to_string(flags));
}

void cRecordingPhysicsWorld::AddObject(cGameObject& object, int32_t physicsType, const Zo::ResourceKey& physicsKey,
                                       float density)
{
    mLog.push_back("AddObject " + Hex(object.mHandle) + " " + std::to_string(physicsType) + " " +
                   Hex(physicsKey.mInstance) + " " + Number(density));
}

void cRecordingPhysicsWorld::RemoveObject(cGameObject& object)
{
    mLog.push_back("RemoveObject " + Hex(object.mHandle));
}

void cRecordingPhysicsWorld::ActivateObject(cGameObject& object)
{
    mLog.push_back("ActivateObject " + Hex(object.mHandle));
}

void cRecordingScriptSystem::Init(uint32_t threadSlots, uint32_t creationValue, uint32_t heapBytes)
{
    mLog.push_back("Init " + std::to_string(threadSlots) + " " + std::to_string(creationValue) + " " +
                   std::to_string(heapBytes));
}

void cRecordingScriptSystem::InitShared(uint32_t threadSlots, uint32_t creationValue, IScriptSystem&)
{
    mLog.push_back("InitShared " + std::to_string(threadSlots) + " " + std::to_string(creationValue));
}

IReplayState* cRecordingReplayWriters::CreateWriter(Zo::IO::FileStream& stream, cGameSimulator&, uint32_t a, uint32_t b,
                                                    uint32_t levelId, uint32_t seedLow, uint32_t seedHigh)
{
    mLog.push_back("create " + std::to_string(a) + " " + std::to_string(b) + " " + Hex(levelId) + " " + Hex(seedLow) +
                   " " + Hex(seedHigh));
    return new cRecordingReplayState(mLog, stream);
}

void cRecordingAbilityEvents::SendAbilityEventToObject(uint32_t kind, uint32_t objectHandle)
{
    mLog.push_back("event " + Hex(kind) + " " + Hex(objectHandle));
}

void cRecordingAbilityEvents::EndAbilityInstances(cGameObject& object, uint32_t abilityId)
{
    mLog.push_back("end " + Hex(abilityId) + " " + Hex(object.mHandle));
}

uint32_t cRecordingAbilityEvents::StartAbilityInstance(uint32_t abilityId, cGameObject& target, cGameObject& caster,
                                                       const void* source)
{
    mLog.push_back("start " + Hex(abilityId) + " " + Hex(target.mHandle) + " " + Hex(caster.mHandle));
    mSources.push_back(source);
    return uint32_t(mSources.size());
}

bool cRecordingAbilityEvents::HasInstanceFromSource(cGameObject&, const void* source)
{
    for (const void* s : mSources)
        if (s == source)
            return true;
    return false;
}

} // namespace SimTest
