#pragma once
// cEffectText: the holder of an effect's label text, handed to an effect as its object
// parameter 8. Reference-counted; the count starts at 0.

#include "Core/AxlKernel/memory/IRefCount.h"

#include <cstdint>
#include <string>

class cEffectText final : public Zo::COM::IRefCount
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override
    {
        const int32_t left = --mRefs;
        if (left == 0)
            delete this;
        return left;
    }
    std::string mText;

private:
    ~cEffectText() override = default;
    int32_t mRefs = 0;
};
