#pragma once
// Rig files (".blocks"): LineScript text, versions 4 and 5, describing a creature's blocks.
//
//   version 5
//   isplant 0 | ignoreGait 0 | cal3DRootBlockIndex 3 | name "text" (ignored)
//   numBlocks 2                    declares the block count (0 to 255) before the blocks
//   block 0                        a block by its file index, up to "end"
//     name / instanceId / parentIndex / symmetricIndex (file indexes) / position x y z
//     orientation x y z w / bBoxMin / bBoxMax / jointPosition / effectsOrigin / cal3DOrigin
//     cap <name> <level> (32 at most) / deformChannel <id> <amount> (8 distinct at most)
//     scale / mass / soundIDFoot / soundIDMouth / submeshIndex / leftHanded / jigglable ...
//   end
// Position, joint position and box corners carry over from the previous block. A file whose
// first line holds "group blocks" is another kind of file and is refused before parsing.

class cCreatureRig;

// Fills rig from the rig file at path (found without regard to case). True when the file was
// read without error and the finishing step accepted the rig. A missing file leaves the rig
// untouched; a LineScript error writes "error occurred: '<message>'" to standard error and
// leaves the blocks read so far.
bool LoadRigFromFile(cCreatureRig& rig, const char* path);
