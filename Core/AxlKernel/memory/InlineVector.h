#pragma once
// A vector whose first N elements live inside the object; past N the elements move to one
// block of the general allocator (and back never: a cleared vector keeps its block). Append,
// resize, clear, indexing and iteration. Element addresses
// stay valid until the vector grows past its capacity.

#include "Core/AxlKernel/memory/GeneralAllocator.h"
#include "Core/AxlKernel/memory/GlobalNew.h"

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>

template <typename T, size_t N>
class tInlineVector
{
public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    tInlineVector() {}
    tInlineVector(const tInlineVector& other)
    {
        for (const T& item : other)
            push_back(item);
    }
    tInlineVector& operator=(const tInlineVector& other)
    {
        if (this != &other)
        {
            clear();
            for (const T& item : other)
                push_back(item);
        }
        return *this;
    }
    ~tInlineVector()
    {
        clear();
        ReleaseBlock();
    }

    size_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }
    size_t capacity() const { return mCapacity; }
    // True while the elements are inside the object.
    bool IsInline() const { return mData == Inline(); }

    T* begin() { return mData; }
    T* end() { return mData + mSize; }
    const T* begin() const { return mData; }
    const T* end() const { return mData + mSize; }
    T& operator[](size_t i) { return mData[i]; }
    const T& operator[](size_t i) const { return mData[i]; }
    T& back() { return mData[mSize - 1]; }
    const T& back() const { return mData[mSize - 1]; }

    void reserve(size_t count)
    {
        if (count <= mCapacity)
            return;
        T* block = static_cast<T*>(Zo::GetGlobalAllocator()->MallocAligned(count * sizeof(T), alignof(T) < 16 ? 16 : alignof(T), 0));
        if (!block)
            std::abort(); // out of memory: nothing sensible is left to do
        for (size_t i = 0; i < mSize; ++i)
        {
            new (block + i) T(std::move(mData[i]));
            mData[i].~T();
        }
        ReleaseBlock();
        mData = block;
        mCapacity = count;
    }
    template <typename... Args>
    T& emplace_back(Args&&... args)
    {
        if (mSize == mCapacity)
            reserve(mCapacity * 2);
        T* item = new (mData + mSize) T(std::forward<Args>(args)...);
        ++mSize;
        return *item;
    }
    void push_back(const T& item) { emplace_back(item); }
    void push_back(T&& item) { emplace_back(std::move(item)); }
    void resize(size_t count)
    {
        while (mSize > count)
            mData[--mSize].~T();
        reserve(count);
        while (mSize < count)
            emplace_back();
    }
    void clear()
    {
        while (mSize > 0)
            mData[--mSize].~T();
    }

private:
    T* Inline() { return reinterpret_cast<T*>(mInline); }
    const T* Inline() const { return reinterpret_cast<const T*>(mInline); }
    void ReleaseBlock()
    {
        if (mData != Inline())
            Zo::GetGlobalAllocator()->Free(mData);
        mData = Inline();
    }

    alignas(T) unsigned char mInline[N * sizeof(T)];
    T* mData = Inline();
    size_t mSize = 0;
    size_t mCapacity = N;
};
