#pragma once
// cEditorModelDataFactory: the resource manager's factory of the editor's model files. It
// makes model data records for the six model kind types (read as XML, or as the binary model
// file when the record was found under its alternate type 0x1A99B06B) and skin mesh data for
// 0x0F43029A, and writes either back. Initialize registers, for every kind, the type list
// (binary model type, kind) with the resource manager, so a record of a kind is found stored
// in either form; it may run any number of times with the same result.

#include "app/resources/IResourceFactory.h"
#include "editor/model/EditorAllocation.h"

#include <cstdint>

class ResourceManager;

class cEditorModelDataFactory : public IResourceFactory, public cEditorAllocated
{
public:
    static constexpr uint32_t kFactoryId = 0x4FFF05D3;
    static constexpr uint32_t kTypeCount = 8;

    // The manager the type lists go to; null: the process-wide one at Initialize.
    explicit cEditorModelDataFactory(ResourceManager* manager = nullptr) : mManager(manager) {}

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;
    int32_t GetRefCount() override { return mRefCount; }
    // Always true.
    bool Initialize() override;
    bool Shutdown() override { return true; }
    uint32_t GetFactoryId() const { return kFactoryId; }
    // One reference for the caller; false for any type but the six kinds and the skin mesh type.
    bool CreateResource(IDatabaseRecord* record, IResourceObject** object, void* parameters,
                        uint32_t requestedType) override;
    bool ReadResource(IDatabaseRecord* record, IResourceObject* object, void* parameters,
                      uint32_t requestedType) override;
    bool WriteResource(IResourceObject* object, IDatabaseRecord* record, void* parameters, uint32_t type) override;
    // The eight types (six kinds, skin mesh, binary model): with a null buffer the count; with a
    // capacity below 8, 0 and nothing written.
    uint32_t GetTypes(uint32_t* types, uint32_t capacity);
    uint32_t GetTypeIds(uint32_t* types, uint32_t capacity) override { return GetTypes(types, capacity); }
    // True when a is the binary model type and b a kind type.
    static bool IsAlternateType(uint32_t a, uint32_t b);
    // True exactly when type is the binary model type and kind one of the six kinds (the
    // first six entries of GetTypes).
    static bool IsSupported(uint32_t type, uint32_t kind);
    bool CanConvert(uint32_t storedType, uint32_t requestedType) override
    {
        return IsAlternateType(storedType, requestedType);
    }

private:
    ResourceManager* mManager;
    int32_t mRefCount = 0;
};
