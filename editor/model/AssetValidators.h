#pragma once
// The asset validators the application asks before it accepts a model resource: each names
// the resource types it accepts and checks one resource by key. Three static objects live for
// the whole run: the metadata validator (the asset has its metadata record), the flag
// validator (the model's flag word is set) and the model validator (the model passes the
// Loadable and Editable categories of validation).

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

class IAssetValidator
{
public:
    virtual ~IAssetValidator() = default;
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual int32_t GetRefCount() const = 0;
    virtual uint32_t GetValidatorId() const = 0;
    virtual uint32_t GetValidatorValue() const = 0;
    virtual int32_t GetTypeCount() const = 0;
    // The accepted type at index; 0xFFFFFFFF (-1) outside the list.
    virtual uint32_t GetTypeAt(int32_t index) const = 0;
    // True when one of the accepted types equals the type.
    virtual bool AcceptsType(uint32_t type) const = 0;
    // Whether the resource passes.
    virtual bool Check(const Zo::ResourceKey& key) = 0;
};

inline constexpr uint32_t kMetadataValidatorId = 0x055A63A0;
inline constexpr uint32_t kFlagValidatorId = 0x02DC95B4;
inline constexpr uint32_t kModelValidatorId = 0x052DA273;

IAssetValidator& GetMetadataValidator();
IAssetValidator& GetFlagValidator();
IAssetValidator& GetModelValidator();
