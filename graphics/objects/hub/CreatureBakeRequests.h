#pragma once
// The game's requests of creature bake data (the parts of a shared creature asset baked by the
// block-data manager): one request per asset and quality, a second of the lower quality as
// well when the App asks for both, and the cancel of every such request. Main thread only.

#include <cstdint>

class IBlockDataManager;
class cGraphicsSystem;

namespace CreatureBakeRequests {

// Quality flag of the lower-quality bake.
inline constexpr uint32_t kLowQuality = 4;
// The App boolean that asks for the lower-quality bake beside a high-quality one.
inline constexpr uint32_t kBothQualitiesProperty = 0x0A8CB749;

// With the asset's bake key: nothing is asked when its data is here or already requested
// (true); otherwise it is requested (flag 4 unless high quality) and, with the App boolean,
// high quality and that first request queued, the lower quality too. True when every request
// made was queued; false without a manager or for an asset the shared-asset cache does not
// know.
bool Request(IBlockDataManager* manager, uint64_t assetId, bool highQuality);
// Cancels every creature-asset request.
void CancelAll(IBlockDataManager* manager);
// Whether the asset's baked data is still to come: requested and not yet here. False without a
// manager or for an asset the shared-asset cache does not know (the stand-in creature shows).
bool IsPending(IBlockDataManager* manager, uint64_t assetId);
// The idle pump: once the manager has no queued work (or there is no manager), the graphics
// system lets go of its bake targets and buffers; then every render-target page no target
// uses gives back its texture.
void PumpIdle(IBlockDataManager* manager, cGraphicsSystem* graphics);

} // namespace CreatureBakeRequests
