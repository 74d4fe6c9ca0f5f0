#pragma once
// Rigs built from a creature model description instead of a rig file.

struct CreatureModelDescription;
class cCreatureRig;

// Fills rig from the model: one block per block record (record index = file index), named
// after the prop key "0x%08x!0x%08x.prop"; a first record with a parent re-roots the list at
// that record (the rig is then a plant); the rig is named after the creature's metadata ("No
// Grist Metadata" without), then finished. True when the finishing step accepts the rig; only
// then are the attachment points made. A record or attachment that names a parent, twin,
// capability or deform range or block outside its array fails with the rig reset.
bool BuildRigFromModel(cCreatureRig& rig, const CreatureModelDescription& model);
