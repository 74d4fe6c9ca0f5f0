#pragma once
// The messages of the input-method support on the message bus: each carries the composition
// or the candidate list (or nothing) and a pointer-wide value.

#include "Core/AxlKernel/messaging/MessageRC.h"

#include <cstdint>

inline constexpr uint32_t kImeMsgCompositionStart = 0x2AC44C0E;   // value: int32_t* reply, preset 1
inline constexpr uint32_t kImeMsgCompositionEnd = 0x2AC44C11;     // value: result pending (0 or 1)
inline constexpr uint32_t kImeMsgCompositionChanged = 0x2AC44C14;
inline constexpr uint32_t kImeMsgCursorMoved = 0x2AC44C1A;
inline constexpr uint32_t kImeMsgResult = 0x2AC44C1B;
inline constexpr uint32_t kImeMsgCandidateOpen = 0x2AC44ED1;      // no data
inline constexpr uint32_t kImeMsgCandidateClose = 0x2AC44ED4;
inline constexpr uint32_t kImeMsgCandidateChanged = 0x2AC44ED8;

class ImeMessage final : public Zo::Messaging::MessageRC
{
public:
    ImeMessage(uint32_t id, const void* data, uintptr_t value) : mpData(data), mValue(value), mId(id) {}

    uint32_t GetId() const { return mId; }
    const void* GetData() const { return mpData; }
    uintptr_t GetValue() const { return mValue; }
    template <class T>
    const T* Data() const
    {
        return static_cast<const T*>(mpData);
    }

private:
    const void* mpData;
    uintptr_t mValue;
    uint32_t mId;
};
