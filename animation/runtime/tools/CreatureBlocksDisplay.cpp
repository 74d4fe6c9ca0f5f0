// The creature blocks display: a debugging view that draws every creature of an animation
// world as coloured boxes (the rig's bounds at level 0, one box per joint at levels 1 and 2),
// with optional look-target and ground markers, through the renderer's immediate drawing.

#include "animation/runtime/tools/CreatureBlocksDisplay.h"

#include "animation/runtime/maths/AnimMaths.h"
#include "animation/runtime/creatures/AnimatedCreature.h"
#include "animation/runtime/manager/CreatureAnimManager.h"
#include "animation/runtime/creatures/CreatureAnimWorld.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/bodies/CreatureModelInstance.h"
#include "animation/runtime/rigs/CreatureRig.h"

#include "compat/d3d9/d3d9.h"
#include "graphics/core/maths/Vector.h"
#include "graphics/core/renderer/draw/BufferDraw.h"
#include "graphics/world/Viewer.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <cmath>
#include <cstring>

using namespace CreatureAnim;
using namespace CreatureWorldProperty;

namespace {

constexpr uint32_t kMarkerColour = 0xFFFF00FFu;
constexpr uint32_t kGroundColour = 0xFF00FF00u;

uint8_t ColourByte(float c)
{
    const float v = c * 255.0f;
    if (!(v > 0))
        return 0;
    return v >= 255.0f ? 255 : uint8_t(v);
}

uint32_t PackColour(const float rgba[4])
{
    return uint32_t(ColourByte(rgba[3])) << 24 | uint32_t(ColourByte(rgba[0])) << 16 |
           uint32_t(ColourByte(rgba[1])) << 8 | uint32_t(ColourByte(rgba[2]));
}

// The renderer's world matrix from a rotation (row by row, carrying column vectors), each axis
// scaled, and a translation; row vectors as the device takes them.
void SetWorld(const Matrix3& rotation, const float position[3], float scale)
{
    D3DMATRIX world{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            world.m[r][c] = rotation.m[3 * c + r] * scale;
    for (int c = 0; c < 3; ++c)
        world.m[3][c] = position[c];
    world.m[3][3] = 1;
    tz::graphics::SetWorldMatrix(world, 2);
}

} // namespace

void BuildBoxVertices(BlockBoxVertex out[24], const Matrix3& rotation, const float centre[3], const float minimum[3],
                      const float maximum[3], uint32_t colour)
{
    // Per face: its axis, its side (0 at the minimum corner) and four corners counter-clockwise
    // seen from outside, as (u, v) over the two other axes.
    static constexpr int kUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    int v = 0;
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side)
        {
            const int a1 = (axis + 1) % 3;
            const int a2 = (axis + 2) % 3;
            float normalLocal[3] = {0, 0, 0};
            normalLocal[axis] = side ? 1.0f : -1.0f;
            for (int k = 0; k < 4; ++k, ++v)
            {
                // Counter-clockwise from outside: swap the order on the minimum side.
                const int corner = side ? k : 3 - k;
                float local[3];
                local[axis] = side ? maximum[axis] : minimum[axis];
                local[a1] = kUv[corner][0] ? maximum[a1] : minimum[a1];
                local[a2] = kUv[corner][1] ? maximum[a2] : minimum[a2];
                BlockBoxVertex& vertex = out[v];
                for (int r = 0; r < 3; ++r)
                {
                    vertex.position[r] = centre[r] + rotation.m[3 * r] * local[0] + rotation.m[3 * r + 1] * local[1] +
                                         rotation.m[3 * r + 2] * local[2];
                    vertex.normal[r] = rotation.m[3 * r] * normalLocal[0] + rotation.m[3 * r + 1] * normalLocal[1] +
                                       rotation.m[3 * r + 2] * normalLocal[2];
                }
                vertex.colour = colour;
                vertex.uv[0] = float(kUv[corner][0]);
                vertex.uv[1] = float(kUv[corner][1]);
            }
        }
}

void DrawBox(const Materials::cMaterial* material, const Matrix3& rotation, const float position[3], float scale,
             const float minimum[3], const float maximum[3], uint32_t colour, void* context)
{
    Materials::cBufferDraw* draw = Materials::GetBufferDraw();
    if (!draw)
        return;
    SetWorld(rotation, position, scale);
    void* data = nullptr;
    uint32_t stride = 0;
    if (!draw->LockVertices(kBlockBoxFormat, 24, &data, &stride) || !data || stride != sizeof(BlockBoxVertex))
        return;
    const float zero[3] = {0, 0, 0};
    BlockBoxVertex vertices[24];
    BuildBoxVertices(vertices, Matrix3(), zero, minimum, maximum, colour);
    std::memcpy(data, vertices, sizeof(vertices));
    draw->Draw(Materials::kDrawQuads, material, nullptr, static_cast<cDrawStatistics*>(context));
}

