/*
 * Constructs, empties and reference-counts a rig, and maps record indexes to blocks; after Reset
 * the map answers -1 for every index below 255 until the table is filled again, as
 * RebuildJointTable does.
 */
#include "animation/runtime/rigs/CreatureRig.h"

cCreatureRig::cCreatureRig()
{
    Reset();
}

int32_t cCreatureRig::Release()
{
    // The last holder deletes the rig here, so no member may be touched afterwards.
    if (--refCount > 0)
        return refCount;
    delete this;
    return 0;
}

// refCount is left alone, so emptying a rig does not lose its holders.
void cCreatureRig::Reset()
{
    name[0] = 0;
    sourceName[0] = 0;
    resourceKey[0] = resourceKey[1] = 0;
    modelInstanceId = modelGroupId = modelKind = 0;
    for (float& v : modelVectors)
        v = 1.0f;
    evaluatedConditions = conditionResults = 0;
    cal3DRootBlockIndex = -1;
    hasZeroDeformChannel = 0;
    for (int32_t& entry : blockIndexTable)
        entry = -1;
    blocks.clear();
    attachmentPoints.clear();
    footBlockCount = 0;
    isPlant = 0;
    finishListEmpty = 0;
    ignoreGait = 0;
    rawBlockCount = fileBlockCount = 0;
    bindTransforms.clear();
    for (int i = 0; i < 3; ++i)
        boundsOrigin[i] = boundsExtent[i] = 0;
    boundsDiagonal = averageFootPathLength = maxPathLength = maxFootPathLength = 0;
    spineList.clear();
    chainRecords.clear();
    startRootBlock = lastSpineBlock = spineStart = -1;
    tuningValue = 4.0f;
}

int32_t cCreatureRig::BlockOfFileIndex(int32_t fileIndex) const
{
    if (fileIndex < 0)
        return -1;
    if (fileIndex >= kRigMaxBlocks)
        return fileIndex;
    return blockIndexTable[fileIndex];
}
