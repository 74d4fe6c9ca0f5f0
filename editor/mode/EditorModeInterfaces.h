#pragma once
// The small interfaces the editor mode object answers besides its mode operations: the shared
// cast head of every reference-counted editor object, the render hook, the condition source of
// the editor screen, the model naming the name panel uses and the callout listener.

#include "graphics/core/renderer/RenderLayer.h"

#include <cstdint>

// Type ids answered by Cast.
inline constexpr uint32_t kCastObjectInterfaceId = 0xEE3F516Eu;
inline constexpr uint32_t kAppModeEditorBaseClassId = 0x061316BAu;

class ICastObject
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // The object or interface of the type id, or null.
    virtual void* Cast(uint32_t typeId) = 0;

protected:
    virtual ~ICastObject() = default;
};

// Called by the renderer for each render layer the editor registered: the layer's order is the
// pass kind, the frame's viewers the view data (viewer 0 is the view).
class IEditorRenderHook : public IRenderLayer
{
public:
    virtual void RenderPass(int32_t kind, IViewer* const* viewers) = 0;
    void Render(uint32_t flags, uint32_t order, IViewer* const* viewers, FrameStatistics* statistics) override
    {
        (void)flags, (void)statistics;
        RenderPass(int32_t(order), viewers);
    }

protected:
    ~IEditorRenderHook() override = default;
};

// The conditions the editor screen's windows ask about (hints, enabled buttons).
class IEditorConditionSource
{
public:
    virtual bool EvaluateCondition(uint32_t conditionId) = 0;

protected:
    ~IEditorConditionSource() = default;
};

// The edited model's name and description as the name panel reads and sets them.
class IEditorModelNaming
{
public:
    virtual void SetModelName(const char16_t* name) = 0;
    virtual const char16_t* GetModelName() = 0;
    virtual void SetModelDescription(const char16_t* description) = 0;
    virtual const char16_t* GetModelDescription() = 0;

protected:
    ~IEditorModelNaming() = default;
};

// Told by the callout manager when its callout is shown.
class IEditorCalloutListener
{
public:
    virtual bool OnCalloutShown(bool shown) = 0;

protected:
    ~IEditorCalloutListener() = default;
};
