#pragma once
// The object an effect takes as its object parameter 8: the text its labels show in place of
// their own, held by reference. The graphics hub makes one for a server event's or an effects
// object's text; the text component reads it.

#include "Core/AxlKernel/memory/IRefCount.h"

namespace GameComponents
{

class IEffectText : public Zo::COM::IRefCount
{
public:
    virtual const char16_t* GetText() = 0;
};

} // namespace GameComponents
