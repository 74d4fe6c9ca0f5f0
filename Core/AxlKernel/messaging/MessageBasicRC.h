#pragma once
// OV::MessageBasicRC: the program's general reference-counted message. It holds a message id
// (given at construction, 0 by default), a number of parameter slots that the sender fixes per
// kind of message (five unless told otherwise, at most kMaxParams), an ownership mask: bit
// i set means slot i holds a reference-counted object (or string) that the message releases
// when the slot is overwritten or the message is destroyed, and a given mask: bit i set means
// a setter wrote slot i (a receiver tells an optional parameter left out from one given as 0).
//
// Slots are pointer-wide. Numbers are written and read through the typed accessors; a slot
// that holds an object reads as its address. Receivers know the layout of a message by its id.
// Accessors of a slot beyond the message's count do nothing (setters answer false, getters 0).

#include "Core/AxlKernel/messaging/MessageRC.h"

#include <cstdint>

namespace OV {

class cMessageString8;

class MessageBasicRC : public Zo::Messaging::MessageRC
{
public:
    static constexpr uint32_t kMaxParams = 32; // one bit each in the masks
    static constexpr uint32_t kDefaultParamCount = 5;

    explicit MessageBasicRC(uint32_t messageId = 0, uint32_t paramCount = kDefaultParamCount);
    ~MessageBasicRC() override;
    MessageBasicRC(const MessageBasicRC&) = delete;
    MessageBasicRC& operator=(const MessageBasicRC&) = delete;

    uint32_t GetMessageId() const { return mMessageId; }
    void SetMessageId(uint32_t messageId) { mMessageId = messageId; }
    uint32_t GetParamCount() const { return mParamCount; }
    uint32_t GetOwnershipMask() const { return mOwnershipMask; }
    uint32_t GetGivenMask() const { return mGivenMask; }
    bool IsParamGiven(uint32_t slot) const { return slot < mParamCount && (mGivenMask >> slot & 1u) != 0; }

    // Numbers. A setter first releases an object the slot owned.
    bool SetUInt32(uint32_t slot, uint32_t value);
    bool SetInt32(uint32_t slot, int32_t value) { return SetUInt32(slot, uint32_t(value)); }
    bool SetFloat(uint32_t slot, float value);
    bool SetUInt64(uint32_t slot, uint64_t value);
    // A pointer the message does not own.
    bool SetPointer(uint32_t slot, void* pointer);
    // True when the slot's word was last written by SetPointer: a receiver of a record tells
    // the sender's pointer from a number put where the pointer belongs.
    bool IsPointerParam(uint32_t slot) const { return slot < mParamCount && (mPointerMask >> slot & 1u) != 0; }
    uint32_t GetUInt32(uint32_t slot) const { return uint32_t(GetUInt64(slot)); }
    int32_t GetInt32(uint32_t slot) const { return int32_t(GetUInt32(slot)); }
    float GetFloat(uint32_t slot) const;
    uint64_t GetUInt64(uint32_t slot) const;
    void* GetPointer(uint32_t slot) const;

    // Stores a new counted copy of the text (null: an empty text) in the slot and owns it.
    bool SetStringParam(uint32_t slot, const char* text);
    // The text of a slot set by SetStringParam; null for any other slot.
    const char* GetStringParam(uint32_t slot) const;

    // Takes a reference on the object (any type with AddRef and Release; null empties the
    // slot), releases what the slot owned before, and owns the new one.
    template <class T>
    bool SetObjectParam(uint32_t slot, T* object)
    {
        if (object)
            object->AddRef();
        if (!StoreOwned(slot, object, object ? &ReleaseAs<T> : nullptr))
        {
            if (object)
                object->Release();
            return false;
        }
        return true;
    }
    // The object of the slot as the type the sender stored (the receiver knows it by the id).
    template <class T>
    T* GetObjectParam(uint32_t slot) const
    {
        return static_cast<T*>(GetPointer(slot));
    }

private:
    using ReleaseFunction = void (*)(void*);
    template <class T>
    static void ReleaseAs(void* object)
    {
        static_cast<T*>(object)->Release();
    }
    static void ReleaseString(void* object);

    // Puts the word in the slot; the old owned object is released afterwards. release null:
    // not owned.
    bool StoreOwned(uint32_t slot, void* object, ReleaseFunction release);
    bool StoreWord(uint32_t slot, uint64_t word);
    void DropSlot(uint32_t slot);

    struct Slot
    {
        uint64_t mWord = 0; // a number, or the address of the object
        ReleaseFunction mpRelease = nullptr;
    };
    Slot mSlots[kMaxParams];
    uint32_t mMessageId;
    uint32_t mParamCount;
    uint32_t mOwnershipMask = 0;
    uint32_t mGivenMask = 0;
    uint32_t mPointerMask = 0;
};

} // namespace OV
