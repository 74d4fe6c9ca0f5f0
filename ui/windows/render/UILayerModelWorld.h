#pragma once
// The UI model world of the running program ("UILayerModelWorld", id 0x032FAB08) made in the
// model world manager: layered objects' models are drawn only while they carry the UI tag bit
// (tag 0x032FAB27), which the world's pass requires.

#include "ui/windows/render/UILayeredObject.h"

#include <cstdint>
#include <memory>

class ILightingEnvironment;
class cModelWorld;
class cModelWorldManager;

namespace OV::UI {

inline constexpr uint32_t kUILayerTag = 0x032FAB27u;

class cUILayerModelWorld final : public IUILayerWorld
{
public:
    // The world made and enabled in the manager, lit by the lighting when one is given (pass
    // 0, bound); null without a manager or a tag bit.
    static std::unique_ptr<cUILayerModelWorld> Create(cModelWorldManager* manager,
                                                      ILightingEnvironment* lighting = nullptr);
    ~cUILayerModelWorld() override;

    void SetModelsDrawn(const UIModelHandle* models, size_t count, bool drawn) override;
    void TintModels(const UIModelHandle* models, size_t count, const float rgba[4]) override;
    bool GetModelBounds(const UIModelHandle* models, size_t count, float box[6]) override;
    void ResetModel(UIModelHandle model) override;
    void RemoveModel(UIModelHandle model) override;
    void Render(IViewer* viewer, FrameStatistics* statistics) override;

    cModelWorld* GetWorld() const { return mpWorld; }

private:
    cUILayerModelWorld(cModelWorldManager* manager, cModelWorld* world, uint64_t bit)
        : mpManager(manager), mpWorld(world), mBit(bit)
    {
    }
    cModelWorldManager* mpManager;
    cModelWorld* mpWorld;
    uint64_t mBit;
};

} // namespace OV::UI
