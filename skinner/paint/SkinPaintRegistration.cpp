/*
 * Enters the clear, distribute, particle and flood effects in the shared component type table,
 * each under its own type number. The four entries are built first; one pass then sets their
 * script and stream fields, and a second adds the functions that create instances.
 */
#include "skinner/paint/SkinPaintRegistration.h"

#include "skinner/paint/SkinPaintClear.h"
#include "skinner/paint/SkinPaintDistribute.h"
#include "skinner/paint/SkinPaintFlood.h"
#include "skinner/paint/SkinPaintParticle.h"

#include "effects/ComponentRegistry.h"

namespace Skinner {

void RegisterSkinPaintComponents()
{
    struct Type
    {
        uint32_t mType;
        Plexa::ComponentTypeRegistration mEntry;
    };
    const Type types[] = {
        {kClearComponentType, ClearComponentType()},
        {kDistributeComponentType, DistributeComponentType()},
        {kParticleComponentType, ParticleComponentType()},
        {kFloodComponentType, FloodComponentType()},
    };
    for (const Type& t : types) {
        // A reference, so the assignments change the table itself. Setting single fields leaves
        // anything else the entry holds as it was.
        Plexa::ComponentTypeRegistration& entry = Plexa::ComponentTypes()[t.mType];
        entry.registerCommands = t.mEntry.registerCommands;
        entry.readDescription = t.mEntry.readDescription;
        entry.writeDescription = t.mEntry.writeDescription;
        entry.minVersion = t.mEntry.minVersion;
        entry.maxVersion = t.mEntry.maxVersion;
        entry.keyword = t.mEntry.keyword;
    }
    for (const Type& t : types) {
        Plexa::ComponentTypeRegistration& entry = Plexa::ComponentTypes()[t.mType];
        entry.createInstance = t.mEntry.createInstance;
        entry.createInstanceInCollection = t.mEntry.createInstanceInCollection;
        entry.readDescription = t.mEntry.readDescription;
        entry.minVersion = t.mEntry.minVersion;
        entry.maxVersion = t.mEntry.maxVersion;
    }
}

} // namespace Skinner
