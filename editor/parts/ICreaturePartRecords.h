#pragma once
// What the model layer needs of the creature parts: the records a compiled model keeps of
// the models attached to it. Published here while the creature parts run; an empty slot
// means they are absent and the caller adds no record. Main thread only.

#include "graphics/core/textures/GameModel.h"

class Transform;
class cBoneOffsetHolder;
namespace Zo::COM {
class IRefCount;
}

class ICreaturePartRecords
{
public:
    // An attachment record of a posed model: its transform, the resource it was posed from
    // and the offset holder of the pose (each held by the record when given).
    virtual void MakeAttachmentRecord(cGameModel::Attachment& out, const Transform& transform,
                                      IResourceObject* resource, cBoneOffsetHolder* holder) = 0;
    // A child-model record: current transform identity, the base transform copied, index -1,
    // the model and the extra object (may be null) each with one reference.
    virtual void MakeChildModelRecord(cGameModel::Attachment& out, const Transform& base, IResourceObject* model,
                                      Zo::COM::IRefCount* extra) = 0;

protected:
    ~ICreaturePartRecords() = default;
};

// The published records service, or null.
inline ICreaturePartRecords*& CreaturePartRecordsSlot()
{
    static ICreaturePartRecords* sService = nullptr;
    return sService;
}
