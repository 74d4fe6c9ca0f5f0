/*
 * Defines the containers that hold the repeated members of TDF classes and lets a visitor walk
 * them element by element. The primitive forms keep values inline in a std::vector, while the
 * struct forms keep pointers to TDF objects that they own and destroy. A fill calls initialise
 * with the element count, then visit so that the visitor can write into the default elements, and
 * for maps sortKeys afterwards. Map lookups are binary searches, so they are right only while the
 * pairs are in key order.
 */
#pragma once
// The collection templates of TDF members.
//   TdfPrimitiveVector<T>: a vector of integers, floats, enums, strings or object ids.
//   TdfStructVector<T>: a vector of TDF class T; elements come from a pool of `max` elements
//     filled in order, then from separate allocations. Counts are size_t (no 16-bit wrap).
//   TdfPrimitiveMap<K, V, IgnoreCase>: sorted (key, value) pairs; string keys compare ASCII
//     case-insensitively when IgnoreCase is set.
//   TdfStructMap<K, T, IgnoreCase>: sorted (key, TDF value) pairs.
// Names of generated classes' collections ("QosConfigInfo::mPingSiteInfoByAliasMap") are
// kept for the printer and logs.

#include "Core/VardaSDK/include/VardaSDK/TdfMember.h"
#include "Core/VardaSDK/include/VardaSDK/TdfStringCompare.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Varda {

// Copies source into destination (the copier of the two Tdfs' class).
void CopyTdf(Tdf& destination, const Tdf& source);

namespace TdfCollectionDetail {

// The ordering behind the map searches and sorts here. Two keys count as equal when neither is
// less than the other, so with IgnoreCase set "NA" and "na" are one key.
template <class K, bool IgnoreCase>
bool KeyLess(const K& a, const K& b)
{
    if constexpr (std::is_same_v<K, TdfString>)
        return (IgnoreCase ? TdfStringCompareIgnoreCase(a.c_str(), b.c_str()) : TdfStringCompare(a.c_str(), b.c_str())) < 0;
    else
        return a < b;
}

// Fills a key that the map has already made with its own memory group. String keys go through set
// with an explicit length instead of assignment.
template <class K>
void AssignKey(K& key, const K& value)
{
    if constexpr (std::is_same_v<K, TdfString>)
        key.set(value.c_str(), value.length());
    else
        key = value;
}

} // namespace TdfCollectionDetail

template <class T>
class TdfPrimitiveVector final : public TdfVectorBase
{
public:
    explicit TdfPrimitiveVector(MemoryGroupId group, const char* = nullptr, const char* = nullptr) : mGroup(group) {}

    bool visit(TdfVisitor& visitor, Tdf& root, Tdf& parent, uint32_t tag, const TdfVectorBase& reference) override
    {
        const auto& other = static_cast<const TdfPrimitiveVector&>(reference);
        bool ok = true;
        // A shorter reference does not stop the walk: with 3 items and a reference of 2, the last
        // item is passed as its own reference. VisitMember stands left of && so that the remaining
        // items are still visited after one fails, while the result stays false.
        for (size_t i = 0; i < mItems.size(); ++i)
            ok = VisitMember(visitor, root, parent, tag, mItems[i], i < other.mItems.size() ? other.mItems[i] : mItems[i],
                             0, 0) && ok;
        return ok;
    }
    bool initialise(size_t count) override
    {
        clear();
        mItems.reserve(count);
        for (size_t i = 0; i < count; ++i)
            mItems.push_back(MakeElement<T>(mGroup));
        return true;
    }
    void clear() override { mItems.clear(); }
    size_t size() const override { return mItems.size(); }
    uint8_t getElementType() const override { return Heat2TypeOf<T>(); }

    T& operator[](size_t i) { return mItems[i]; }
    const T& operator[](size_t i) const { return mItems[i]; }
    // The returned reference lasts only until the vector grows again, since std::vector may move
    // its items.
    T& push_back()
    {
        mItems.push_back(MakeElement<T>(mGroup));
        return mItems.back();
    }
    // Other element types are added through the overload above, which makes the element in this
    // vector's memory group.
    void push_back(const T& value)
        requires std::is_trivially_copyable_v<T>
    {
        mItems.push_back(value);
    }

private:
    std::vector<T> mItems;
    MemoryGroupId mGroup;
};

