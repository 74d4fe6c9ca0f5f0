#pragma once
// The neighbours the editor's swatches, palettes and animation world reach: the creature
// animation manager, the UI window layer, the managed cameras and the editor's camera
// controller, the App's shared light, the bake-job manager, the skin paint system's effects
// worlds and part meshes, the block-data manager, the UI
// sounds, the editor model, the editor tools and the bake pipeline's creature builder, and the
// mouse-button state. The editor host fills them in from the service tables; a missing one
// makes what needs it do nothing. Main thread only.

#include "client/cameras/IManagedCamera.h"

#include <cstdint>

class ICreatureAnimWorlds;
namespace Zo::Messaging {
class IMessageRC;
}
class IUISwatchLayer;
class IUILayouts;
class IEditorPaletteWidgets;
class ICalloutLayer;
class ISharedLight;
class IThumbnailRenderer;
class IEffectsWorldFactory;
namespace Skinner {
class IPartMeshSource;
}
class IBlockDataManager;
class ISwatchEditorModels;
class IEditorCreatureTools;
class IEditorCreatureBuilder;
class IEditorNamingPanel;
namespace nAudio {
class IUISounds;
}

struct sEditorUINeighbours
{
    ICreatureAnimWorlds* mpAnimWorlds = nullptr;
    IUISwatchLayer* mpLayer = nullptr;
    IUILayouts* mpLayouts = nullptr;
    IEditorPaletteWidgets* mpPaletteWidgets = nullptr;
    ICalloutLayer* mpCalloutLayer = nullptr;
    IManagedCameras* mpCameras = nullptr;
    CameraControllerFactory mEditorCameraFactory = nullptr;
    ISharedLight* mpSharedLight = nullptr;
    IThumbnailRenderer* mpBakeJobs = nullptr;
    // The skin paint system's effects worlds and its rigid parts' render meshes.
    IEffectsWorldFactory* mpPaintEffects = nullptr;
    Skinner::IPartMeshSource* mpPartMeshes = nullptr;
    IBlockDataManager* mpBlocks = nullptr;
    nAudio::IUISounds* mpSounds = nullptr;
    ISwatchEditorModels* mpEditorModels = nullptr;
    IEditorCreatureTools* mpCreatureTools = nullptr;
    IEditorCreatureBuilder* mpCreatureBuilder = nullptr;
    // Mouse buttons by input id (1000 left, 1001 middle, 1002 right); the input system's.
    bool (*mIsMouseButtonDown)(uint32_t button) = nullptr;
    // Opens the game settings screen for a context; false when it did not show.
    bool (*mOpenGameSettings)(uint32_t context) = nullptr;
    // The content-sharing state of a creation key: 0 on the server already (or no
    // content-sharing client), 1 the player's own and not yet shared, 2 anything else. Absent,
    // it counts as 0.
    int32_t (*mGetCreationShareState)(const uint32_t (&creationKey)[4]) = nullptr;
    // A new naming panel (the caller's to release), or null.
    IEditorNamingPanel* (*mMakeNamingPanel)() = nullptr;
};

sEditorUINeighbours& EditorUINeighbours();
// True while the button is down (the input system's state unless a test set its own).
bool IsEditorMouseButtonDown(uint32_t button);
// True while any of the left, right and middle buttons is down.
bool IsAnyEditorMouseButtonDown();
// Starts a UI sound on the audio system's current voice; nothing without sounds.
void StartEditorSound(uint32_t soundId);
// Sends a new message (no reference yet) at once on the App's message server, then lets it go.
void SendEditorMessageNow(uint32_t id, Zo::Messaging::IMessageRC* message);
