// The per-frame feeds of the grass renderer and the global shadows: the grass controls'
// patches and the shadow focus point.

#include "graphics/objects/hub/GameGraphics.h"

#include "ai/physics/IGroundQuery.h"
#include "graphics/core/maths/Vector.h"
#include "graphics/renderers/IGameRenderers.h"
#include "graphics/world/Viewer.h"
#include "simulator/components/GraphicsControl.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/GameObject.h"

#include <cmath>
#include <vector>

namespace {

// The turn about the vertical of the orientation: the bearing of its rotated +X axis.
float HeadingOf(const OV::cOVQuaternion& orientation)
{
    const float q[4] = {orientation.x, orientation.y, orientation.z, orientation.w};
    const float axis[3] = {1.0f, 0.0f, 0.0f};
    float turned[3];
    QuaternionRotateVector3(turned, q, axis);
    // A quarter turn about +Z takes (1, 0, 0) to (0, 1, 0), and atan2(1, 0) gives about 1.571. Any
    // tilt in the axis' z is ignored.
    return std::atan2(turned[1], turned[0]);
}

} // namespace

void cGameGraphics::UpdateGrassControls()
{
    UpdateGrassControlsOf(OV::cGrassControl::GetPool());
}

// Keeps one patch per control, keyed by the control's handle. Patches of vanished controls are
// released first, then the living controls are moved or given a new patch.
void cGameGraphics::UpdateGrassControlsOf(cComponentPool* pool)
{
    if (!mGrassRenderer)
        return;
    // Controls that are gone (their handle no longer finds a record) give their patch back.
    for (auto it = mGrassPatches.begin(); it != mGrassPatches.end();)
    {
        // With a null pool no handle can be found, so the loop releases every patch before the
        // return below.
        if (pool && pool->Find(it->first))
        {
            ++it;
            continue;
        }
        mGrassRenderer->ReleaseGrass(it->second);
        // erase returns the next entry; stepping the erased iterator would be invalid.
        it = mGrassPatches.erase(it);
    }
    if (!pool)
        return;
    int32_t index = 0;
    while (auto* control = static_cast<OV::cGrassControl*>(pool->Next(index)))
    {
        const cGameObject* owner = control->mOwner;
        // A control without an owner has no position. It gets no new patch, but one it already has
        // stays, because its handle is still found above.
        if (!owner)
            continue;
        const float position[3] = {owner->mPosition.x, owner->mPosition.y, owner->mPosition.z};
        const float heading = HeadingOf(owner->mOrientation);
        auto found = mGrassPatches.find(control->mHandle);
        if (found != mGrassPatches.end())
            mGrassRenderer->MoveGrass(found->second, position, heading, control->mData);
        else if (void* patch = mGrassRenderer->CreateGrass(position, heading, control->mData))
            mGrassPatches.emplace(control->mHandle, patch);
    }
}

// Emptying the map makes the next UpdateGrassControls create the patches anew.
void cGameGraphics::ReleaseGrassPatches()
{
    for (const auto& [handle, patch] : mGrassPatches)
        if (mGrassRenderer)
            mGrassRenderer->ReleaseGrass(patch);
    mGrassPatches.clear();
}

void cGameGraphics::UpdateShadowFocus()
{
    cViewer* viewer = GetModeViewer();
    float eye[3], forward[3], up[3], right[3];
    if (viewer)
        viewer->GetAxes(eye, forward, up, right);
    // Without a viewer the arrays above are never filled, so null is passed in their place.
    UpdateShadowFocusFrom(viewer ? eye : nullptr, viewer ? forward : nullptr);
}

// The local player's position takes precedence. Without a player the focus is the ground point hit
// by the view ray, and when there is no hit the renderer keeps its earlier focus.
void cGameGraphics::UpdateShadowFocusFrom(const float* eye, const float* forward)
{
    if (!mGlobalShadowRenderer)
        return;
    if (const cGameObject* player = LocalPlayerObject())
    {
        const float point[3] = {player->mPosition.x, player->mPosition.y, player->mPosition.z};
        mGlobalShadowRenderer->SetFocus(point);
        return;
    }
    IGroundQuery* ground = GetGround();
    float point[3];
    if (eye && forward && ground && ground->RaycastGround(eye, forward, point, nullptr, false))
        mGlobalShadowRenderer->SetFocus(point);
}
