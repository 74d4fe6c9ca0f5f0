#pragma once
// The distribute: the skin paint effect that scatters particles over chosen body regions with
// a minimum spacing. Collections store its description as component type 35, versions 1 and 2
// (version 2 adds the particle selection).

#include "effects/ComponentRegistry.h"
#include "effects/Description.h"
#include "effects/IComponent.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Plexa {
class cStreamReader;
class cStreamWriter;
} // namespace Plexa

namespace Skinner {

inline constexpr uint32_t kDistributeComponentType = 35;
inline constexpr uint32_t kDistributeVersion = 2;

class SkinPaintDistributeDescription final : public Plexa::cDescription
{
public:
    std::string mEffectName;
    int32_t mParticleIndex = -1;
    float mSpacing = 0.2f;
    int32_t mLimit = -1;          // -1: unlimited
    uint32_t mRegionFlags = ~0u; // all bits: no region test
    float mBackCos = 0.0f;
    float mBellyCos = 0.0f;
    float mBodyRangeMin = 0.0f, mBodyRangeMax = 1.0f;
    uint8_t mInverse = 0, mCenterOnly = 0, mCover = 0, mOrdered = 0;
    // (particle index, cumulative probability)
    std::vector<std::pair<int32_t, float>> mSelection;
    uint8_t mSelectAll = 0;
    // The collection the description was read from (not stored); -1 for script descriptions.
    int32_t mCollectionIndex = -1;
};

// Versions 1 and 2; null when the bytes run short or the selection count is negative or runs
// past the block.
Plexa::cDescription* ReadDistributeDescription(Plexa::cStreamReader& in, uint32_t version);
// Always the version 2 layout.
bool WriteDistributeDescription(const Plexa::cDescription& description, Plexa::cStreamWriter& out);
// Adds the "ovSkinPaintDistribute" definition block to the top level and the line that uses or
// makes a distribute to the effect block (its context is the description parser).
void RegisterDistributeCommands(LineScript::CommandBlock& effectBlock, LineScript::Parser& topLevel);
// Closes a particle selection: without "select all" the unspecified probabilities share what the
// given ones leave and every entry then holds the running sum. Raises the parser's error for an
// empty selection or given probabilities past 1.
void CloseDistributeSelection(SkinPaintDistributeDescription& description);
Plexa::ComponentTypeRegistration DistributeComponentType();

// The running distribute: each Start runs one placement pass over the published paint system's
// skin mesh at the next Update; it stays active while the paint system has particle work.
class SkinPaintDistributeEffect final : public Plexa::IComponent
{
public:
    SkinPaintDistributeEffect(SkinPaintDistributeDescription* description, int32_t collectionIndex);

    void Start(int32_t) override { mStarted = 1; }
    void Stop(int32_t) override { mStarted = 0; }
    bool IsActive() const override;
    void Update(float dt, float strength, Plexa::FrameStatistics* statistics) override;

private:
    ~SkinPaintDistributeEffect() override;

    SkinPaintDistributeDescription* mDescription;
    int32_t mCollectionIndex;
    uint8_t mStarted = 0;
};

} // namespace Skinner
