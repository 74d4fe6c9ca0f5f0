/*
 * Registers one sample creature under the default creature's key and hooks its build and release
 * into the game graphics' create and destroy calls. The install step saves the creator's two
 * function pointers, then puts wrappers in their place that call the saved ones. The loader, the
 * model-object source and both wrappers share the single store behind CreatureModels().
 */
#include "apps/quillmoor/ProgramCreatureModels.h"

#include "app/kernel/AppLog.h"
#include "app/shell/ModelDataFactoryStartup.h"
#include "bake/model/BuiltCreatureModels.h"
#include "client/game/GameGraphicsCreator.h"
#include "editor/model/files/ModelKinds.h"
#include "graphics/renderers/effects/creatureloader/CreatureAsyncLoader.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

cBuiltCreatureModels& CreatureModels()
{
    static cBuiltCreatureModels models;
    return models;
}

namespace {

const Zo::ResourceKey kDefaultCreature{CreatureAsyncLoader::kDefaultInstance, CreatureAsyncLoader::kDefaultType,
                                       CreatureAsyncLoader::kDefaultGroup};
IGameGraphics* (*gCreateGameGraphics)() = nullptr;
void (*gDestroyGameGraphics)(IGameGraphics*) = nullptr;

// The collection screens' loaders hold a model object of a built creature: ready once built.
cCreatureModelObject* CreatureModelObject(uint32_t instance, uint32_t group)
{
    // One object serves all callers, so a later request rewrites the flags an earlier caller sees.
    static cCreatureModelObject sDefault;
    // The type is not compared: another instance or group gets null, not an unready object.
    if (instance != kDefaultCreature.mInstance || group != kDefaultCreature.mGroup)
        return nullptr;
    const BuiltCreatureSummary* built = CreatureModels().Build(kDefaultCreature);
    // A null summary or an unfinished build clears the ready flag.
    sDefault.mFlags = built && built->mBuilt ? cCreatureModelObject::kFlagReady : 0;
    return &sDefault;
}

} // namespace

void InstallCreatureModels()
{
    const Zo::ResourceKey sample{Zo::StdC::FNV1HashString8NoCase(kSampleCreatureName), ModelKind::kCreature,
                                 Zo::StdC::FNV1HashString8NoCase(kSampleCreatureGroupName)};
    CreatureModels().AddCreature(kDefaultCreature, sample, "the sample creature Editor!SampleCreature");
    SetCreatureModelLoader(&CreatureModels());
    SetCreatureModelSource(&CreatureModelObject);
    // Save before replacing, and install once: a second call would save the wrapper itself, which
    // would then call itself without end.
    gCreateGameGraphics = gGameGraphicsCreator.mCreate;
    gDestroyGameGraphics = gGameGraphicsCreator.mDestroy;
    gGameGraphicsCreator.mCreate = []() -> IGameGraphics* {
        IGameGraphics* graphics = gCreateGameGraphics ? gCreateGameGraphics() : nullptr;
        // Nothing is built when creation returned null.
        if (graphics)
            CreatureModels().Build(kDefaultCreature);
        return graphics;
    };
    gGameGraphicsCreator.mDestroy = [](IGameGraphics* graphics) {
        if (gDestroyGameGraphics)
            gDestroyGameGraphics(graphics);
        // Runs after the graphics are destroyed, even with no saved destroy function.
        CreatureModels().Clear();
    };
    AppLog("creature models: the default creature 0x%08X!0x%08X is the sample creature Editor!SampleCreature, "
           "built when the game graphics start", kDefaultCreature.mGroup, kDefaultCreature.mInstance);
}