void DrawJointBoxes(const Materials::cMaterial* material, const cCreatureInstance& body, uint32_t colour,
                    uint32_t firstColour, void* context)
{
    Materials::cBufferDraw* draw = Materials::GetBufferDraw();
    const cCreatureRig* rig = body.GetRig();
    if (!draw || !rig || body.joints.empty())
        return;
    SetWorld(QuaternionToMatrix(body.orientation), body.position, body.scale);
    const float scale = body.scale != 0 ? body.scale : 1.0f;
    auto build = [&](size_t i, BlockBoxVertex* out) {
        const CreatureJoint& joint = body.joints[i];
        const RigBlock* block = joint.block ? joint.block : &rig->blocks[i];
        const float centre[3] = {joint.position[0] / scale, joint.position[1] / scale, joint.position[2] / scale};
        const float* e = block->halfExtents;
        const float lo[3] = {-e[0], -e[1], -e[2]};
        BuildBoxVertices(out, QuaternionToMatrix(joint.rotation), centre, lo, e, i == 0 ? firstColour : colour);
    };
    const size_t count = body.joints.size();
    void* data = nullptr;
    uint32_t stride = 0;
    if (draw->LockVertices(kBlockBoxFormat, uint32_t(24 * count), &data, &stride) && data &&
        stride == sizeof(BlockBoxVertex))
    {
        auto* vertices = static_cast<BlockBoxVertex*>(data);
        for (size_t i = 0; i < count; ++i)
            build(i, vertices + 24 * i);
        draw->Draw(Materials::kDrawQuads, material, nullptr, static_cast<cDrawStatistics*>(context));
        return;
    }
    for (size_t i = 0; i < count; ++i)
    {
        if (!draw->LockVertices(kBlockBoxFormat, 24, &data, &stride) || !data || stride != sizeof(BlockBoxVertex))
            continue;
        build(i, static_cast<BlockBoxVertex*>(data));
        draw->Draw(Materials::kDrawQuads, material, nullptr, static_cast<cDrawStatistics*>(context));
    }
}

