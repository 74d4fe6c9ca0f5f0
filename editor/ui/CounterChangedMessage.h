#pragma once
// The notice that a budget counter changed: sent at once under kMsgCounterChanged with the
// counter's owner and the counter id. The counter display and the palette items refresh on it.

#include "Core/AxlKernel/messaging/MessageRC.h"

#include <cstdint>

inline constexpr uint32_t kMsgCounterChanged = 0x03150C27u;

class cCounterChangedMessage : public Zo::Messaging::MessageRC
{
public:
    cCounterChangedMessage(const void* source, uint32_t counterId) : mpSource(source), mCounterId(counterId) {}
    const void* GetSource() const { return mpSource; }
    uint32_t GetCounterId() const { return mCounterId; }

protected:
    ~cCounterChangedMessage() override = default;

private:
    const void* mpSource;
    uint32_t mCounterId;
};

// Builds the notice and sends it at once through the message server (nothing without one).
void SendCounterChanged(const void* source, uint32_t counterId);
