#pragma once
// A reference-counted message with five pointer-wide integer parameter slots, parameter 0
// first. The App's quit message carries its exit code in parameter 0.

#include "Core/AxlKernel/messaging/MessageRC.h"

#include <cstdint>

class cAppMessage final : public Zo::Messaging::MessageRC
{
public:
    static constexpr int kParameterCount = 5;

    // A new message holding one reference, with parameter 0 set.
    static cAppMessage* Create(int64_t parameter0 = 0);

    int64_t GetParameter(int index) const { return index >= 0 && index < kParameterCount ? mParameters[index] : 0; }
    void SetParameter(int index, int64_t value)
    {
        if (index >= 0 && index < kParameterCount)
            mParameters[index] = value;
    }

private:
    int64_t mParameters[kParameterCount] = {};
};
