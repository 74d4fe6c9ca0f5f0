#pragma once
// cCreaturePartRecords: the creature parts' builders of the records a compiled model keeps of
// the models attached to it. The graphics start-up publishes one in CreaturePartRecordsSlot()
// for the life of the graphics.
//
// Both records take the current transform as the identity, the given one as the base, the
// index -1 and one reference on the resource. The record has no place for a pose's offset
// holder or a child's extra object, so neither is kept (nor counted: nothing would give the
// reference back).

#include "editor/parts/ICreaturePartRecords.h"

class cCreaturePartRecords final : public ICreaturePartRecords
{
public:
    void MakeAttachmentRecord(cGameModel::Attachment& out, const Transform& transform, IResourceObject* resource,
                              cBoneOffsetHolder* holder) override;
    void MakeChildModelRecord(cGameModel::Attachment& out, const Transform& base, IResourceObject* model,
                              Zo::COM::IRefCount* extra) override;
};
