#include "graphics/core/system/services/VertexDeclarationTable.h"

#include "graphics/core/system/services/GraphicsManagers.h"
#include "graphics/world/VertexFormats.h"

namespace {

class cVertexDeclarationTable final : public IGraphicsManager
{
public:
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override
    {
        const int32_t left = --mRefCount;
        if (left == 0)
            delete this;
        return left;
    }
    // The declarations are made on first use of their format texts.
    bool Initialize() override { return true; }
    bool Shutdown() override
    {
        ClearVertexDeclarationCache();
        return true;
    }

private:
    int32_t mRefCount = 0;
};

IGraphicsManager* CreateVertexDeclarationTable()
{
    auto* table = new cVertexDeclarationTable;
    table->AddRef();
    return table;
}

} // namespace

void RegisterVertexDeclarationTable()
{
    RegisterGraphicsManagerCreator(eGraphicsManager::kVertexDeclarations, CreateVertexDeclarationTable);
}
