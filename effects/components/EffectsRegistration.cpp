#include "effects/components/EffectsRegistration.h"

#include "effects/ComponentRegistry.h"
#include "effects/IGraphicsHost.h"
#include "effects/components/Attach.h"
#include "effects/components/Distribute.h"
#include "effects/components/EmitterDescriptions.h"
#include "effects/components/FastParticles.h"
#include "effects/components/MetaParticles.h"
#include "effects/components/ModelComponent.h"
#include "effects/components/ParticlesDescription.h"
#include "effects/components/Ribbon.h"
#include "effects/components/SmallDescriptions.h"
#include "effects/core/CollectionResource.h"
#include "effects/resources/LightData.h"
#include "effects/resources/MapDescription.h"
#include "effects/resources/MaterialDescription.h"

namespace Plexa
{

void RegisterEffectsTypes()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterParticlesDescription();
    RegisterEmitterDescriptionTypes();
    RegisterFastParticlesType();
    RegisterMetaParticlesType();
    RegisterSmallDescriptionTypes();
    RegisterModelComponentType();
    RegisterRibbonComponentType();
    RegisterAttachComponentType();
    RegisterDistributeOperations();
    RegisterLightDescriptionType();
    RegisterMaterialDescriptionType();
    RegisterMapDescriptionType();
    for (uint32_t type = 0; type < kComponentTypeCount; ++type)
        if (ComponentTypes()[type].initType)
            ComponentTypes()[type].initType(true);
    CollectionFactoryMakerSlot() = &MakeCollectionResourceFactory;
}

} // namespace Plexa