// mItems gives the order of the elements and owns them wherever they live, in the pool block or in
// allocations of their own. Only pointers move when mItems grows, so an element's address stays
// valid until clear, reserve, initialise, releaseAll or the destructor destroys it.
template <class T>
class TdfStructVector final : public TdfVectorBase
{
public:
    TdfStructVector(MemoryGroupId group, const char* className = nullptr, const char* memberName = nullptr)
        : mGroup(group), mClassName(className), mMemberName(memberName)
    {}
    ~TdfStructVector() override { releaseAll(); }
    // Two vectors sharing these pointers would destroy the same elements twice; deepCopyTo makes a
    // real duplicate.
    TdfStructVector(const TdfStructVector&) = delete;
    TdfStructVector& operator=(const TdfStructVector&) = delete;

    bool visit(TdfVisitor& visitor, Tdf& root, Tdf& parent, uint32_t tag, const TdfVectorBase& reference) override
    {
        const auto& other = static_cast<const TdfStructVector&>(reference);
        bool ok = true;
        for (size_t i = 0; i < mItems.size(); ++i)
            ok = VisitMember(visitor, root, parent, tag, *mItems[i], i < other.mItems.size() ? *other.mItems[i] : *mItems[i],
                             0, 0) && ok;
        return ok;
    }
    bool initialise(size_t count) override
    {
        if (!reserve(count))
            return false;
        // After reserve succeeds the pool has at least count slots and none in use, so each of
        // these pulls lands in the pool.
        for (size_t i = 0; i < count; ++i)
            if (!pull())
                return false;
        return true;
    }
    void clear() override { destroyElements(); }
    size_t size() const override { return mItems.size(); }
    uint8_t getElementType() const override { return HEAT2_TYPE_STRUCT; }

    // Destroys the elements; a count above the pool's makes a new pool of count elements.
    bool reserve(size_t count)
    {
        // The elements go first because pool elements are destroyed in place, inside the block
        // that may be freed next. With a pool of 4, reserve(3) reuses the block and reserve(10)
        // replaces it with one of 10 slots.
        destroyElements();
        if (count > mPoolMax) {
            GroupFree(mGroup, mPool);
            mPool = static_cast<T*>(GroupAlloc(mGroup, count * sizeof(T)));
            // A failed allocation leaves a pool of size 0, so a later pull turns to separate
            // allocations instead of using a null block.
            mPoolMax = mPool ? count : 0;
            if (!mPool)
                return false;
        }
        mItems.reserve(count);
        return true;
    }
    // The next pool element when the pool has room, else a separate one; null when memory ran out.
    T* pull()
    {
        // Pool slots are raw memory until used, hence the placement new. With a pool of 2, the
        // first two pulls take slots 0 and 1 and the third makes an allocation of its own.
        T* element = mPoolUsed < mPoolMax ? new (&mPool[mPoolUsed++]) T(mGroup) : NewTdf<T>(mGroup);
        if (element)
            mItems.push_back(element);
        return element;
    }
    // Elements and the pool.
    void releaseAll()
    {
        // Must run while mPool and mPoolMax still describe the block, because isPoolElement needs
        // them to tell the two kinds of element apart.
        destroyElements();
        GroupFree(mGroup, mPool);
        mPool = nullptr;
        mPoolMax = 0;
    }
    // Makes other an element-by-element copy of this vector (the game's copies of vectors of unions).
    bool deepCopyTo(TdfStructVector& other) const
    {
        // Without this check reserve would destroy the very elements about to be copied.
        if (&other == this)
            return true;
        if (!other.reserve(mItems.size()))
            return false;
        for (const T* element : mItems) {
            T* copy = other.pull();
            // On failure other keeps the elements copied so far.
            if (!copy)
                return false;
            CopyTdf(*copy, *element);
        }
        return true;
    }
    // With no pool, mPool is null and mPoolMax is 0, so the range is empty and no element matches.
    bool isPoolElement(const T* element) const { return element >= mPool && element < mPool + mPoolMax; }
    size_t poolMax() const { return mPoolMax; }
    // Slots below mPoolUsed hold constructed elements; the rest of the block is raw memory.
    T* poolSlot(size_t i) const { return mPool + i; }

