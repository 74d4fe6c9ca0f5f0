/*
 * Builds the effects system's type tables in one call that takes effect only the first time. Each
 * registration function installs its own entries, then a pass over the component table runs the
 * start-up callbacks that those entries supplied. The collection factory maker is stored last. A
 * new component type has to be registered ahead of that pass, or its callback is not run here.
 */
#include "effects/components/EffectsRegistration.h"

#include "effects/ComponentRegistry.h"
#include "effects/IGraphicsHost.h"
#include "effects/components/Attach.h"
#include "effects/components/CameraRuntime.h"
#include "effects/components/DecalRuntime.h"
#include "effects/components/Distribute.h"
#include "effects/components/EmitterDescriptions.h"
#include "effects/components/FastParticles.h"
#include "effects/components/GameRuntime.h"
#include "effects/components/MetaParticles.h"
#include "effects/components/ModelComponent.h"
#include "effects/components/ParticlesDescription.h"
#include "effects/components/Ribbon.h"
#include "effects/components/ScreenRuntime.h"
#include "effects/components/SequenceRuntime.h"
#include "effects/components/ShakeRuntime.h"
#include "effects/components/SmallDescriptions.h"
#include "effects/components/SoundRuntime.h"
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
    // Set before the work starts, so a nested call returns at once. The flag is a plain bool, so
    // calls must not overlap on different threads.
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
    RegisterDistributeRuntime();
    // Row 5 is this system's sound runtime until the game's sound system installs its own.
    RegisterDecalRuntimeType();
    RegisterSequenceRuntimeType();
    RegisterSoundRuntimeType();
    RegisterShakeRuntimeType();
    RegisterCameraRuntimeType();
    RegisterScreenRuntimeType();
    RegisterGameRuntimeType();
    RegisterLightDescriptionType();
    RegisterMaterialDescriptionType();
    RegisterMapDescriptionType();
    // Rows without a callback are skipped. For the distribute row this call fills the table of
    // quad writers.
    for (uint32_t type = 0; type < kComponentTypeCount; ++type)
        if (ComponentTypes()[type].initType)
            ComponentTypes()[type].initType(true);
    // Stores the function's address only; no factory is made at this point.
    CollectionFactoryMakerSlot() = &MakeCollectionResourceFactory;
}

} // namespace Plexa
