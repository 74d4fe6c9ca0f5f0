// The hub's minimap: its transparency and visibility, the markers of the player, of tracked
// objects and of the two one-frame lists, the rim arrow along the path, and the world arrows
// of the "DrawArrow" stage.

#include "graphics/objects/hub/GameGraphics.h"
#include "graphics/objects/hub/HubScreenDraw.h"

#include "ai/navigation/ProjectOnNavigation.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/NeighbourServices.h"
#include "client/IGameClient.h"
#include "graphics/core/materials/DefaultMaterials.h"
#include "graphics/core/materials/ScriptRenderer.h"
#include "graphics/core/renderer/RenderHelpers.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/renderers/IGameRenderers.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <cmath>

namespace {

constexpr uint32_t kMinimapShownProperty = 0xbf9455a7;
constexpr float kArrowNavigationLength = 8.0f;

// The hash ignores case. Callers keep the result in a function static, so each name is hashed
// once.
uint32_t MinimapNameId(const char* name)
{
    return Zo::StdC::FNV1HashString8NoCase(name);
}

uint32_t Colour(float r, float g, float b)
{
    const float colour[4] = {r, g, b, 1.0f};
    return PackColorARGB(colour);
}


// Turns a stored handle into an object at the moment of use. Null means that there is no simulator
// or that the handle finds no object, and callers then skip the marker.
cGameObject* ObjectOf(uint32_t handle)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    return simulator ? simulator->FindObject(handle) : nullptr;
}

void AddFacingMarker(IMiniMapRenderer& minimap, const cGameObject& object, uint32_t colour)
{
    const OV::cOVVector3 facing = cGameObject::GetFacing(&object);
    const float position[3] = {object.mPosition.x, object.mPosition.y, object.mPosition.z};
    const float direction[3] = {facing.x, facing.y, facing.z};
    minimap.AddMarker(position, direction, colour, 0, 1, 2);
}

} // namespace

// A navigation set on the hub itself takes precedence over the simulator's current one.
IObjectNavigation* cGameGraphics::GetNavigation() const
{
    return mNavigation ? mNavigation : cGameSimulator::GetCurrentNavigation();
}

cGameObject* cGameGraphics::LocalPlayerObject()
{
    IGameClient* client = gNeighbourServices.mGameClient;
    return client ? client->GetLocalPlayerObject() : nullptr;
}

void cGameGraphics::UpdateMinimap()
{
    IMiniMapRenderer* minimap = mMiniMapRenderer.get();
    cGameObject* player = LocalPlayerObject();
    if (minimap)
    {
        static const uint32_t kMinimapAlpha = MinimapNameId("minimapAlpha");
        int32_t alpha = 0;
        cPropertyList::GetInt32(&AppPropertyList(), kMinimapAlpha, alpha);
        // Maps the whole-number setting onto a transparency that starts at 0.2: 0 gives 0.2, 100
        // gives 0.7 and 160 gives 1.0.
        minimap->SetAlpha(float(alpha) * 0.005f + 0.2f);
    }
    bool option = false;
    cPropertyList::GetBool(&AppPropertyList(), kMinimapShownProperty, option);
    // The player is part of the condition, so the code past the early return can use it without
    // another test.
    const bool shown = option && mMinimapFlag != 0 && player != nullptr;
    if (minimap)
        minimap->SetShown(shown);
    static const uint32_t kDrawMinimap = MinimapNameId("DrawMinimap");
    // Switched before the early return, so that hiding the minimap also turns its stage off.
    SwitchStage(kDrawMinimap, shown);
    if (!shown || !minimap)
        return;
    // The markers are rebuilt on each update, so the old ones go before the first new one is
    // added.
    minimap->ClearMarkers();
    minimap->SetPlayer(player);
    AddFacingMarker(*minimap, *player, Colour(0, 1, 0));
    // A handle that finds no object gets no marker but stays in the list.
    for (uint32_t handle : mTrackedObjects)
        if (const cGameObject* object = ObjectOf(handle))
        {
            const float position[3] = {object->mPosition.x, object->mPosition.y, object->mPosition.z};
            minimap->AddMarker(position, nullptr, Colour(0, 0, 1), 2, -1, 4);
        }
    // List 0 is drawn in blue and list 1 in red. Both are emptied once drawn, so whoever wants a
    // marker to stay must add its handle again for the next update.
    for (int32_t list = 0; list < 2; ++list)
    {
        for (uint32_t handle : mMarkers[list])
            if (const cGameObject* object = ObjectOf(handle))
                AddFacingMarker(*minimap, *object, list == 0 ? Colour(0, 0, 1) : Colour(1, 0, 0));
        mMarkers[list].clear();
    }
}

