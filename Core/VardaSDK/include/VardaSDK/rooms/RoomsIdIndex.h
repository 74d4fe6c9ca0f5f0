#pragma once
// RoomsIdIndex: objects of the rooms cache by id, as (id, object) pairs in ascending id order
// found by binary search, with a list of the same objects in the order they were added.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Varda {
namespace Rooms {

template <class Id, class T>
class RoomsIdIndex
{
public:
    using Pair = std::pair<Id, T*>;

    T* find(Id id) const
    {
        auto it = lowerBound(id);
        return it != mPairs.end() && it->first == id ? it->second : nullptr;
    }
    // Nothing (false) when the id is indexed already.
    bool add(Id id, T* object)
    {
        auto it = lowerBound(id);
        if (it != mPairs.end() && it->first == id)
            return false;
        mPairs.insert(it, Pair(id, object));
        mList.push_back(object);
        return true;
    }
    // The pair of id and its object in the list; false (nothing changed) when the index does
    // not hold id.
    bool remove(Id id)
    {
        auto it = lowerBound(id);
        if (it == mPairs.end() || it->first != id)
            return false;
        T* object = it->second;
        mPairs.erase(it);
        auto listed = std::find(mList.begin(), mList.end(), object);
        if (listed != mList.end())
            mList.erase(listed);
        return true;
    }
    // Moves the object of from to id to (the list is not touched); false when from is absent
    // or to is taken.
    bool rekey(Id from, Id to)
    {
        auto it = lowerBound(from);
        if (it == mPairs.end() || it->first != from || find(to))
            return false;
        T* object = it->second;
        mPairs.erase(it);
        mPairs.insert(lowerBound(to), Pair(to, object));
        return true;
    }
    void clear()
    {
        mPairs.clear();
        mList.clear();
    }
    void reserve(size_t count)
    {
        mPairs.reserve(count);
        mList.reserve(count);
    }
    size_t size() const { return mPairs.size(); }
    const std::vector<Pair>& pairs() const { return mPairs; }
    const std::vector<T*>& list() const { return mList; }

private:
    typename std::vector<Pair>::const_iterator lowerBound(Id id) const
    {
        return std::lower_bound(mPairs.begin(), mPairs.end(), id, [](const Pair& p, Id v) { return p.first < v; });
    }

    std::vector<Pair> mPairs;
    std::vector<T*> mList;
};

} // namespace Rooms
} // namespace Varda
