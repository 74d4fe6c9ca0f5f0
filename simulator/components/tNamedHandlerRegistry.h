#pragma once
// A registry of native functions by name: data files name handlers by text, and records keep
// the handler's 1-based index in the registry's table, never its address.
//
// The table of handlers only grows, so an index stays valid and keeps naming the same
// handler for the life of the process. The look-up is sorted by the lower-case FNV-1 hash of
// the name, compared as a signed 32-bit number, and unique by hash: the first registration
// of a hash wins and later ones are ignored, so names differing only in letter case make one
// entry.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace OV {

template <class Fn>
class tNamedHandlerRegistry
{
public:
    // Registers the handler under the name's hash; the index now registered under it (the
    // earlier one when the hash was taken).
    uint32_t Register(uint32_t nameHash, Fn handler)
    {
        const auto at = LowerBound(int32_t(nameHash));
        if (at != mSorted.end() && at->mHash == int32_t(nameHash))
            return at->mIndex;
        mHandlers.push_back(handler);
        const uint32_t index = uint32_t(mHandlers.size());
        mSorted.insert(at, Entry{int32_t(nameHash), index});
        return index;
    }

    // The 1-based index of the handler registered under the hash; 0 when none is.
    uint32_t Find(uint32_t nameHash) const
    {
        const auto at = LowerBound(int32_t(nameHash));
        return at != mSorted.end() && at->mHash == int32_t(nameHash) ? at->mIndex : 0;
    }

    // The handler of an index; null for 0 and for an index past the table.
    Fn Handler(uint32_t index) const { return index >= 1 && index <= mHandlers.size() ? mHandlers[index - 1] : nullptr; }

    // The hashes in look-up order.
    std::vector<int32_t> Hashes() const
    {
        std::vector<int32_t> out;
        for (const Entry& e : mSorted)
            out.push_back(e.mHash);
        return out;
    }

    size_t Size() const { return mHandlers.size(); }

private:
    struct Entry
    {
        int32_t mHash;
        uint32_t mIndex;
    };

    typename std::vector<Entry>::const_iterator LowerBound(int32_t hash) const
    {
        return std::lower_bound(mSorted.begin(), mSorted.end(), hash,
                                [](const Entry& e, int32_t key) { return e.mHash < key; });
    }

    std::vector<Entry> mSorted;
    std::vector<Fn> mHandlers;
};

} // namespace OV