// Finds the first path point outside a circle about the view's centre, takes the place where the
// path crosses that circle, fits it to the navigation and swings the arrow there from its last
// bearing. The result goes to out and is kept for the next call.
void cGameGraphics::UpdatePathArrow(float frameTime, float out[3])
{
    IMiniMapRenderer* minimap = mMiniMapRenderer.get();
    float centre[3], size = 0.0f;
    if (mPathPoints.empty() || !minimap || !minimap->GetView(centre, size))
    {
        std::fill(mLastArrowPoint, mLastArrowPoint + 3, 0.0f);
        std::copy(mLastArrowPoint, mLastArrowPoint + 3, out);
        return;
    }
    // A view size of 100 gives a circle of radius 20. The test below compares squares, which saves
    // the root.
    const float r = 0.2f * size;
    auto far = [&](const float* p) {
        const float dx = p[0] - centre[0], dy = p[1] - centre[1], dz = p[2] - centre[2];
        return dx * dx + dy * dy + dz * dz > r * r;
    };
    // Each point's step runs from the one before it (the first from itself).
    float point[3];
    bool atEnd = true;
    for (size_t i = 0; i < mPathPoints.size(); ++i)
    {
        const float* to = mPathPoints[i].mPosition;
        if (!far(to))
            continue;
        // The first point is its own start, so its step has length zero: a is 0, the crossing is
        // not computed and the arrow's target is the point itself.
        const float* from = i > 0 ? mPathPoints[i - 1].mPosition : to;
        // Where the step from its end back towards its start meets the circle (its end when
        // it does not).
        std::copy(to, to + 3, point);
        const float d[3] = {from[0] - to[0], from[1] - to[1], from[2] - to[2]};
        const float f[3] = {to[0] - centre[0], to[1] - centre[1], to[2] - centre[2]};
        const float a = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        const float b = 2.0f * (f[0] * d[0] + f[1] * d[1] + f[2] * d[2]);
        const float c = f[0] * f[0] + f[1] * f[1] + f[2] * f[2] - r * r;
        // Solves |f + t d| = r, where t is 0 at the far point and 1 at the one before it. With the
        // centre at 0, r 20, a far point at x = 30 and the one before at x = 10: a = 400, b =
        // -1200, c = 500 and the root is 800.
        const float disc = b * b - 4.0f * a * c;
        if (a > 0.0f && disc >= 0.0f)
        {
            // The smaller root is the crossing met first when coming from the far point. In the
            // example t = (1200 - 800) / 800 = 0.5, which puts the point at x = 20, on the circle.
            const float t = (-b - std::sqrt(disc)) / (2.0f * a);
            if (t >= 0.0f && t <= 1.0f)
                for (int32_t k = 0; k < 3; ++k)
                    point[k] = to[k] + t * d[k];
        }
        // The local player's navigation moves it along the step's direction.
        if (const cGameObject* player = LocalPlayerObject())
        {
            // The small term keeps the division valid for a step of length zero, whose direction
            // then is zero. The direction points from the far point back along the path.
            const float length = std::sqrt(a + 1e-8f);
            const float direction[3] = {d[0] / length, d[1] / length, d[2] / length};
            Navigation::ProjectOnNavigation(GetNavigation(), *player, point, direction, kArrowNavigationLength);
        }
        atEnd = false;
        break;
    }
    if (atEnd)
        std::copy(mPathPoints.back().mPosition, mPathPoints.back().mPosition + 3, point);
    // A point at exactly (0, 0, 0) counts as no arrow and adds no marker.
    if (point[0] != 0.0f || point[1] != 0.0f || point[2] != 0.0f)
    {
        if (!atEnd && (point[0] != mLastArrowPoint[0] || point[1] != mLastArrowPoint[1]))
        {
            // Turn from the last bearing towards the new one at rate 1 per second, at distance r.
            const float from = std::atan2(mLastArrowPoint[1] - centre[1], mLastArrowPoint[0] - centre[0]);
            const float to = std::atan2(point[1] - centre[1], point[0] - centre[0]);
            // Wraps the difference into half a turn either way, so the arrow takes the short way
            // round: from 170 to -170 degrees it turns by 20, not by -340.
            float delta = std::remainder(to - from, 2.0f * float(M_PI));
            // This is the share of the remaining angle covered in this call: with 90 degrees left,
            // 0.1 seconds turns it by 9. The clamp stops a long frame from overshooting.
            const float step = std::min(1.0f, std::max(0.0f, frameTime));
            const float bearing = from + delta * step;
            point[0] = centre[0] + r * std::cos(bearing);
            point[1] = centre[1] + r * std::sin(bearing);
        }
        const float dx = point[0] - centre[0], dy = point[1] - centre[1], dz = point[2] - centre[2];
        const float length = std::sqrt(dx * dx + dy * dy + dz * dz + 1e-8f);
        const float direction[3] = {dx / length, dy / length, dz / length};
        minimap->AddMarker(point, direction, Colour(1, 1, 0), atEnd ? 0 : 1, atEnd ? 0 : 1, 0);
    }
    // Stores the point after the turn, not the target, so the next call goes on from the bearing
    // that was drawn.
    std::copy(point, point + 3, mLastArrowPoint);
    std::copy(point, point + 3, out);
}