    T& operator[](size_t i) { return *mItems[i]; }
    const T& operator[](size_t i) const { return *mItems[i]; }
    const char* getMemberName() const { return mMemberName; }
    const char* getClassName() const { return mClassName; }

private:
    void destroyElements()
    {
        // Pool elements only have their destructor run, since their memory belongs to the block.
        // The block itself is kept, and resetting mPoolUsed lets the next pulls construct in it
        // again from slot 0.
        for (T* element : mItems) {
            if (isPoolElement(element))
                element->~T();
            else
                DestroyTdf(element);
        }
        mItems.clear();
        mPoolUsed = 0;
    }

    std::vector<T*> mItems;
    T* mPool = nullptr;
    size_t mPoolMax = 0;
    size_t mPoolUsed = 0;
    MemoryGroupId mGroup;
    const char* mClassName;
    const char* mMemberName;
};

// Pairs lie inline in one vector, so an insertion may move them: a reference from findOrInsert or
// a pointer from find holds only until the next change.
template <class K, class V, bool IgnoreCase = false>
class TdfPrimitiveMap final : public TdfMapBase
{
public:
    explicit TdfPrimitiveMap(MemoryGroupId group, const char* = nullptr, const char* = nullptr) : mGroup(group) {}

    bool visit(TdfVisitor& visitor, Tdf& root, Tdf& parent, uint32_t tag, const TdfMapBase& reference) override
    {
        // The caller must pass a map with the same template arguments.
        const auto& other = static_cast<const TdfPrimitiveMap&>(reference);
        bool ok = true;
        for (size_t i = 0; i < mItems.size(); ++i) {
            const auto& ref = i < other.mItems.size() ? other.mItems[i] : mItems[i];
            ok = VisitMember(visitor, root, parent, tag, mItems[i].first, ref.first, 0, 0) && ok;
            ok = VisitMember(visitor, root, parent, tag, mItems[i].second, ref.second, 0, 0) && ok;
        }
        return ok;
    }
    bool initialise(size_t count) override
    {
        clear();
        mItems.reserve(count);
        // These pairs all start with default keys, so lookups mean nothing until the keys are
        // filled and sortKeys has run.
        for (size_t i = 0; i < count; ++i)
            mItems.emplace_back(MakeElement<K>(mGroup), MakeElement<V>(mGroup));
        return true;
    }
    void clear() override { mItems.clear(); }
    size_t size() const override { return mItems.size(); }
    uint8_t getKeyType() const override { return Heat2TypeOf<K>(); }
    uint8_t getValueType() const override { return Heat2TypeOf<V>(); }
    void sortKeys() override
    {
        // A stable sort keeps equal keys in their order of arrival: (5, a), (2, b), (5, c) becomes
        // (2, b), (5, a), (5, c), and find(5) then yields a.
        std::stable_sort(mItems.begin(), mItems.end(), [](const auto& a, const auto& b) {
            return TdfCollectionDetail::KeyLess<K, IgnoreCase>(a.first, b.first);
        });
    }

    // The value of key, inserted at its sorted place when absent.
    V& findOrInsert(const K& key)
    {
        auto it = lowerBound(key);
        // lowerBound gives the first key not less than the wanted one, so the key is absent when
        // the end is reached or the wanted key is less than the one found. With keys 2 and 5, a
        // search for 3 stops at 5 and the new pair goes before it.
        if (it == mItems.end() || TdfCollectionDetail::KeyLess<K, IgnoreCase>(key, it->first)) {
            it = mItems.emplace(it, MakeElement<K>(mGroup), MakeElement<V>(mGroup));
            TdfCollectionDetail::AssignKey(it->first, key);
        }
        return it->second;
    }
    // For each (key text, value text) pair: the key is found or inserted and its value set.
    void fillFromPairs(const char* const (*pairs)[2], size_t count)
        requires(std::is_same_v<K, TdfString> && std::is_same_v<V, TdfString>)
    {
        // A repeated key overwrites the value and keeps the first spelling: with IgnoreCase set,
        // ("NA", "1") followed by ("na", "2") leaves one pair, "NA" with "2".
        for (size_t i = 0; i < count; ++i) {
            TdfString key(mGroup);
            key.set(pairs[i][0]);
            findOrInsert(key).set(pairs[i][1]);
        }
    }
    const V* find(const K& key) const
    {
        // The cast only lets this const method share lowerBound, which changes nothing.
        auto it = const_cast<TdfPrimitiveMap*>(this)->lowerBound(key);
        if (it == mItems.end() || TdfCollectionDetail::KeyLess<K, IgnoreCase>(key, it->first))
            return nullptr;
        return &it->second;
    }
    const K& keyAt(size_t i) const { return mItems[i].first; }
    const V& valueAt(size_t i) const { return mItems[i].second; }

private:
    auto lowerBound(const K& key)
    {
        return std::lower_bound(mItems.begin(), mItems.end(), key, [](const auto& item, const K& k) {
            return TdfCollectionDetail::KeyLess<K, IgnoreCase>(item.first, k);
        });
    }

