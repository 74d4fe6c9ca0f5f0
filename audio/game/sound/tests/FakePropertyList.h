// A property list of plain maps for the tests: the values a test gives, nothing inherited.
#pragma once

#include "audio/game/layer/PropertyList.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <map>
#include <vector>

namespace SoundTesting
{

// Answers property queries from maps that a test fills directly, one map per supported type. The
// typed getters share two lookup templates, one for single values and one for arrays. Types
// without a map are reported as missing, and writes through the interface are ignored.
class cFakePropertyList : public Audio::IPropertyList
{
public:
    int32_t AddRef() override { return ++mRefCount; }
    // Deletes the object when the count falls to zero or below, so it must be created with new.
    // The count starts at 0: a Release with no AddRef before it deletes too.
    int32_t Release() override
    {
        if (--mRefCount > 0)
            return mRefCount;
        delete this;
        return 0;
    }
    bool InheritsFrom(uint32_t) const override { return false; }
    void CollectIds(std::set<uint32_t>&, bool) const override {}
    // Does nothing, so code that stores a value here does not read it back.
    void SetValue(uint32_t, const ZoVariant&) override {}
    void RemoveValue(uint32_t) override {}
    // True if one of the six maps has the id, whichever type the caller goes on to ask for.
    bool HasValue(uint32_t id) const override
    {
        return mBools.count(id) || mUInts.count(id) || mFloats.count(id) || mUIntArrays.count(id) ||
               mFloatArrays.count(id) || mKeyArrays.count(id);
    }
    // Fails even for ids that HasValue reports, because no variants are kept; callers have to use
    // the typed getters.
    bool FindValue(uint32_t, ZoVariant*&) override { return false; }
    bool FindValueConst(uint32_t, const ZoVariant*&) const override { return false; }
    bool GetBool(uint32_t id, bool& out) const override { return Get(mBools, id, out); }
    bool GetInt32(uint32_t, int32_t&) const override { return false; }
    bool GetUInt32(uint32_t id, uint32_t& out) const override { return Get(mUInts, id, out); }
    bool GetFloat(uint32_t id, float& out) const override { return Get(mFloats, id, out); }
    bool GetKey(uint32_t, Zo::ResourceKey&) const override { return false; }
    bool GetKeyInstance(uint32_t, uint32_t&) const override { return false; }
    bool GetNameId(uint32_t, uint32_t&) const override { return false; }
    bool GetString16(uint32_t, std::u16string&) const override { return false; }
    bool GetString8(uint32_t, std::string&) const override { return false; }
    const char16_t* GetString16Chars(uint32_t) const override { return nullptr; }
    const char* GetString8Chars(uint32_t) const override { return nullptr; }
    // The pointer leads into the map's own vector. It stays good until that entry is changed or
    // the list is deleted.
    bool GetFloatArray(uint32_t id, uint32_t& count, const float*& data) const override
    {
        return GetArray(mFloatArrays, id, count, data);
    }
    bool GetUInt32Array(uint32_t id, uint32_t& count, const uint32_t*& data) const override
    {
        return GetArray(mUIntArrays, id, count, data);
    }
    bool GetKeyArray(uint32_t id, uint32_t& count, const Zo::ResourceKey*& data) const override
    {
        return GetArray(mKeyArrays, id, count, data);
    }

    // Keys of the given instances (type and group 0).
    void SetInstances(uint32_t id, const std::vector<uint32_t>& instances)
    {
        std::vector<Zo::ResourceKey> keys;
        for (uint32_t instance : instances)
            keys.push_back({instance, 0, 0});
        // Replaces the earlier keys of this id; an empty list of instances leaves an entry of
        // length 0, which still counts as a value.
        mKeyArrays[id] = keys;
    }

    std::map<uint32_t, bool> mBools;
    std::map<uint32_t, uint32_t> mUInts;
    std::map<uint32_t, float> mFloats;
    std::map<uint32_t, std::vector<uint32_t>> mUIntArrays;
    std::map<uint32_t, std::vector<float>> mFloatArrays;
    std::map<uint32_t, std::vector<Zo::ResourceKey>> mKeyArrays;

private:
    // Leaves out untouched when the id is missing, so a default set by the caller survives.
    template <class T>
    static bool Get(const std::map<uint32_t, T>& map, uint32_t id, T& out)
    {
        auto it = map.find(id);
        if (it == map.end())
            return false;
        out = it->second;
        return true;
    }
    // An empty array is found and gives true with count 0; its data pointer may be null and must
    // not be read.
    template <class T>
    static bool GetArray(const std::map<uint32_t, std::vector<T>>& map, uint32_t id, uint32_t& count, const T*& data)
    {
        auto it = map.find(id);
        if (it == map.end())
            return false;
        count = uint32_t(it->second.size());
        data = it->second.data();
        return true;
    }

    int32_t mRefCount = 0;
};

} // namespace SoundTesting