void cGameGraphics::UpdateArrowStage()
{
    static const uint32_t kDrawArrow = MinimapNameId("DrawArrow");
    // Must run before RenderArrows, which empties the queue this test looks at.
    SwitchStage(kDrawArrow, !mArrowQueue.empty());
}

void cGameGraphics::QueueArrow(const cArrowRecord& arrow)
{
    mArrowQueue.push_back(arrow);
}

void cGameGraphics::ClearPathPoints()
{
    mPathPoints.clear();
}

void cGameGraphics::SetViewRect(const float rect[4])
{
    std::copy(rect, rect + 4, mViewRectangle);
}

void cGameGraphics::RenderArrows()
{
    // The arrow shader record: 0, 0, the two extra values, then the placement.
    static float sArrowRecord[8];
    // The unit quad about the arrow's centre: position, then texture coordinates.
    static constexpr float kQuad[20] = {-0.5f, -0.5f, 0.0f, 0.0f, 1.0f, 0.5f,  -0.5f, 0.0f, 1.0f, 1.0f,
                                        0.5f,  0.5f,  0.0f, 1.0f, 0.0f, -0.5f, 0.5f,  0.0f, 0.0f, 0.0f};
    // The hub's own drawing object is used when one is set, otherwise the shipped one.
    IHubScreenDraw& draw = mScreenDraw ? *mScreenDraw : ShippedHubScreenDraw();
    for (const cArrowRecord& arrow : mArrowQueue)
    {
        PushShaderDataScope("RenderArrow");
        sArrowRecord[0] = sArrowRecord[1] = 0.0f;
        sArrowRecord[2] = arrow.mExtra[0];
        sArrowRecord[3] = arrow.mExtra[1];
        std::copy(arrow.mPlacement, arrow.mPlacement + 4, sArrowRecord + 4);
        // All arrows share one static record, so it is filled and set again just before each quad
        // is drawn. The scope pushed above must be popped under the same name.
        SetShaderData(kShaderDataIDCustomParams, sArrowRecord, true);
        draw.DrawArrowQuad(Materials::kPathArrowMaterialId, arrow.mTexture, kQuad);
        PopShaderDataScope("RenderArrow");
    }
    // Each queued arrow is drawn by one call only; to stay visible it has to be queued again.
    mArrowQueue.clear();
}
