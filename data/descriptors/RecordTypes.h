#pragma once
// What the generated record tables build on: the built-in value types of reflected records,
// the pointer slots, the registry's entry points and the start-up asset references.

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "data/descriptors/AssetRef.h"
#include "data/descriptors/TypeDescriptor.h"
#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/tArenaPointer.h"

#include <cstdint>

namespace OV {

struct cOVVector2
{
    float x, y;
};
struct cOVVector3
{
    float x, y, z;
};
struct cOVVector4
{
    float x, y, z, w;
};
struct cOVQuaternion
{
    float x, y, z, w;
};
static_assert(sizeof(cOVVector2) == 8 && sizeof(cOVVector3) == 12 && sizeof(cOVVector4) == 16 &&
              sizeof(cOVQuaternion) == 16);

// An asset field: the arena offset of the catalogued asset, 0 for none.
using AssetSlot = tArenaPointer<void>;

// A cLocalizedAssetString field: the texts of its two parts and the resolved key of the second.
struct cLocalizedAssetStringSlot
{
    tArenaPointer<char> mText;
    tArenaPointer<char> mKeyText;
    Zo::ResourceKey mKey;
};
static_assert(sizeof(cLocalizedAssetStringSlot) == 20);

} // namespace OV
