/*
 * Stands in for the scene through ICollectionRoomWorld with no engine behind it. A test fills the
 * public maps, vectors and flags. The queries answer from those or with fixed values, and the
 * commands that matter to a test write down what was asked. Effects carry state between calls:
 * StartEffect hands out an id, and MoveEffect and StopEffect check it against the live ones,
 * counting a call on a dead id instead of failing.
 */
#pragma once
// The collection room's scene as a recorder, for the room's tests and benchmarks.

#include "simulator/core/GameObject.h"
#include "ui/flash/collection/CollectionRoomWorld.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Collection {

// The scene around the room as a recorder: asset names by noun, marker orders by handle, every
// creature model loaded at once unless held, and the animations and events played.
class cRecordingRoomWorld final : public ICollectionRoomWorld
{
public:
    bool SkipRoom() override { return mSkip; }
    float FrameSeconds() override { return mFrame; }
    bool InRoom() override { return true; }
    // The returned text points into mNames, so it holds until that entry is changed or erased. A
    // noun that was not registered gives null.
    const char* AssetNameOf(const cGameObject& object) override
    {
        const auto name = mNames.find(object.mNoun);
        return name == mNames.end() ? nullptr : name->second.c_str();
    }
    // An object without a registered order leaves the caller's value untouched.
    bool MarkerOrder(const cGameObject& object, int32_t& order) override
    {
        const auto found = mOrders.find(object.mHandle);
        if (found == mOrders.end())
            return false;
        order = found->second;
        return true;
    }
    // The reverse of AssetNameOf: a linear search with an exact, case-sensitive match.
    OV::cAsset* FindNoun(const char* name) override
    {
        for (const auto& [noun, text] : mNames)
            if (text == name)
                return noun;
        return nullptr;
    }
    // Both ends are copied even when the mouse counts as outside, so the return value alone tells
    // whether they matter.
    bool MouseSegment(float start[3], float end[3]) override
    {
        std::copy(mStart, mStart + 3, start);
        std::copy(mEnd, mEnd + 3, end);
        return mMouseInside;
    }
    // Ignores the segment and returns the number written, not the number present: five handles in
    // mOnSegment with a capacity of 3 give the first three and 3.
    uint32_t ObjectsOnSegment(const float*, const float*, uint32_t* out, uint32_t capacity) override
    {
        uint32_t n = 0;
        for (uint32_t handle : mOnSegment)
            if (n < capacity)
                out[n++] = handle;
        return n;
    }
    bool CreatureBox(const cGameObject&, float box[6]) override
    {
        const float unit[6] = {-1, -1, -1, 1, 1, 1};
        std::copy(unit, unit + 6, box);
        return true;
    }
    bool HitModels(const cGameObject&, const float*, const float*, float&) override { return false; }
    // Ready unless the test put the id in mHeld; erasing it there plays the end of a load.
    bool IsCreatureModelReady(uint64_t assetId) override { return !mHeld.count(assetId); }
    void PlayAnimation(uint32_t handle, uint32_t id) override { mAnimations.push_back({handle, id}); }
    void TriggerEvent(uint32_t handle, const char* asset) override { mEvents.push_back({handle, asset}); }
    void SetPedestalLight(uint32_t, const float*) override {}
    bool HasModels(uint32_t) override { return true; }
    bool ReadAnimationState(uint32_t handle, bool, uint32_t& current, uint32_t& next) override
    {
        const auto state = mAnimationStates.find(handle);
        if (state == mAnimationStates.end())
            return false;
        current = state->second.first;
        next = state->second.second;
        return true;
    }
    // A null asset is kept as an empty string, so a cleared hologram differs from a handle that
    // was never set.
    void SetHologram(uint32_t handle, const char* asset) override { mHolograms[handle] = asset ? asset : ""; }
    uint32_t StartEffect(const char* asset, const float*, const float*) override
    {
        // Ids count up from 1 and are not reused after a stop, so a stale id cannot hit a newer
        // effect.
        mLiveEffects[++mLastEffect] = asset;
        return mLastEffect;
    }
    void MoveEffect(uint32_t effect, const float*, const float*) override
    {
        if (!mLiveEffects.count(effect))
            mStrayEffectCalls++;
    }
    void StopEffect(uint32_t effect) override
    {
        // erase returns 0 for an unknown id, so stopping effect 1 twice leaves mStrayEffectCalls
        // at 1.
        if (!mLiveEffects.erase(effect))
            mStrayEffectCalls++;
    }
    // The live effects of an asset.
    size_t LiveEffects(const std::string& asset) const
    {
        size_t count = 0;
        for (const auto& [id, name] : mLiveEffects)
            count += name == asset;
        return count;
    }

    bool mSkip = false;
    float mFrame = 0.1f;
    bool mMouseInside = false;
    float mStart[3] = {}, mEnd[3] = {};
    std::vector<uint32_t> mOnSegment;
    std::map<OV::cAsset*, std::string> mNames;
    std::map<uint32_t, int32_t> mOrders;
    std::set<uint64_t> mHeld;
    // In call order, repeats included, as handle and animation id.
    std::vector<std::pair<uint32_t, uint32_t>> mAnimations;
    std::vector<std::pair<uint32_t, std::string>> mEvents;
    std::map<uint32_t, std::string> mHolograms; // "" when cleared
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> mAnimationStates; // current, next
    std::map<uint32_t, std::string> mLiveEffects;
    uint32_t mLastEffect = 0;
    int32_t mStrayEffectCalls = 0; // a move or stop of an effect that is not live
};

} // namespace Collection
