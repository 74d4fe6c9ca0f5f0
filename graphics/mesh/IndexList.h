#pragma once
// cIndexList: a growing list of 32-bit indices, the mesh builder's records' lists. Unlike a
// std::vector it hands out room at its end without clearing it first (Extend), so that a run of
// entries is written once; otherwise it reads like one (size, data, iteration, comparison with
// a std::vector of the same entries). Entries may also wait past its end, written but not yet in
// it (Room, then Commit), as a run being described waits in the record it will most likely join.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

class cIndexList
{
public:
    using value_type = int32_t;
    using iterator = int32_t*;
    using const_iterator = const int32_t*;
    using size_type = size_t;

    cIndexList() = default;
    cIndexList(const cIndexList& other) { assign(other.begin(), other.end()); }
    cIndexList(cIndexList&& other) noexcept
        : mData(std::move(other.mData)), mSize(other.mSize), mCapacity(other.mCapacity)
    {
        other.mSize = other.mCapacity = 0;
    }
    cIndexList& operator=(const cIndexList& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    cIndexList& operator=(cIndexList&& other) noexcept
    {
        mData = std::move(other.mData);
        mSize = other.mSize;
        mCapacity = other.mCapacity;
        other.mSize = other.mCapacity = 0;
        return *this;
    }

    size_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }
    size_t capacity() const { return mCapacity; }
    int32_t* data() { return mData.get(); }
    const int32_t* data() const { return mData.get(); }
    int32_t* begin() { return mData.get(); }
    int32_t* end() { return mData.get() + mSize; }
    const int32_t* begin() const { return mData.get(); }
    const int32_t* end() const { return mData.get() + mSize; }
    int32_t& operator[](size_t i) { return mData[i]; }
    const int32_t& operator[](size_t i) const { return mData[i]; }
    const int32_t& back() const { return mData[mSize - 1]; }

    // Keeps the room.
    void clear() { mSize = 0; }
    void reserve(size_t n)
    {
        if (n > mCapacity)
            Reallocate(n, mSize);
    }
    // New entries are 0.
    void resize(size_t n)
    {
        if (n > mSize) {
            const size_t added = n - mSize;
            std::fill_n(Extend(added), added, 0); // Extend first: it may move the entries
        }
        mSize = n;
    }
    void push_back(int32_t value) { *Extend(1) = value; }
    template <class TIterator>
    void assign(TIterator first, TIterator last)
    {
        mSize = 0;
        int32_t* out = Extend(size_t(std::distance(first, last)));
        std::copy(first, last, out);
    }
    void swap(cIndexList& other) noexcept
    {
        std::swap(mData, other.mData);
        std::swap(mSize, other.mSize);
        std::swap(mCapacity, other.mCapacity);
    }

    // n more entries at the end, left for the caller to write; room grows by doubling.
    int32_t* Extend(size_t n)
    {
        if (mCapacity - mSize < n) [[unlikely]]
            Reallocate(std::max(mSize + n, 2 * mCapacity), mSize);
        int32_t* out = mData.get() + mSize;
        mSize += n;
        return out;
    }

    // Room for more entries after the pending ones waiting past the end (pending entries from
    // size() on, written but not in the list): where the first of them goes. Growth keeps the
    // list's entries and the pending ones.
    int32_t* Room(size_t pending, size_t more)
    {
        if (mCapacity - mSize < pending + more) [[unlikely]]
            Reallocate(std::max(mSize + pending + more, 2 * mCapacity), mSize + pending);
        return mData.get() + mSize + pending;
    }
    // The first n entries waiting past the end join the list (n within the room made).
    void Commit(size_t n) { mSize += n; }
    // n entries join from the given ones waiting (at least one): those, then the last of them
    // again for the rest.
    void CommitRepeatingLast(size_t given, size_t n)
    {
        if (given < n) {
            int32_t* rest = Room(given, n - given);
            const int32_t last = rest[-1];
            for (size_t k = 0; k < n - given; ++k)
                rest[k] = last;
        }
        mSize += n;
    }

    friend bool operator==(const cIndexList& a, const cIndexList& b)
    {
        return a.mSize == b.mSize && std::equal(a.begin(), a.end(), b.begin());
    }
    friend bool operator==(const cIndexList& a, const std::vector<int32_t>& b)
    {
        return a.mSize == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    // New room of capacity entries, the first kept of them copied from the old.
    [[gnu::noinline]] void Reallocate(size_t capacity, size_t kept)
    {
        std::unique_ptr<int32_t[]> grown(new int32_t[capacity]); // not cleared
        if (kept)
            std::memcpy(grown.get(), mData.get(), kept * sizeof(int32_t));
        mData = std::move(grown);
        mCapacity = capacity;
    }

    std::unique_ptr<int32_t[]> mData;
    size_t mSize = 0;
    size_t mCapacity = 0;
};