    std::vector<std::pair<K, V>> mItems;
    MemoryGroupId mGroup;
};

// Values are owned through raw pointers. Sorting and inserting move the pointers and not the TDFs,
// so a value's address holds until clear, initialise or the destructor.
template <class K, class T, bool IgnoreCase = false>
class TdfStructMap final : public TdfMapBase
{
public:
    TdfStructMap(MemoryGroupId group, const char* className = nullptr, const char* memberName = nullptr)
        : mGroup(group), mClassName(className), mMemberName(memberName)
    {}
    ~TdfStructMap() override { clear(); }
    TdfStructMap(const TdfStructMap&) = delete;
    TdfStructMap& operator=(const TdfStructMap&) = delete;

    bool visit(TdfVisitor& visitor, Tdf& root, Tdf& parent, uint32_t tag, const TdfMapBase& reference) override
    {
        const auto& other = static_cast<const TdfStructMap&>(reference);
        bool ok = true;
        for (size_t i = 0; i < mItems.size(); ++i) {
            const auto& ref = i < other.mItems.size() ? other.mItems[i] : mItems[i];
            ok = VisitMember(visitor, root, parent, tag, mItems[i].first, ref.first, 0, 0) && ok;
            ok = VisitMember(visitor, root, parent, tag, *mItems[i].second, *ref.second, 0, 0) && ok;
        }
        return ok;
    }
    bool initialise(size_t count) override
    {
        clear();
        mItems.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            T* value = NewTdf<T>(mGroup);
            // The pairs made before the failure stay in the map until the next clear.
            if (!value)
                return false;
            mItems.emplace_back(MakeElement<K>(mGroup), value);
        }
        return true;
    }
    void clear() override
    {
        // The vector would drop the raw pointers without freeing what they point to, so the values
        // are destroyed first.
        for (auto& item : mItems)
            DestroyTdf(item.second);
        mItems.clear();
    }
    size_t size() const override { return mItems.size(); }
    uint8_t getKeyType() const override { return Heat2TypeOf<K>(); }
    uint8_t getValueType() const override { return HEAT2_TYPE_STRUCT; }
    void sortKeys() override
    {
        std::stable_sort(mItems.begin(), mItems.end(), [](const auto& a, const auto& b) {
            return TdfCollectionDetail::KeyLess<K, IgnoreCase>(a.first, b.first);
        });
    }

    // The value of key, made at its sorted place when absent; null when memory ran out.
    T* findOrInsert(const K& key)
    {
        auto it = std::lower_bound(mItems.begin(), mItems.end(), key, [](const auto& item, const K& k) {
            return TdfCollectionDetail::KeyLess<K, IgnoreCase>(item.first, k);
        });
        if (it == mItems.end() || TdfCollectionDetail::KeyLess<K, IgnoreCase>(key, it->first)) {
            // Made before the pair is inserted, so a failed allocation leaves the map unchanged.
            T* value = NewTdf<T>(mGroup);
            if (!value)
                return nullptr;
            it = mItems.emplace(it, MakeElement<K>(mGroup), value);
            TdfCollectionDetail::AssignKey(it->first, key);
        }
        return it->second;
    }
    const K& keyAt(size_t i) const { return mItems[i].first; }
    T& valueAt(size_t i) const { return *mItems[i].second; }
    const char* getMemberName() const { return mMemberName; }

private:
    std::vector<std::pair<K, T*>> mItems;
    MemoryGroupId mGroup;
    const char* mClassName;
    const char* mMemberName;
};

} // namespace Varda
