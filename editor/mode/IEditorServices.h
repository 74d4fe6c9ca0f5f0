#pragma once
// What the front end needs of the creature editor: the creature being edited (an editing
// target with its component container), the editor component set up for it, the editor's
// open action and the editor's effect player. Published in the neighbour table while the
// editor host exists.

#include <cstdint>

class IEditorEffectPlayer;

// The editor's application mode.
inline constexpr uint32_t kEditorAppModeId = 0x00DBDBA1;
// The editor component of a target's component container.
inline constexpr uint32_t kEditorComponentId = 0x09E7E9BE;

class IEditorComponent
{
protected:
    ~IEditorComponent() = default;
};

class IComponentContainer
{
public:
    // The component of that id, or null.
    virtual IEditorComponent* FindComponent(uint32_t componentId) = 0;

protected:
    ~IComponentContainer() = default;
};

// The creature to edit, reference-counted.
class IEditingTarget
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // Null when the target has none.
    virtual IComponentContainer* GetComponentContainer() = 0;
    virtual uint64_t GetCreatureKey() = 0;

protected:
    ~IEditingTarget() = default;
};

class IEditorServices
{
public:
    // Null before the editor made it.
    virtual IEditorEffectPlayer* GetEditorEffectPlayer() = 0;
    // Hands the component the creature key and the editor's default settings.
    virtual void SetupEditorComponent(IEditorComponent* component, uint64_t creatureKey) = 0;
    // Starts editing the target.
    virtual void OpenEditingTarget(IEditingTarget* target) = 0;

protected:
    ~IEditorServices() = default;
};
