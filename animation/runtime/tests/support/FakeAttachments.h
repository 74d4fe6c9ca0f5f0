/*
 * Records what the code under test does to attached objects, voices and models, in public fields
 * that tests read back or set beforehand. FakeVoices and FakeModels install themselves as the
 * global service when constructed and clear it when destroyed, so at most one of each should live
 * at a time. Releasing, stopping or destroying something only changes its recorded state, and the
 * entry stays readable afterwards.
 */
#pragma once
// Recording stand-ins for what attachment entries hold: an attached object that keeps its
// transform, parameters, stops and reference count, and the audio system's voices with their
// playing state, position, level, stops and releases, and the model world's models with their
// key, placement and whether they still live.

#include "animation/runtime/attachments/AttachedObject.h"
#include "audio/game/IAttachmentVoices.h"
#include "graphics/world/IAttachmentModels.h"
#include "graphics/core/maths/Transform.h"

#include <map>
#include <vector>

class FakeAttachedObject final : public IAttachedObject
{
public:
    int32_t AddRef() override { return ++mRefs; }
    // Reaching zero does not delete the object: the test owns it and can check mRefs for a
    // balanced count, where 0 means every AddRef was matched.
    int32_t Release() override { return --mRefs; }
    bool IsActive() override { return mActive; }
    void GetTransform(Transform& out) override { out.Copy(mTransform); }
    void SetTransform(const Transform& transform) override
    {
        mTransform.Copy(transform);
        // Counts writes even when the transform is unchanged, so a test can tell a repeated write
        // from none.
        ++mTransformWrites;
    }
    void SetFloatParameter(uint32_t id, float value, int32_t) override { mFloats[id] = value; }
    void SetVectorParameter(uint32_t id, const float value[3], int32_t) override
    {
        mVectors[id] = {value[0], value[1], value[2]};
    }
    bool Stop(bool hard) override
    {
        mStops.push_back(hard);
        // A hard and a soft stop both end activity at once; only the flag kept in mStops tells
        // them apart.
        mActive = false;
        return true;
    }
    void NotifyUpdate(int32_t flag) override { mNotifications.push_back(flag); }

    int32_t mRefs = 0;
    bool mActive = true;
    Transform mTransform;
    int mTransformWrites = 0;
    std::map<uint32_t, float> mFloats;
    std::map<uint32_t, std::vector<float>> mVectors;
    std::vector<bool> mStops;
    std::vector<int32_t> mNotifications;
};

class FakeVoices final : public Audio::IAttachmentVoices
{
public:
    FakeVoices() { Audio::SetAttachmentVoices(this); }
    ~FakeVoices() override { Audio::SetAttachmentVoices(nullptr); }

    struct Voice
    {
        bool playing = true;
        float level = 0.5f;
        std::vector<std::vector<float>> positions;
        std::vector<bool> stops;
        int releases = 0;
    };

    // operator[] creates the voice on first mention, so an id that no test set up counts as
    // playing, with level 0.5, and appears in mVoices just from being asked about.
    bool IsPlaying(uint32_t voice) override { return mVoices[voice].playing; }
    void SetPosition(uint32_t voice, const float p[3]) override { mVoices[voice].positions.push_back({p[0], p[1], p[2]}); }
    float GetLevel(uint32_t voice) override { return mVoices[voice].level; }
    void Stop(uint32_t voice, bool hard) override
    {
        mVoices[voice].stops.push_back(hard);
        mVoices[voice].playing = false;
    }
    // Only counts. The voice keeps its playing state, and a value above 1 shows a double release.
    void Release(uint32_t voice) override { ++mVoices[voice].releases; }

    std::map<uint32_t, Voice> mVoices;
};

class FakeModels final : public IAttachmentModels
{
public:
    FakeModels() { SetAttachmentModels(this); }
    ~FakeModels() override { SetAttachmentModels(nullptr); }

    struct Model
    {
        uint32_t instance = 0;
        uint32_t group = 0;
        bool alive = true;
        std::vector<std::vector<float>> positions;
        Matrix3 rotation;
    };

    Handle CreateModel(uint32_t instance, uint32_t group) override
    {
        // A refusal returns 0 and uses up no handle. Real handles start at 1 because mLast is
        // incremented first, so 0 never names a model.
        if (mRefuse)
            return 0;
        const Handle handle = ++mLast;
        mModels[handle].instance = instance;
        mModels[handle].group = group;
        return handle;
    }
    void PlaceModel(Handle model, const float position[3], const Matrix3& rotation) override
    {
        // Uses find instead of operator[] so that an unknown handle does not create a model.
        // Placing a destroyed model is ignored, which leaves its positions as they were when it
        // died.
        const auto found = mModels.find(model);
        if (found == mModels.end() || !found->second.alive)
            return;
        found->second.positions.push_back({position[0], position[1], position[2]});
        found->second.rotation = rotation;
    }
    void DestroyModel(Handle model) override
    {
        const auto found = mModels.find(model);
        // The entry is kept and its handle is not given out again, so tests can still look at a
        // dead model. Destroying an unknown handle, or the same one twice, does nothing.
        if (found != mModels.end())
            found->second.alive = false;
    }

    std::map<Handle, Model> mModels;
    Handle mLast = 0;
    bool mRefuse = false;
};
