#pragma once
// The part stat mix: three (stat id, value) pairs summed from 32-bit integer properties of a
// model's parts and scaled to a common total (20, or three times the raw sum when that is
// smaller). The slots hold 0x11B78A71, the model type's main stat and 0x11B78A70; any id of
// the main-stat group (0x06329468, 0x06329469, 0x0632946A, 0x11B78A72) adds to slot 1. A
// symmetric pair of parts counts once.

#include "editor/model/EditorAllocation.h"

#include <cstdint>
#include <utility>

class cEditorModel;
class cEditorModelData;
class cPropertyList;
class IBlockDataManager;

using StatMix = tEditorVector<std::pair<uint32_t, float>>;

namespace StatId {
inline constexpr uint32_t kFirst = 0x11B78A71;
inline constexpr uint32_t kMain = 0x11B78A72;
inline constexpr uint32_t kMilitary = 0x06329468;
inline constexpr uint32_t kCultural = 0x06329469;
inline constexpr uint32_t kEconomic = 0x0632946A;
inline constexpr uint32_t kLast = 0x11B78A70;
} // namespace StatId

inline constexpr float kStatMixTotal = 20.0f;

// The main stat of a model type.
uint32_t MainStatOf(uint32_t modelType);
// The slot (0 to 2) of a stat id; -1 for an id without one.
int32_t StatSlotOf(uint32_t statId);
// Makes the mix exactly the three pairs of the model type, all 0.
void ResetStatMix(StatMix& mix, uint32_t modelType);
// Adds every stat property the list holds as a 32-bit integer to its slot (none: nothing).
void AddPartStats(const cPropertyList* properties, StatMix& mix);
// Scales the values to sum to total, or to three times their sum when that is below total/3;
// a sum not above 0 leaves them.
void NormaliseStatMix(StatMix& mix, float total);
// The mix of a model data record (parts found through the block data service; none: no stats).
void ComputeStatMixForData(const cEditorModelData& data, StatMix& mix, IBlockDataManager* blocks);
void ComputeStatMixForData(const cEditorModelData& data, StatMix& mix);
// The same over an editor model's parts; a twin (or else a paired partner) counts once.
void ComputeStatMixForModel(const cEditorModel& model, StatMix& mix, IBlockDataManager* blocks);
void ComputeStatMixForModel(const cEditorModel& model, StatMix& mix);
