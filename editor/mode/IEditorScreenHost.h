#pragma once
// The editor mode as its screen reaches it: whether a baked creature exists, the switch
// between the editor's three modes, its two palette tab objects, its camera controller, the
// input it takes while the screen blocks the UI, its model types and its state.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

class cPaletteTabs;

// A creation key: four 32-bit words.
struct sEditorCreationKey
{
    uint32_t mWords[4] = {0, 0, 0, 0};
};

class IEditorScreenHost
{
public:
    virtual bool HasBakedCreature() = 0;
    // False when the mode refuses the switch.
    virtual bool RequestMode(int32_t mode) = 0;
    // The build (0) and paint (1) palette tabs; null when the mode has none.
    virtual cPaletteTabs* GetPaletteTabs(int32_t index) = 0;
    virtual bool HasCameraController() = 0;
    virtual void ZoomCamera(float step) = 0;
    virtual void TurnCamera(float step) = 0;
    virtual void OnKeyDown(uint32_t key, uint32_t modifiers) = 0;
    virtual void OnKeyUp(uint32_t key, uint32_t modifiers) = 0;
    virtual bool OnButtonDown(const float values[3]) = 0;
    virtual bool OnButtonUp(const float values[3]) = 0;
    virtual void OnPointerMoved(const float values[3]) = 0;
    virtual void OnWheel(uint32_t button, const float values[3]) = 0;
    virtual int32_t GetModelTypeCount() = 0;
    // The model type the mode offers at an index (0 past the end), and the editor model's
    // current type with its setter.
    virtual uint32_t GetModelTypeId(int32_t index) { return (void)index, 0; }
    virtual uint32_t GetModelType() { return 0; }
    virtual void SetModelType(uint32_t type) { (void)type; }
    virtual uint32_t GetConfigurationId() = 0;
    // 0 to 5.
    virtual int32_t GetState() = 0;
    virtual void ResetTool(int32_t value) = 0;

    // The command flow's questions and answers.
    virtual bool IsModified() = 0;
    virtual bool GetNoPromptFlag() = 0;
    virtual sEditorCreationKey GetCurrentKey() = 0;
    virtual void RunPendingUIAnimation() = 0;
    virtual void Leave(int32_t way, int32_t b, bool modified) = 0;
    virtual void Confirm(bool modified, int32_t value) = 0;
    // The comparison code of two creation keys (28: nothing to tell) against the mode's second
    // key, and the hint of a code.
    virtual int32_t CompareWithSecondKey(const sEditorCreationKey& key) = 0;
    virtual void ActivateKeyHint(int32_t code) = 0;
    // Tests A and B of a stored key.
    virtual void TestStoredKey(const sEditorCreationKey& key, bool& a, bool& b) = 0;
    // Whether the resource of the key is a creation; the comparison hint when it is not.
    virtual bool IsCreation(const Zo::ResourceKey& key) = 0;
    virtual void ActivateComparisonHint() = 0;

    // The mode's model export, run once the player confirmed it; the two action buttons'
    // operations. A mode without them does nothing.
    virtual void RunModelExport() {}
    // The mode's flag word (bit 0x100: the screen refreshes it when the pointer comes back to
    // the main window) and that refresh.
    virtual uint32_t GetFlagWord() { return 0; }
    virtual void RefreshFromScreen() {}

    // Loading a creation dropped on the screen: whether its creation key, built against the
    // mode's reference key, passes the mode's test; the model type of the creation (0 when it
    // has none); whether the mode lets this creation be loaded and whether its configuration
    // accepts loading at all; the load itself (model kind, key); and the fallback load of the
    // key against the mode's reference key.
    virtual bool TestDroppedCreationKey(const Zo::ResourceKey& key) { return (void)key, false; }
    virtual uint32_t GetCreationModelType(const Zo::ResourceKey& key) { return (void)key, 0; }
    virtual bool AllowsLoadingCreation(const Zo::ResourceKey& key) { return (void)key, false; }
    virtual bool AcceptsLoading() { return false; }
    virtual void LoadCreation(uint32_t modelKind, const Zo::ResourceKey& key) { (void)modelKind, (void)key; }
    virtual void LoadWithReferenceKey(const Zo::ResourceKey& key) { (void)key; }
    virtual void OnActionButton1(int32_t a, int32_t b) { (void)a, (void)b; }
    virtual void OnActionButton2() {}

protected:
    ~IEditorScreenHost() = default;
};
