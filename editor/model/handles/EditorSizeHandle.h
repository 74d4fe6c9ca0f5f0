#pragma once
// cEditorSizeHandle: the handle that shows a chain member's size; both models sit at the part's
// position with its orientation.

#include "editor/model/handles/EditorPartHandle.h"

class cEditorSizeHandle final : public cEditorPartHandle
{
public:
    static constexpr uint32_t kLayerHandles = 0x900C6CDDu;
    static constexpr uint32_t kLayerOverlay = 0x022FFF11u;

    uint32_t GetTypeId() const override { return kSizeHandleTypeId; }
    // Attaches with both models made; model A joins the handle layer, model B the overlay and
    // handle layers.
    void Attach(cEditorRigblock* part);
    void Update() override;
    Zo::ResourceKey GetTuningKey() const override;

private:
    using cEditorPartHandle::Attach;
};
