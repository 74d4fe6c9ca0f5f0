#pragma once
// Orderings of resource keys for the tables of the resource database: by instance, then group,
// then type (unsigned), and the hash (instance XOR group) whose equality compares all three.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstddef>
#include <tuple>

struct ResourceKeyLess
{
    bool operator()(const Zo::ResourceKey& a, const Zo::ResourceKey& b) const
    {
        return std::tie(a.mInstance, a.mGroup, a.mType) < std::tie(b.mInstance, b.mGroup, b.mType);
    }
};

struct ResourceKeyHash
{
    size_t operator()(const Zo::ResourceKey& key) const { return key.mInstance ^ key.mGroup; }
};
