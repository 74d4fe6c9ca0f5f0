#pragma once
// The resource base of the editor's model files: a counted resource object that casts to the
// interface of a 32-bit id (the resource base ids, IRefCount's id and the class's own id), or
// answers null. The count is plain (main thread); the last Release deletes the object.

#include "app/resources/IResourceFactory.h"
#include "editor/model/EditorAllocation.h"

#include <cstdint>

namespace ModelResourceId {
inline constexpr uint32_t kResourceBase = 0x02269ED1;
inline constexpr uint32_t kResourceObject = 0x0355D6F5;
inline constexpr uint32_t kRefCount = 0xEE3F516E;
inline constexpr uint32_t kModelData = 0x03C609F8;
inline constexpr uint32_t kSkinMeshData = 0x03E1C247;
} // namespace ModelResourceId

// Resource types of the files.
inline constexpr uint32_t kBinaryModelType = 0x1A99B06B;
inline constexpr uint32_t kSkinMeshType = 0x0F43029A;

class cModelFileResource : public IResourceObject, public cEditorAllocated
{
public:
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override
    {
        if (--mRefCount > 0)
            return mRefCount;
        delete this;
        return 0;
    }
    int32_t GetRefCount() const { return mRefCount; }
    const Zo::ResourceKey& GetResourceKey() const override { return mKey; }
    void SetResourceKey(const Zo::ResourceKey& key) override { mKey = key; }
    // This object seen as the interface of the id; null for ids it does not answer.
    virtual void* Cast(uint32_t id)
    {
        if (id == ModelResourceId::kResourceBase || id == ModelResourceId::kResourceObject ||
            id == ModelResourceId::kRefCount)
            return this;
        return nullptr;
    }

protected:
    ~cModelFileResource() override = default;

private:
    int32_t mRefCount = 0;
    Zo::ResourceKey mKey;
};
