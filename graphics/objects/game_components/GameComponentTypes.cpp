/*
 * Fills the effects system's registration tables with the game's component types. The script
 * functions store text commands, readers, writers, versions and keywords; the run-time functions
 * store factories and hooks. The two halves of a type write to one shared table entry, field by
 * field, so a field set by one half stays unless the other names it too.
 * RegisterGameEffectComponents runs the array from GameEffectRegistrations from first to last, and
 * the later store wins where two functions set the same field.
 */
#include "graphics/objects/game_components/GameComponentTypes.h"

#include "graphics/objects/game_components/Beam.h"
#include "graphics/objects/game_components/GameModelComponent.h"
#include "graphics/objects/game_components/GameModelDescription.h"
#include "graphics/objects/game_components/LightComponent.h"
#include "graphics/objects/game_components/SplitController.h"
#include "graphics/objects/game_components/SplitterDescription.h"
#include "graphics/objects/game_components/TextComponent.h"
#include "graphics/objects/game_components/TextDescription.h"
#include "graphics/objects/game_components/VolumeComponent.h"
#include "graphics/objects/game_components/VolumeDescription.h"

#include "effects/ComponentRegistry.h"
#include "effects/resources/LightData.h"

namespace GameComponents
{

namespace
{

// Returns a reference into the shared table, so callers change the entry in place and the fields
// they don't name keep their values.
Plexa::ComponentTypeRegistration& Entry(uint32_t type)
{
    return Plexa::ComponentTypes()[type];
}

// The writer of the types that store nothing.
bool WriteNothing(const Plexa::cDescription&, Plexa::cStreamWriter& out)
{
    // Nothing is written, so the result is the state the stream already had and an earlier failure
    // still shows.
    return out.Ok();
}

} // namespace

void RegisterGameModelScript()
{
    Plexa::ComponentTypeRegistration& e = Entry(kGameModelType);
    e.registerCommands = &RegisterGameModelScriptCommands;
    e.readDescription = &ReadGameModelDescription;
    e.writeDescription = &WriteGameModelDescription;
    // A range rather than one version, because the reader has a branch for data below version 8,
    // which carries no message id.
    e.minVersion = cGameModelDescription::kMinVersion;
    e.maxVersion = cGameModelDescription::kVersion;
    e.keyword = "gameModel";
}

void RegisterSplitterScript()
{
    // The splitter is a resource description and goes into a table of its own; game models look it
    // up there by kSplitterResourceType and index.
    Plexa::ResourceDescriptionTypeRegistration& r = Plexa::ResourceDescriptionTypes()[kSplitterResourceType];
    r.registerCommands = &RegisterSplitterScriptCommands;
    r.readDescription = &ReadSplitterDescription;
    r.writeDescription = &WriteSplitterDescription;
    r.minVersion = r.maxVersion = cSplitterDescription::kVersion;
    r.keyword = "splitter";
    Plexa::ComponentTypeRegistration& e = Entry(kSplitControllerType);
    e.registerCommands = &RegisterSplitControllerScriptCommands;
    e.readDescription = &ReadSplitControllerDescription;
    e.writeDescription = &WriteNothing;
    e.minVersion = e.maxVersion = 1;
    // The writer above stores no bytes for this type, so its smallest stored size is 0.
    e.minStoredSize = 0;
    e.keyword = "splitController";
}

void RegisterVolumeScript()
{
    Plexa::ComponentTypeRegistration& e = Entry(kVolumeType);
    e.registerCommands = &RegisterVolumeScriptCommands;
    e.readDescription = &ReadVolumeDescription;
    e.writeDescription = &WriteVolumeDescription;
    e.minVersion = e.maxVersion = cVolumeDescription::kVersion;
    e.keyword = "volume";
}

void RegisterTextScript()
{
    Plexa::ComponentTypeRegistration& e = Entry(kTextType);
    e.registerCommands = &RegisterTextScriptCommands;
    e.readDescription = &ReadTextDescription;
    e.writeDescription = &WriteTextDescription;
    e.minVersion = e.maxVersion = cTextDescription::kVersion;
    e.keyword = "text";
}

void RegisterLightDescriptionScript()
{
    Plexa::RegisterLightDescriptionType();
}

void RegisterBeamScript()
{
    Plexa::ComponentTypeRegistration& e = Entry(kBeamType);
    e.registerCommands = &RegisterBeamScriptCommands;
    e.readDescription = &ReadBeamDescription;
    e.writeDescription = &WriteBeamDescription;
    e.minVersion = e.maxVersion = cBeamDescription::kVersion;
    e.keyword = nullptr; // the beam has no name: statistics print it by number
}

// Repeats the reader and versions of RegisterGameModelScript, so stored models can be read even if
// the script half has not run.
void RegisterGameModelRuntime()
{
    Plexa::ComponentTypeRegistration& e = Entry(kGameModelType);
    e.initType = &InitGameModelType;
    // This factory also takes the collection, which the component needs to look up its splitters
    // and child effects.
    e.createInstanceInCollection = &CreateGameModelComponent;
    e.readDescription = &ReadGameModelDescription;
    e.listResources = &ListGameModelResources;
    e.minVersion = cGameModelDescription::kMinVersion;
    e.maxVersion = cGameModelDescription::kVersion;
}

void RegisterSplitControllerRuntime()
{
    // Adds just the factory; the reader and the version come from RegisterSplitterScript.
    Entry(kSplitControllerType).createInstance = &CreateSplitController;
}

void RegisterVolumeRuntime()
{
    Entry(kVolumeType).createInstance = &CreateVolumeComponent;
}

void RegisterTextRuntime()
{
    Plexa::ComponentTypeRegistration& e = Entry(kTextType);
    e.createInstance = &CreateTextComponent;
    e.readDescription = &ReadTextDescription;
    e.minVersion = e.maxVersion = cTextDescription::kVersion;
}

void RegisterLightRuntime()
{
    Plexa::ComponentTypeRegistration& e = Entry(kLightType);
    e.createInstance = &CreateLightComponent;
    // Cleared as well, so that a factory or hook stored in this entry earlier does not stay beside
    // the new factory.
    e.createInstanceInCollection = nullptr;
    e.initType = nullptr;
}

void RegisterBeamRuntime()
{
    Plexa::ComponentTypeRegistration& e = Entry(kBeamType);
    e.initType = &InitBeamType;
    e.createInstance = &CreateBeamComponent;
    e.readDescription = &ReadBeamDescription;
    e.listResources = &ListBeamResources;
    e.minVersion = e.maxVersion = cBeamDescription::kVersion;
}

const GameEffectRegistration* GameEffectRegistrations()
{
    // The array size is fixed by the count: an extra entry fails to compile until the count grows,
    // but a removed one leaves a null pointer that the loop would call.
    static constexpr GameEffectRegistration kRoutines[kGameEffectRegistrationCount] = {
        &RegisterGameModelScript,    &RegisterSplitterScript,         &RegisterVolumeScript,
        &RegisterTextScript,         &RegisterLightDescriptionScript, &RegisterBeamScript,
        &RegisterGameModelRuntime,   &RegisterSplitControllerRuntime, &RegisterVolumeRuntime,
        &RegisterTextRuntime,        &RegisterLightRuntime,           &RegisterBeamRuntime,
    };
    return kRoutines;
}

void RegisterGameEffectComponents()
{
    static bool registered = false;
    if (registered)
        return;
    // Set before the loop, so a nested call from one of the functions returns at once instead of
    // running the list again.
    registered = true;
    for (uint32_t i = 0; i < kGameEffectRegistrationCount; ++i)
        GameEffectRegistrations()[i]();
}

} // namespace GameComponents
