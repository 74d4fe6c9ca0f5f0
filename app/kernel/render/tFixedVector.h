#pragma once
// tFixedVector<T, N>: a vector with room for N elements inside the object; it moves its
// elements to the heap only when it grows past that room. Elements are contiguous either
// way. Small lists in records (a mesh part's stream references) then cost no allocation.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <utility>

template <class T, size_t N>
class tFixedVector
{
public:
    tFixedVector() = default;
    tFixedVector(std::initializer_list<T> values)
    {
        for (const T& value : values)
            push_back(value);
    }
    tFixedVector(const tFixedVector& other) { *this = other; }
    tFixedVector& operator=(const tFixedVector& other)
    {
        if (this == &other)
            return *this;
        clear();
        reserve(other.mSize);
        for (size_t i = 0; i < other.mSize; ++i)
            new (mData + i) T(other.mData[i]);
        mSize = other.mSize;
        return *this;
    }
    ~tFixedVector()
    {
        clear();
        if (!IsInline())
            ::operator delete(mData);
    }

    size_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }
    size_t capacity() const { return mCapacity; }
    // Whether the elements are still inside the object.
    bool IsInline() const { return mData == Inline(); }

    T& operator[](size_t i) { return mData[i]; }
    const T& operator[](size_t i) const { return mData[i]; }
    T* begin() { return mData; }
    T* end() { return mData + mSize; }
    const T* begin() const { return mData; }
    const T* end() const { return mData + mSize; }
    T& back() { return mData[mSize - 1]; }

    void reserve(size_t n)
    {
        if (n <= mCapacity)
            return;
        T* grown = static_cast<T*>(::operator new(n * sizeof(T)));
        for (size_t i = 0; i < mSize; ++i) {
            new (grown + i) T(std::move(mData[i]));
            mData[i].~T();
        }
        if (!IsInline())
            ::operator delete(mData);
        mData = grown;
        mCapacity = n;
    }

    void push_back(const T& value)
    {
        if (mSize == mCapacity) {
            T copy(value); // value may live in this vector
            reserve(mCapacity * 2);
            new (mData + mSize) T(std::move(copy));
        } else {
            new (mData + mSize) T(value);
        }
        ++mSize;
    }

    // Inserts value before position at (at most size()).
    void insert(size_t at, const T& value)
    {
        push_back(value);
        for (size_t i = mSize - 1; i > at; --i)
            std::swap(mData[i], mData[i - 1]);
    }

    void erase(size_t at)
    {
        for (size_t i = at; i + 1 < mSize; ++i)
            mData[i] = std::move(mData[i + 1]);
        mData[--mSize].~T();
    }

    // New elements are value-initialised.
    void resize(size_t n)
    {
        reserve(n);
        while (mSize > n)
            mData[--mSize].~T();
        while (mSize < n)
            new (mData + mSize++) T();
    }

    void clear() { resize(0); }

private:
    T* Inline() { return reinterpret_cast<T*>(mStorage); }
    const T* Inline() const { return reinterpret_cast<const T*>(mStorage); }

    alignas(T) unsigned char mStorage[N * sizeof(T)];
    T* mData = Inline();
    size_t mSize = 0;
    size_t mCapacity = N;
};