void cCreatureAnimWorld::DrawCreatureBlocks(uint8_t pass, int32_t colourSource, cViewer* const* viewerSlot,
                                            void* context)
{
    cViewer* viewer = viewerSlot ? *viewerSlot : nullptr;
    if (!viewer || !viewer->BeginUpdate())
        return;
    const Materials::cMaterial* material = mManager ? mManager->GetDebugMaterial() : nullptr;
    if (!material || !mManager->GetProperties())
    {
        viewer->EndUpdate();
        return;
    }
    const bool colourByLevel = ReadBool(kColourByLevelProperty);
    const int32_t boxMode = mShowBlocks ? ReadInt(kBoxMode) : 0;
    const bool groundMarker = ReadInt(kGroundMarker) == 1;
    const int32_t lookMarker = ReadInt(kLookMarker);
    const bool unreadyOnly = ReadBool(kUnreadyOnly);
    bool horizon = mCullEnabled && pass == 5 && ReadBool(kHorizonCulling);
    bool horizonReady = false;
    float R = 0, H = 0, n[3] = {0, 0, 0};

    for (size_t index = mCreatures.size(); index-- > 0;)
    {
        cAnimatedCreature* creature = mCreatures[index];
        if (!creature || !creature->mInstance || !creature->mEnabled)
            continue;
        const cCreatureInstance& body = *creature->mInstance;
        const cCreatureRig* rig = body.GetRig();
        if (!rig)
            continue;
        const float alpha = creature->mTint[3];
        if ((pass == 1 && alpha < 1) || (pass == 2 && alpha >= 1))
            continue;

        bool s = true;
        if (creature->ModelBinding())
        {
            s = (creature->mDisplayFlags & kCreatureAlwaysBlocks) != 0;
            if (unreadyOnly && (!creature->mModel || !(creature->mModel->GetFlags() & kModelFlagReady) ||
                                (creature->mModel->GetFlags() & kModelFlagShowBlocks)))
                s = true;
        }
        const bool boxes = boxMode == 1 || (boxMode != -1 && s);

        const float scale = body.scale;
        float fade = 1;
        if (horizon && !horizonReady)
        {
            horizonReady = true;
            R = mCullCallback ? mCullCallback(mCullContext, creature, 0, 0, 0, 1) : 0.0f;
            float camera[3];
            viewer->GetAxes(camera, nullptr, nullptr, nullptr);
            const float e = std::sqrt(Vector3Dot(camera, camera));
            for (int i = 0; i < 3; ++i)
                n[i] = -camera[i] / (e + 1e-8f);
            if (!mCullCallback || e * e - R * R <= 0)
                horizon = false;
            else
                H = (e * e - R * R) / (e + 1e-8f) - e;
        }
        if (horizon)
        {
            float local[3];
            for (int i = 0; i < 3; ++i)
                local[i] = rig->boundsOrigin[i] * scale + rig->boundsExtent[i] * scale / 2;
            float centre[3];
            QuatRotate(centre, body.orientation, local);
            for (int i = 0; i < 3; ++i)
                centre[i] += body.position[i];
            const float bn = Vector3Dot(centre, n);
            if (bn > H)
                continue;
            if (bn > H - 3)
                fade = 1 - SmoothStep(H - 3, H, bn);
            const float* p = body.position;
            const float pp = Vector3Dot(p, p);
            if (R * R < pp)
            {
                const float* g = body.groundNormal;
                float pxg[3], q[3];
                Vector3Cross(pxg, p, g);
                Vector3Cross(q, g, pxg);
                const float qq = Vector3Dot(q, q);
                if (qq < 1e-5f)
                {
                    if (pp > (R + 0.1f) * (R + 0.1f))
                        continue;
                }
                else
                {
                    const float inv = FastInverseSqrt(qq);
                    const float qh[3] = {q[0] * inv, q[1] * inv, q[2] * inv};
                    const float l = Vector3Dot(qh, p);
                    const float N = l * l - (pp - R * R);
                    if (N < 0)
                        continue;
                    const float t = -l - std::sqrt(N);
                    const float hz = rig->boundsExtent[2] * scale / 2;
                    const float hx = rig->boundsExtent[0] * scale / 2;
                    if (t * t > hz * hz + hx * hx)
                        continue;
                }
            }
        }

        float colour[4];
        if (colourByLevel)
        {
            std::memcpy(colour, creature->mTint, sizeof(colour));
            cAnimatedCreature::LevelColor(creature->EffectiveLevel(), colour);
            colour[3] *= fade;
        }
        else if (colourSource == 19)
        {
            std::memcpy(colour, creature->mTint, sizeof(colour));
            colour[3] = alpha * fade;
        }
        else
        {
            for (int i = 0; i < 3; ++i)
                colour[i] = rig->colors[0][i];
            colour[3] = alpha * fade;
        }
        uint32_t packed = PackColour(colour);
        // The rig's colour keeps at least 32 of 255 on each channel, so that dark rigs stay visible.
        if (!colourByLevel && colourSource != 19)
            for (int shift = 0; shift < 24; shift += 8)
                if (((packed >> shift) & 0xFF) < 32)
                    packed = (packed & ~(0xFFu << shift)) | (32u << shift);

        if (boxes)
        {
            const int32_t level = creature->EffectiveLevel();
            if (level == 0)
            {
                float lo[3], hi[3];
                for (int i = 0; i < 3; ++i)
                {
                    lo[i] = rig->boundsOrigin[i] * scale;
                    hi[i] = (rig->boundsOrigin[i] + rig->boundsExtent[i]) * scale;
                }
                DrawBox(material, QuaternionToMatrix(body.orientation), body.position, 1, lo, hi, packed, context);
            }
            else if (level == 1 || level == 2)
                DrawJointBoxes(material, body, packed, packed, context);
        }

        if (lookMarker == 1 || (lookMarker != -1 && (creature->mDisplayFlags & kCreatureShowLookTarget)))
        {
            const LookTargetPlacement target = cCreatureModelInstance::GetLookTarget(body);
            const float lo[3] = {-0.15f, -0.15f, -0.15f};
            const float hi[3] = {0.15f, 0.15f, 0.15f};
            DrawBox(material, QuaternionToMatrix(target.orientation), target.position, 1, lo, hi, kMarkerColour,
                    context);
            const float d[3] = {target.position[0] - body.position[0], target.position[1] - body.position[1],
                                target.position[2] - body.position[2]};
            const float zAxis[3] = {0, 0, 1};
            const float zero[3] = {0, 0, 0};
            const float thin[3] = {0.025f, 0.025f, std::sqrt(Vector3Dot(d, d))};
            DrawBox(material, RotationBetweenVectors(zAxis, d, nullptr, nullptr), body.position, 1, zero, thin,
                    kMarkerColour, context);
        }
        if (groundMarker)
        {
            const float zAxis[3] = {0, 0, 1};
            const float* g = body.groundNormal;
            const float at[3] = {body.groundPoint[0] + g[0] * 0.05f, body.groundPoint[1] + g[1] * 0.05f,
                                 body.groundPoint[2] + g[2] * 0.05f};
            const float lo[3] = {-0.15f, -0.15f, -0.05f};
            const float hi[3] = {0.15f, 0.15f, 0.05f};
            DrawBox(material, RotationBetweenVectors(zAxis, g, nullptr, nullptr), at, 1, lo, hi, kGroundColour,
                    context);
        }
    }
    viewer->EndUpdate();
}
