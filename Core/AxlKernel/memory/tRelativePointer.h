#pragma once
// A pointer slot of a stored form: 32 bits on disk and in memory, holding the byte
// offset of the target from the start of the block that contains it (0 = null).
// Blocks are never patched with native addresses: a reader resolves a slot against
// the block's base and size, which also checks that the whole target lies inside.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Zo {

static_assert(std::endian::native == std::endian::little, "the program runs on little-endian machines");

template <class T>
class tRelativePointer
{
public:
    constexpr tRelativePointer() = default;
    constexpr explicit tRelativePointer(uint32_t offset) { SetOffset(offset); }

    // The raw slot, read and written byte-wise so that unaligned records are fine.
    constexpr uint32_t Offset() const
    {
        return uint32_t(mBytes[0]) | uint32_t(mBytes[1]) << 8 | uint32_t(mBytes[2]) << 16 |
               uint32_t(mBytes[3]) << 24;
    }
    constexpr void SetOffset(uint32_t offset)
    {
        mBytes[0] = uint8_t(offset);
        mBytes[1] = uint8_t(offset >> 8);
        mBytes[2] = uint8_t(offset >> 16);
        mBytes[3] = uint8_t(offset >> 24);
    }
    constexpr bool IsNull() const { return Offset() == 0; }
    constexpr explicit operator bool() const { return !IsNull(); }

    // Points the slot at target, an address inside the block starting at base.
    // Returns false (and stores null) when the target lies before base or
    // further than 4 GiB from it.
    bool Set(const void* base, const T* target)
    {
        if (!target) {
            SetOffset(0);
            return true;
        }
        const auto b = reinterpret_cast<uintptr_t>(base);
        const auto t = reinterpret_cast<uintptr_t>(target);
        if (t < b || t - b > UINT32_MAX) {
            SetOffset(0);
            return false;
        }
        SetOffset(uint32_t(t - b));
        return true;
    }

    // The target of the slot for a block of blockSize bytes at base, or null when the
    // slot is null or count elements of T starting there do not fit in the block.
    T* Resolve(void* base, size_t blockSize, size_t count = 1) const
    {
        return const_cast<T*>(ResolveIn(base, blockSize, count));
    }
    const T* Resolve(const void* base, size_t blockSize, size_t count = 1) const
    {
        return ResolveIn(base, blockSize, count);
    }

    // Unchecked access for blocks that were validated as a whole.
    T* Get(void* base) const
    {
        return IsNull() ? nullptr : reinterpret_cast<T*>(static_cast<unsigned char*>(base) + Offset());
    }
    const T* Get(const void* base) const
    {
        return IsNull() ? nullptr
                        : reinterpret_cast<const T*>(static_cast<const unsigned char*>(base) + Offset());
    }

    // Self-relative use, for records that travel together without a known block base: the
    // slot holds the signed distance from the slot itself to the target (0 = null). Returns
    // false (and stores null) when the target is the slot itself or further than 2 GiB away.
    bool SetFromSelf(const T* target)
    {
        if (!target) {
            SetOffset(0);
            return true;
        }
        const int64_t d = int64_t(reinterpret_cast<intptr_t>(target) - reinterpret_cast<intptr_t>(this));
        if (d == 0 || d < INT32_MIN || d > INT32_MAX) {
            SetOffset(0);
            return false;
        }
        SetOffset(uint32_t(int32_t(d)));
        return true;
    }
    T* GetFromSelf() const
    {
        const int32_t d = int32_t(Offset());
        if (d == 0)
            return nullptr;
        return reinterpret_cast<T*>(const_cast<uint8_t*>(mBytes) + d);
    }

private:
    const T* ResolveIn(const void* base, size_t blockSize, size_t count) const
    {
        const uint32_t offset = Offset();
        if (offset == 0 || !base)
            return nullptr;
        constexpr size_t elem = std::is_void_v<T> ? 1 : sizeof(std::conditional_t<std::is_void_v<T>, char, T>);
        if (offset > blockSize || count > (blockSize - offset) / elem)
            return nullptr;
        return reinterpret_cast<const T*>(static_cast<const unsigned char*>(base) + offset);
    }

    uint8_t mBytes[4] = {0, 0, 0, 0};
};

static_assert(sizeof(tRelativePointer<int>) == 4 && alignof(tRelativePointer<int>) == 1);
static_assert(std::is_trivially_copyable_v<tRelativePointer<int>>);

} // namespace Zo
