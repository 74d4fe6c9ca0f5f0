/*
 * Scales one rig part and spreads its children, moving each child's subtree rigidly. Records refer
 * to parents by index, and both loops look only at records after the given one, so parents must
 * precede their children.
 */
#include "editor/parts/bake/RigPartScaling.h"

namespace {

// Whether the parent chain of record j leads to index.
bool DescendsFrom(const Skinner::SkinPartRecord* records, int32_t count, int32_t j, int32_t index)
{
    int32_t p = records[j].mParent;
    // The step limit ends the walk even if the parent links form a loop; a parent outside the
    // array ends it as a root does.
    for (int32_t steps = 0; p >= 0 && p < count && steps < count; ++steps)
    {
        if (p == index)
            return true;
        p = records[p].mParent;
    }
    return false;
}

} // namespace

void ShiftRigSubtree(Skinner::SkinPartRecord* records, int32_t count, int32_t index, const float offset[3])
{
    for (int32_t j = index + 1; j < count; ++j)
        if (DescendsFrom(records, count, j, index))
            for (int i = 0; i < 3; ++i)
                records[j].mPosition[i] += offset[i];
}

void ScaleRigPart(Skinner::SkinPartRecord* records, int32_t count, int32_t index, float factor)
{
    if (!records || index < 0 || index >= count)
        return;
    Skinner::SkinPartRecord& part = records[index];
    part.mScale *= factor;
    for (int32_t j = index + 1; j < count; ++j)
    {
        if (records[j].mParent != index)
            continue;
        float displacement[3];
        for (int i = 0; i < 3; ++i)
        {
            // With the part at 1, a child at 3 and factor 2, the child moves to 1 + 2 x 2 = 5.
            const float moved = part.mPosition[i] + factor * (records[j].mPosition[i] - part.mPosition[i]);
            displacement[i] = moved - records[j].mPosition[i];
            records[j].mPosition[i] = moved;
        }
        // The child has already moved, so only its descendants get the displacement: in that
        // example a grandchild at 4 goes to 6.
        ShiftRigSubtree(records, count, j, displacement);
    }
}
