#pragma once
// cEffectText: the holder of an effect's label text, handed to an effect as its object
// parameter 8. Reference-counted; the count starts at 0.

#include "Core/AxlKernel/memory/IRefCount.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>
#include <string>

class cEffectText final : public Zo::tCounted<Zo::COM::IRefCount, int32_t>
{
public:
    std::string mText;

private:
    ~cEffectText() override = default;
};
