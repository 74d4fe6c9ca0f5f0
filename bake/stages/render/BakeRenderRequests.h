#pragma once
// The render requests of a model bake: between the geometry stages and the texture stages the
// bake asks the bake renderer to draw the model into the bake targets. The first request clears
// shader data 537 and takes
// the bake mode (0 when absent) and the target side (256 when absent) from the bake settings
// and, for modes 0, 1 and 2, asks for the model in the colour target, with mode 1 also the
// bake-info target, with mode 2 also the normal and specular target, answered by
// kMsgBakeSplatterDone; other modes draw nothing (and so no texture stage starts). The second
// request draws into the final colour target, answered by kMsgBakeDrawn, and hands the draw
// the settings' float 0x05B9A4FB (5.5517893, bit pattern 0x40B1A842, when absent or of
// another type).

#include <cstdint>
#include <vector>

class cMeshData;
class cPropertyList;
class Transform;

namespace BakeRender {

inline constexpr uint32_t kMsgBakeSplatterDone = 0x02458018u;
inline constexpr uint32_t kMsgBakeDrawn = 0x0245801Eu;
inline constexpr uint32_t kPropBakeMode = 0x04C6BA3Cu; // int32
inline constexpr uint32_t kPropBakeSide = 0x04C6BA29u; // int32
inline constexpr uint32_t kDefaultBakeSide = 256;
inline constexpr uint32_t kPropFinalDrawParameter = 0x05B9A4FBu; // float
inline constexpr uint32_t kDefaultFinalDrawParameterBits = 0x40B1A842u;
// The shader data the first request clears before it draws.
inline constexpr uint32_t kShaderDataBakeExtra = 537;

// The bake renderer as the requests reach it (its model is the bake's).
class IBakeRenderer
{
public:
    // The model the requests draw: its meshes (held by the caller until the draws are asked)
    // and their placements.
    virtual void SetModelMeshes(const std::vector<cMeshData*>& meshes, const std::vector<Transform>& transforms) = 0;
    // The model into the bake targets of the mode at the side; the reply id when done.
    virtual bool RenderToBakeTargets(uint32_t side, int32_t mode, uint32_t replyId) = 0;
    // The model into the final colour target, the draw given the parameter; the reply id
    // when done.
    virtual bool RenderToFinalTarget(uint32_t replyId, float parameter) = 0;
    // The request kept from the first render again, into the final colour target.
    virtual bool RenderQueued(uint32_t replyId) = 0;

protected:
    ~IBakeRenderer() = default;
};

// Whether the settings' bake mode (0 when absent) draws: modes 0, 1 and 2.
bool BakeModeRenders(const cPropertyList* settings);
// Always true: a mode that draws nothing is no failure. With drawing, whether a draw was asked
// and taken, so that its reply will come (false for a mode that draws nothing, and when the
// renderer refused the draw).
bool MakeFirstRenderRequest(IBakeRenderer& renderer, const cPropertyList* settings, bool* drawing = nullptr);
// The parameter the settings hand the final draw.
float FinalDrawParameter(const cPropertyList* settings);
// Whether the draw was asked.
bool MakeSecondRenderRequest(IBakeRenderer& renderer, const cPropertyList* settings);

} // namespace BakeRender
