#pragma once
// The flood: the skin paint effect that covers the whole skin at once. For every skin triangle
// it emits the three corners as paint vertices at their texture coordinates, coloured from the
// effect's paint-variable program evaluated once per skin position, in batches of at most
// 12,000 triangles. Effect scripts define floods in "OVSkinPaintFlood" blocks and use one by
// name inside an effect; collections store it as component type 39, version 1.

#include "effects/ComponentRegistry.h"
#include "effects/Description.h"
#include "effects/IComponent.h"
#include "skinner/paint/PaintVarEvaluate.h"
#include "skinner/paint/PaintVarProgram.h"

#include <cstdint>

namespace Skinner {

class cPaintStampMesh;
class cSkinMesh;

inline constexpr uint32_t kFloodComponentType = 39;
inline constexpr uint32_t kFloodVersion = 1;
inline constexpr int32_t kFloodBatchTriangles = 12000;
inline constexpr int32_t kColorIndexOwn = -1;
inline constexpr int32_t kColorIndexIdentity = -2;

class SkinPaintFloodDescription final : public Plexa::cDescription
{
public:
    PaintVarProgram mProgram;
    uint8_t mHairFaceCamera = 1;
    float mColor[3] = {0, 0, 1}; // hue (degrees), saturation, value
    int32_t mColorIndex = kColorIndexOwn;
    uint8_t mDiffuseBlend = 0, mSpecularBlend = 0, mBumpBlend = 0;
};

// Null when the bytes run short or name anything out of place (a colour index outside -2 to
// 2, a program outside its tables).
Plexa::cDescription* ReadFloodDescription(Plexa::cStreamReader& in, uint32_t version);
bool WriteFloodDescription(const Plexa::cDescription& description, Plexa::cStreamWriter& out);
// The flood's entry of the component type table (registered with the other skin paint types).
Plexa::ComponentTypeRegistration FloodComponentType();
// Adds "OVSkinPaintFlood" to the effect block (a use by name) and to the top level (a
// definition block); the effect block's context is the description parser.
void RegisterFloodCommands(LineScript::CommandBlock& effectBlock, LineScript::Parser& topLevel);

// Max(0), x 255, at most 255, rounded to nearest (ties to even): alpha bits 24-31, red 16-23,
// green 8-15, blue 0-7.
uint32_t PackColorARGB(float red, float green, float blue, float alpha);

// One flood over the mesh into the stamp mesh: batches and vertices appended. baseHsv is the
// colour the variables start from.
void FloodPaint(const SkinPaintFloodDescription& flood, const float (&baseHsv)[3], const cSkinMesh& mesh,
                cPaintStampMesh& out, const PaintVarInputs& inputs);

class SkinPaintFloodEffect final : public Plexa::IComponent
{
public:
    explicit SkinPaintFloodEffect(SkinPaintFloodDescription* description);

    void Start(int32_t) override { mRunning = true; }
    void Stop(int32_t) override { mRunning = false; }
    bool IsActive() const override { return mRunning; }
    // Paints once per start, into the published paint system's building stamp mesh, in the
    // first update in which its particle job is idle.
    void Update(float dt, float strength, Plexa::FrameStatistics* statistics) override;

private:
    ~SkinPaintFloodEffect() override;

    bool mRunning = false;
    SkinPaintFloodDescription* mDescription;
};

} // namespace Skinner
