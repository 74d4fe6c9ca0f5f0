#pragma once
// Scratch memory of the mixing thread: one block per System, reserved and returned last in
// first out, every reservation 128-byte aligned and rounded up to 128 bytes.

#include <cstdint>

namespace tz::audio::core {

class ScratchStack
{
public:
    static constexpr uint32_t kAlignment = 128;

    void Attach(uint8_t* memory, uint32_t capacity)
    {
        mpBase = memory;
        mCapacity = capacity;
        mUsed = 0;
    }
    // bytes rounded up to 128 on top of the stack, or null when they do not fit.
    void* Reserve(uint32_t bytes);
    // Returns pointer and everything reserved after it; a pointer not from the stack is ignored.
    void Return(void* pointer);
    uint32_t GetUsed() const { return mUsed; }
    uint32_t GetCapacity() const { return mCapacity; }
    uint8_t* GetBase() const { return mpBase; }

private:
    uint8_t* mpBase = nullptr;
    uint32_t mCapacity = 0;
    uint32_t mUsed = 0;
};

} // namespace tz::audio::core
