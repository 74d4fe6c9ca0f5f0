// Audio::IFloatSource: a float value with a change stamp that holders link to (a plain float
// parameter, or a combiner of several of them). The operations keep the order in which the
// layer numbers them.
//
// A holder reads the value, asks whether it changed since the stamp it acknowledged, and passes
// each pass's stamp down with Update. Sources live on the audio thread; reference counts are
// not atomic.
#pragma once

#include <cstdint>

namespace Audio
{

class IFloatSource
{
public:
    virtual ~IFloatSource() = default;
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual void* QueryInterface(uint32_t id) = 0;
    virtual bool Recompute() = 0;
    // Stops the source's per-pass tracking (and, for a combiner, detaches what it owns).
    virtual bool Detach() = 0;
    virtual uint32_t GetId() const = 0;
    virtual float GetValue() const = 0;
    // Recursive asks the sources of a combiner too; a plain parameter ignores it.
    virtual bool IsChanged(bool recursive = false) const = 0;
    // Clears the changed flag when the stamp is the current one; returns the current stamp.
    virtual uint32_t Acknowledge(uint32_t stamp) = 0;
    virtual void Update(float value, uint32_t stamp) = 0;
    virtual void Track(bool add) = 0;
    virtual void* GetOwner() const = 0;
};

} // namespace Audio
