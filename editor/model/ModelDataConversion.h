#pragma once
// An editor model to and from its model data record (the 128-byte header and one 480-byte block
// per part): saving fills the record from the live parts; loading checks the whole record and
// builds fresh parts from it (they are set up afterwards with SetupRigblocks).

#include "editor/model/EditorAllocation.h"
#include "editor/parts/EditorRigblock.h"

#include <cstdint>
#include <utility>

class cEditorModel;
class IResourceObject;

// The paint list property that names a model type's kind flags.
inline constexpr uint32_t kModelTypeFlagsProperty = 0x051CE36Au;
inline constexpr uint32_t kModelTypeConfigurationGroup = 0x40600100u;

// The step that stopped a save into a model data record.
enum class eModelSaveStop
{
    kNone,
    kNoModel,
    kPartsNotSetUp,
    kNotModelData,
};
// The log's words for a step ("the model's parts are not all set up").
const char* ModelSaveStopText(eModelSaveStop stop);

// False when there is no model, its parts are not all set up or the resource is no model data
// record; stop (when given) receives which, or kNone after a save.
bool SaveModelToData(cEditorModel* model, IResourceObject* resource, eModelSaveStop* stop = nullptr);
// False, with the model untouched, when the resource is no model data record or a block names a
// part the record lacks, closes a parent loop, counts more than 8 handles or paints, or holds a
// number that is not finite.
bool LoadModelFromData(cEditorModel* model, IResourceObject* resource);
// The region's entry of a sorted paint list, made (paint id 0, white colours) when absent.
RigblockPaint& FindOrAddPaint(tEditorVector<std::pair<int32_t, RigblockPaint>>& paints, int32_t region);
