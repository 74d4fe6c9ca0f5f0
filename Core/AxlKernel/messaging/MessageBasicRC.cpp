/*
 * Stores message parameters in fixed slots, each a 64-bit word with an optional release function.
 * Numbers and unowned pointers go through StoreWord, strings and counted objects through
 * StoreOwned, and both keep the masks in step with the slot. An owned object is released exactly
 * once, when its slot is overwritten or the message is destroyed.
 */
#include "Core/AxlKernel/messaging/MessageBasicRC.h"

#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/messaging/MessageString8.h"

#include <cstring>

namespace OV {

int32_t cMessageString8::AddRef()
{
    return Zo::IncrementCount(mRefCount);
}

int32_t cMessageString8::Release()
{
    const int32_t left = Zo::DecrementCount(mRefCount);
    if (left == 0)
        delete this;
    return left;
}

// A count of 40 becomes 32, which keeps every mask shift by a valid slot below the width of the
// mask.
MessageBasicRC::MessageBasicRC(uint32_t messageId, uint32_t paramCount)
    : mMessageId(messageId), mParamCount(paramCount < kMaxParams ? paramCount : kMaxParams)
{
}

MessageBasicRC::~MessageBasicRC()
{
    for (uint32_t slot = 0; slot < kMaxParams; ++slot)
        DropSlot(slot);
}

void MessageBasicRC::ReleaseString(void* object)
{
    static_cast<cMessageString8*>(object)->Release();
}

void MessageBasicRC::DropSlot(uint32_t slot)
{
    Slot& held = mSlots[slot];
    const ReleaseFunction release = held.mpRelease;
    void* object = reinterpret_cast<void*>(uintptr_t(held.mWord));
    held.mpRelease = nullptr;
    held.mWord = 0;
    mOwnershipMask &= ~(1u << slot);
    mPointerMask &= ~(1u << slot);
    // Released last: the object's destructor may look at this message.
    if (release && object)
        release(object);
}

bool MessageBasicRC::StoreOwned(uint32_t slot, void* object, ReleaseFunction release)
{
    if (slot >= mParamCount)
        return false;
    // The old slot is saved and released last. As SetObjectParam has already counted the new
    // object, storing the same one again goes from 1 to 2 and back to 1.
    Slot old = mSlots[slot];
    mSlots[slot].mWord = uint64_t(reinterpret_cast<uintptr_t>(object));
    mSlots[slot].mpRelease = release;
    mGivenMask |= 1u << slot;
    mPointerMask &= ~(1u << slot);
    if (release)
        mOwnershipMask |= 1u << slot;
    else
        mOwnershipMask &= ~(1u << slot);
    if (old.mpRelease && old.mWord)
        old.mpRelease(reinterpret_cast<void*>(uintptr_t(old.mWord)));
    return true;
}

bool MessageBasicRC::StoreWord(uint32_t slot, uint64_t word)
{
    if (slot >= mParamCount)
        return false;
    DropSlot(slot);
    mSlots[slot].mWord = word;
    mGivenMask |= 1u << slot;
    return true;
}

bool MessageBasicRC::SetUInt32(uint32_t slot, uint32_t value)
{
    return StoreWord(slot, value);
}

bool MessageBasicRC::SetFloat(uint32_t slot, float value)
{
    // The bit pattern is stored, not the converted number: 1.0f becomes 0x3F800000 in the low half
    // of the word, where GetFloat reads it back.
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return StoreWord(slot, bits);
}

bool MessageBasicRC::SetUInt64(uint32_t slot, uint64_t value)
{
    return StoreWord(slot, value);
}

bool MessageBasicRC::SetPointer(uint32_t slot, void* pointer)
{
    if (!StoreWord(slot, uint64_t(reinterpret_cast<uintptr_t>(pointer))))
        return false;
    // Set after StoreWord, whose DropSlot clears this bit.
    mPointerMask |= 1u << slot;
    return true;
}

float MessageBasicRC::GetFloat(uint32_t slot) const
{
    const uint32_t bits = GetUInt32(slot);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

uint64_t MessageBasicRC::GetUInt64(uint32_t slot) const
{
    return slot < mParamCount ? mSlots[slot].mWord : 0;
}

void* MessageBasicRC::GetPointer(uint32_t slot) const
{
    return reinterpret_cast<void*>(uintptr_t(GetUInt64(slot)));
}

bool MessageBasicRC::SetStringParam(uint32_t slot, const char* text)
{
    // Checked before the copy is made, since a copy that StoreOwned refused would have no owner.
    if (slot >= mParamCount)
        return false;
    auto* copy = new cMessageString8(text);
    copy->AddRef();
    return StoreOwned(slot, copy, &ReleaseString);
}

const char* MessageBasicRC::GetStringParam(uint32_t slot) const
{
    // The release function doubles as a type tag, so a number or another object is not read as a
    // string.
    if (slot >= mParamCount || mSlots[slot].mpRelease != &ReleaseString)
        return nullptr;
    return static_cast<const cMessageString8*>(GetPointer(slot))->GetText();
}

} // namespace OV
