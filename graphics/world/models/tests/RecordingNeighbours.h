/*
 * Turns calls into short text lines that a test can compare as one vector. RecordingEffects makes
 * itself the effects manager while it lives, and the RecordingEffect objects it creates write into
 * its log, so creation and later calls stand in one sequence. It must therefore outlive those
 * objects. RecordingLighting is handed to a world by the test and keeps lights and model lighting
 * in separate lists. Numbers are cut to whole ones in the text, so 2.9 is logged as 2.
 */
#pragma once
// Recording stand-ins for the effects system and the lighting environment: every call a
// model world makes is written to one log, in order.

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/effects/EffectsManager.h"
#include "graphics/core/maths/Transform.h"
#include "effects/IEffectsWorld.h"
#include "graphics/lighting/ILightingEnvironment.h"

#include <string>
#include <vector>

namespace ModelWorldTest {

// Starts with no references: the AddRef in CreateEffect makes the first, and the Release that
// reaches 0 deletes the object. The log belongs to the creator and is only pointed to.
class RecordingEffect final : public IEffectInstance
{
public:
    RecordingEffect(std::vector<std::string>* log, uint32_t key) : mLog(log), mKey(key) {}
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override
    {
        // Kept in a local because the member can't be read once the object is deleted.
        const int32_t left = --mRefs;
        if (left == 0)
            delete this;
        return left;
    }
    bool StartEffect(int32_t mode) override { return Note("start", mode); }
    bool StopEffect(int32_t mode) override { return Note("stop", mode); }
    // The x of the placement.
    void SetTransform(const Transform& transform) override { Note("place", int32_t(transform.mPosition[0])); }
    void SetHidden(bool hidden) override { Note("hide", hidden); }
    void SetOwner(int32_t kind, void*) override { Note("owner", kind); }
    // Answers true when a is not 0.
    bool ForwardedCall(int32_t which, intptr_t a, intptr_t b) override
    {
        // For key 6, which 2, a 5 and b 9 the line is "effect 6 call2 5 9". The joined string is a
        // temporary that lives until the call ends, so passing its characters is fine.
        Note(("call" + std::to_string(which) + " " + std::to_string(a)).c_str(), int32_t(b));
        return a != 0;
    }

private:
    // Returns true so that StartEffect and StopEffect can log and report success in one step.
    bool Note(const char* what, int32_t value)
    {
        mLog->push_back("effect " + std::to_string(mKey) + " " + what + " " + std::to_string(value));
        return true;
    }
    std::vector<std::string>* mLog;
    uint32_t mKey;
    int32_t mRefs = 0;
};

// Effects exist for even keys.
class RecordingEffects final : public EffectsManager, public IEffectsWorld
{
public:
    // Remembers the manager it replaces. When two of these overlap, the later one has to go first,
    // or the wrong manager is put back.
    RecordingEffects() : mPrevious(GetEffectsManager()) { SetEffectsManager(this); }
    ~RecordingEffects() { SetEffectsManager(mPrevious); }
    void Update(float, float) override {}
    void SetEffectFlag(int32_t, bool) override {}
    int32_t ListDependencies(uint32_t, uint32_t, PreloadItem*, int32_t) override { return 0; }
    void SetParticleMotionCallback(int32_t, ParticleMotionCallback) override {}
    bool HasEffect(uint32_t key) override { return key % 2 == 0; }
    IEffectsWorld* GetDefaultEffectsWorld() override { return this; }
    // A fixed count: tests make this object as a local, so a Release must not delete it.
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    bool CreateEffect(uint32_t key, IEffectInstance*& out) override
    {
        // An odd key leaves both the out pointer and the log untouched.
        if (key % 2 != 0)
            return false;
        out = new RecordingEffect(&log, key);
        // This reference is the caller's, who ends the effect's life by releasing it.
        out->AddRef();
        log.push_back("create " + std::to_string(key));
        return true;
    }
    std::vector<std::string> log;

private:
    EffectsManager* mPrevious;
};

class RecordingLighting final : public ILightingEnvironment
{
public:
    int32_t AddRef() override { return ++mRefs; }
    // Counts but does not delete at 0, since the owner is the test's scope.
    int32_t Release() override { return --mRefs; }
    int32_t AddLight(const float position[3], const float* colour, float intensity, float radius) override
    {
        // Colours have a list of their own, as the text line leaves them out.
        colours.push_back({colour[0], colour[1], colour[2]});
        log.push_back("add " + std::to_string(int(position[0])) + " " + std::to_string(int(intensity)) + " " +
                      std::to_string(int(radius)));
        // Handles run 10, 11, 12 and are not reused after a removal, so a logged number names one
        // light.
        return mNext++;
    }
    void MoveLight(int32_t light, const float position[3]) override
    {
        log.push_back("move " + std::to_string(light) + " " + std::to_string(int(position[0])));
    }
    void RemoveLight(int32_t light) override { log.push_back("remove " + std::to_string(light)); }
    // Records of the models' lighting: acquired, moved and released, by x of the centre.
    void* AcquireModelLighting(float, const float* centre, const void*) override
    {
        records.push_back("acquire " + std::to_string(int(centre[0])));
        // By default there is no record to give. With giveRecords set, every caller gets the same
        // address.
        return giveRecords ? &mRecord : nullptr;
    }
    void MoveModelLighting(float, const float* centre, void*) override
    {
        records.push_back("move " + std::to_string(int(centre[0])));
    }
    void ReleaseModelLighting(void*) override { records.push_back("release"); }
    std::vector<std::string> records;
    bool giveRecords = false;
    void Prepare(IViewer*) override {}
    std::vector<std::string> log;
    std::vector<std::vector<float>> colours; // of each added light

private:
    int32_t mRefs = 0;
    int32_t mNext = 10;
    void* mRecord[2] = {};
};

} // namespace ModelWorldTest
