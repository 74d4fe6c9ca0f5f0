#pragma once
// The game UI window layer as the creature editor's swatches and palettes reach it: the layer
// manager (windows moved between layers, its UI model manager, layered objects and layer
// worlds), the cursor manager, the window manager's cursor and mouse capture on layers, the
// window operations the layer adds (opacity, material lines, images, cursors, placement), and
// the cameras through which layered objects and layer worlds draw. Header-only; the window
// layer implements it.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

class IAnimWorld;
class IDisplayModel;
class IUILayout;
class IUIWindow;
class cTexture;

// The camera of a layered object or a layer world: its viewport in screen pixels, its aspect
// ratio and its axes.
class IUISwatchCamera
{
public:
    // left, top, right, bottom.
    virtual void GetViewportRect(int32_t rect[4]) = 0;
    virtual void SetViewportRect(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    virtual void SetAspectRatio(float ratio) = 0;
    // The camera position and its up, at and right axes (a null output is skipped).
    virtual void GetAxes(float position[3], float up[3], float at[3], float right[3]) = 0;

protected:
    ~IUISwatchCamera() = default;
};

// The layer manager's UI model manager: models by key with creation flags, and its entry 0
// (the manager's own operation) for world set-up.
class IUIModelManager
{
public:
    // A new model (one use, the caller's), null when it could not be made.
    virtual IDisplayModel* CreateModel(const Zo::ResourceKey& key, uint32_t flags) = 0;
    virtual void* GetEntry0() = 0;

protected:
    ~IUIModelManager() = default;
};

// A layered object: models of the UI world drawn over a window.
class IUILayeredObject
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual void SetWindow(IUIWindow* window, int32_t flag) = 0;
    virtual void SetSecondSetting(int32_t value) = 0;
    virtual void SetLayerValue(int32_t value, int32_t flag) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void AddModel(IDisplayModel* model) = 0;
    virtual void RemoveModel(IDisplayModel* model) = 0;
    virtual void RemoveAllModels() = 0;
    virtual IUISwatchCamera* GetCamera() = 0;
    // The creature world slot (no reference taken or handed out).
    virtual IAnimWorld* GetCreatureWorld() = 0;
    virtual void SetCreatureWorld(IAnimWorld* world) = 0;

protected:
    ~IUILayeredObject() = default;
};

// A layer world of its own: a model world with its model manager and camera, drawn over a
// window.
class IUILayerWorld
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual void Setup(uint32_t id, uint32_t secondId, void* entry) = 0;
    virtual void SetLayerValue(int32_t value) = 0;
    virtual IUIModelManager* GetModelManager() = 0;
    virtual void* GetModelWorld() = 0;
    virtual IUISwatchCamera* GetCamera() = 0;
    virtual void AddRenderer(IAnimWorld* world, int32_t value, int32_t flag) = 0;
    // Shows the model in the world (or hides it).
    virtual void ShowModel(IDisplayModel* model, bool show) = 0;
    virtual void SetWindow(IUIWindow* window) = 0;
    virtual void Shutdown() = 0;

protected:
    ~IUILayerWorld() = default;
};

class IUISwatchLayer
{
public:
    // Layer manager.
    virtual void MoveToLayer(IUIWindow* window, int32_t layer) = 0;
    virtual IUIModelManager* GetModelManager() = 0;
    // A new layered object (one reference, the caller's), or null.
    virtual IUILayeredObject* CreateLayeredObject() = 0;
    virtual void RemoveLayeredObject(IUILayeredObject* object) = 0;
    // A new layer world (tag "OV_UI"; one reference, the caller's), or null.
    virtual IUILayerWorld* CreateLayerWorld() = 0;

    // Cursor manager: register (id, image name, 1, 0, 0) and unregister.
    virtual bool RegisterCursor(uint32_t id, const char16_t* imageName, int32_t a, int32_t b, int32_t c) = 0;
    virtual void UnregisterCursor(uint32_t id) = 0;

    // Window manager.
    virtual void GetCursorPosition(float& x, float& y) = 0;
    virtual IUIWindow* GetWindowUnderCursor(int32_t layer) = 0;
    virtual void CaptureMouse(IUIWindow* window, int32_t layer) = 0;
    virtual void ReleaseMouse(IUIWindow* window, int32_t layer) = 0;
    // The main window's area (its size is the screen's); false without one.
    virtual bool GetMainWindowArea(float area[4]) = 0;
    // The viewport of the current mode's camera (left, top, right, bottom); false without one.
    virtual bool GetScreenViewport(int32_t rect[4]) = 0;

    // Windows made by code (one reference, the caller's; null when none could be made).
    virtual IUIWindow* CreateWindow(IUIWindow* parent) = 0;
    virtual IUIWindow* CreateImageWindow(const Zo::ResourceKey& image, IUIWindow* parent) = 0;
    // The image of an image id, with its size; null when the lookup has none (the item icons'
    // and lock overlays' lookup).
    virtual cTexture* FindImageById(uint32_t imageId, float& width, float& height) = 0;
    // The image of an image id among a loaded layout's images, with its size; null when none.
    virtual cTexture* FindLayoutImage(IUILayout* layout, uint32_t imageId, float& width, float& height) = 0;

    // Window operations of the layer.
    virtual void SetOpacity(IUIWindow* window, float opacity) = 0;
    virtual void SetScale(IUIWindow* window, float scale) = 0;
    virtual void SetMaterialLine(IUIWindow* window, const char* line) = 0;
    // The image of the key (false when there is none) or the image object (null: none).
    virtual bool SetImageKey(IUIWindow* window, const Zo::ResourceKey& key) = 0;
    virtual void SetImage(IUIWindow* window, cTexture* image) = 0;
    // The image of the key for one state of a multi-state window (false when there is none).
    virtual bool SetStateImageKey(IUIWindow* window, int32_t state, const Zo::ResourceKey& key) = 0;
    virtual void SetCursor(IUIWindow* window, uint32_t cursorId) = 0;
    virtual bool IsHidden(IUIWindow* window) = 0;
    // True when window is other or lies inside it.
    virtual bool IsWindowOrInside(IUIWindow* window, IUIWindow* other) = 0;
    // Places window after other (flags 0x600: to the right, centred).
    virtual void AlignAfter(IUIWindow* window, IUIWindow* other, uint32_t flags) = 0;

protected:
    ~IUISwatchLayer() = default;
};
