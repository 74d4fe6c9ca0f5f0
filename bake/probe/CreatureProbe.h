#pragma once
// The part probe against a creature in the editor: every part as a sphere (a limb joint as a
// sphere swept to its end), each body part's column up to the ceiling and down to the floor,
// the ground plane and the side and far walls of the room.

class cEditorModel;
class cEditorRigblock;
class cPartProbe;

// The shapes of the part and its children (recursively) into the probe; the moved part (and,
// for a limb joint, its twin) adds none.
void ProbePart(cPartProbe& probe, const cEditorRigblock* part, const cEditorRigblock* moved);
// The whole creature, the floor and the walls for the ray from origin along direction. True
// with the nearest hit in hit when the ray meets anything.
bool ProbeCreature(const cEditorModel* model, const cEditorRigblock* moved, const float origin[3],
                   const float direction[3], float hit[3]);
