/*
 * Presents the process-wide cache of shared vertex declarations as a graphics manager: start-up
 * makes nothing, and shutdown empties the cache.
 */
#include "graphics/core/system/services/VertexDeclarationTable.h"

#include "graphics/core/system/services/GraphicsManagers.h"
#include "graphics/world/VertexFormats.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

namespace {

class cVertexDeclarationTable final : public Zo::tCounted<IGraphicsManager, int32_t>
{
public:
    // The declarations are made on first use of their format texts.
    bool Initialize() override { return true; }
    bool Shutdown() override
    {
        ClearVertexDeclarationCache();
        return true;
    }

};

IGraphicsManager* CreateVertexDeclarationTable()
{
    // The caller receives one counted reference, so it lets go of the table through Release and
    // does not delete it.
    auto* table = new cVertexDeclarationTable;
    table->AddRef();
    return table;
}

} // namespace

void RegisterVertexDeclarationTable()
{
    RegisterGraphicsManagerCreator(eGraphicsManager::kVertexDeclarations, CreateVertexDeclarationTable);
}
