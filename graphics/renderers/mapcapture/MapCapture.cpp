/*
 * Walks the map cameras in the component pool and, for each, saves a colour image, a depth image
 * and an XML file with the view and projection matrices. Start checks the capture name, finds the
 * first usable camera and turns on the pipeline's capture stage. For each camera SetupCamera then
 * has to run before the scene is drawn and SaveMap after it; SaveMap moves on to the next camera
 * once its files are written. When no camera is left, the stage is switched off again. The current
 * camera, its handle and the walk position are shared by these steps.
 */
#include "graphics/renderers/mapcapture/MapCapture.h"

#include "Core/AxlKernel/io/DirectoryTree.h"
#include "Core/AxlKernel/io/FileReplacement.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "app/kernel/AppDirectories.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/script/modes/AppModeManager.h"
#include "app/script/modes/ICameraManager.h"
#include "app/kernel/NeighbourServices.h"
#include "client/IGameClient.h"
#include "client/cameras/IGameCameraController.h"
#include "graphics/core/maths/Matrix.h"
#include "graphics/core/maths/Vector.h"
#include "graphics/core/system/RasterDump.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/renderers/pipeline/IGameRenderPipeline.h"
#include "graphics/renderers/pipeline/RenderLuaLibrary.h"
#include "graphics/world/IViewer.h"
#include "simulator/components/MapCamera.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/GameObject.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The name is a fixed-size array that may fill its space without a terminator, so the length is
// bounded by the array.
std::string CameraName(const OV::cMapCamera& camera)
{
    const char* name = camera.mData.mName;
    return std::string(name, strnlen(name, sizeof camera.mData.mName));
}

void AppendMatrix(std::string& text, const char* element, const float m[16])
{
    text += '\t';
    text += '<';
    text += element;
    text += '>';
    for (int i = 0; i < 16; ++i)
    {
        // Large enough for any finite float: the biggest has 39 digits before the point, plus the
        // point, six decimals, a sign and the leading space.
        char number[64];
        std::snprintf(number, sizeof number, i == 0 ? "%f" : " %f", double(m[i]));
        text += number;
    }
    text += "</";
    text += element;
    text += ">\n";
}

// Does nothing when no pipeline has this id.
void SwitchStage(uint32_t pipelineId, bool on)
{
    if (RenderPipeline::IGameRenderPipeline* pipeline = RenderPipeline::FindRenderPipeline(pipelineId))
        pipeline->SetOption(MapCapture::kOptionMapCapture, on);
}

} // namespace

// Decides whether a name can be used as a single path component. It is applied to the capture
// name, which becomes a folder, and to each camera name, which becomes a file name. "a.b" passes,
// while "a/b" and "a..b" do not.
bool MapCapture::IsSafeName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // The unsigned type matters: as signed chars, the bytes of UTF-8 letters would be negative,
    // fall below 0x20 and be refused.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':')
            return false;
    // No ".." anywhere: a name never reads as a parent part, however a tool splits it.
    return name.find("..") == std::string::npos;
}

std::string MapCapture::Folder() const
{
    std::u16string user;
    FindAppDirectory(kAppDirUserData, user);
    // No separator is added before "HeatMaps/", so the user directory has to end with one.
    return ConvertToString8FromString16(user) + "HeatMaps/" + mName;
}

std::string MapCapture::ProjectionText(const float worldToCamera[16], const float cameraToClip[16])
{
    std::string text = "<Projection>\n";
    AppendMatrix(text, "WorldToCamera", worldToCamera);
    AppendMatrix(text, "CameraToClip", cameraToClip);
    text += "</Projection>\n";
    return text;
}

bool MapCapture::Start(const char* captureName, uint32_t pipelineId)
{
    // Cleared before the name is checked, so a refused name also ends any walk in progress.
    mIndex = -1;
    mCamera = nullptr;
    const std::string name = captureName ? captureName : "";
    if (!IsSafeName(name))
    {
        AppLog("map capture: capture name \"%s\" refused, nothing captured", name.c_str());
        return false;
    }
    mName = name;
    mPipelineId = pipelineId;
    Advance(0);
    if (IsIdle())
        return false;
    // Only reached with a camera in hand, so the stage is not turned on for a map that has none.
    SwitchStage(mPipelineId, true);
    return true;
}

// Takes the position by value because callers pass mIndex, which is cleared before the walk
// begins. If no usable camera follows, the cleared fields remain and the capture is idle.
void MapCapture::Advance(int32_t from)
{
    mCamera = nullptr;
    mIndex = -1;
    cComponentPool* pool = OV::cMapCamera::GetPool();
    int32_t index = from;
    while (pool && index >= 0)
    {
        // Next moves index past the camera it returns; the continue below relies on this to get
        // beyond a refused name.
        auto* camera = static_cast<OV::cMapCamera*>(pool->Next(index));
        if (!camera)
            break;
        const std::string name = CameraName(*camera);
        if (!IsSafeName(name))
        {
            AppLog("map capture: map camera \"%s\" refused as a file name, skipped", name.c_str());
            continue;
        }
        mCamera = camera;
        mHandle = camera->mHandle;
        mIndex = index; // where the walk goes on
        return;
    }
}

// Must come before any use of mCamera, since the pointer may be stale. The handle is looked up
// again and only the resulting address is compared, so a vanished camera is not dereferenced.
bool MapCapture::Resolve()
{
    if (!mCamera)
        return false;
    // The map camera's object may have gone since the last frame: go on with the next one.
    cComponentPool* pool = OV::cMapCamera::GetPool();
    if (pool && pool->Find(mHandle) == mCamera)
        return true;
    Advance(mIndex);
    if (IsIdle())
        SwitchStage(mPipelineId, false);
    return mCamera != nullptr;
}

void MapCapture::SetupCamera(uint32_t, int32_t, IViewer* const*, FrameStatistics*)
{
    if (!Resolve())
        return;
    IGameClient* client = gNeighbourServices.mGameClient;
    IGameCameraController* camera = client ? client->GetGameCameraController() : nullptr;
    if (!camera)
        return;
    // A camera without an owner looks from the origin with the identity rotation.
    float eye[3] = {0, 0, 0};
    float q[4] = {0, 0, 0, 1};
    if (const cGameObject* owner = mCamera->mOwner)
    {
        eye[0] = owner->mPosition.x, eye[1] = owner->mPosition.y, eye[2] = owner->mPosition.z;
        q[0] = owner->mOrientation.x, q[1] = owner->mOrientation.y, q[2] = owner->mOrientation.z;
        q[3] = owner->mOrientation.w;
    }
    // Local forward is +y. With no rotation, an eye at (5, 5, 50) gets the target (5, 6, 50).
    const float ahead[3] = {0, 1, 0};
    float forward[3];
    QuaternionRotateVector3(forward, q, ahead);
    const float target[3] = {eye[0] + forward[0], eye[1] + forward[1], eye[2] + forward[2]};
    const float view[3] = {mCamera->mData.mFov, mCamera->mData.mNear, mCamera->mData.mFar};
    camera->PlaceCamera(eye, target, view);
    camera->Activate();
    auto* modes = static_cast<AppModeManager*>(GetModeManager());
    if (ICameraManager* cameras = modes ? modes->GetCameraManager() : nullptr)
        cameras->SelectCameraByHash(kGameCameraControllerId);
}

void MapCapture::SaveMap(uint32_t, int32_t, IViewer* const* viewers, FrameStatistics*)
{
    if (!Resolve())
        return;
    if (viewers && viewers[0])
    {
        Matrix4 view, projection;
        if (viewers[0]->GetViewAndProjection(view, projection))
        {
            std::memcpy(mWorldToCamera, &view, sizeof mWorldToCamera);
            std::memcpy(mCameraToClip, &projection, sizeof mCameraToClip);
        }
    }
    // Zero means not hashed yet, so the two names are hashed once and reused for later cameras.
    if (mMainId == 0)
    {
        mMainId = Zo::StdC::FNV1HashString8NoCase("main");
        mDepthId = Zo::StdC::FNV1HashString8NoCase("depth");
    }
    cTextureManager* textures = RenderPipeline::ServiceTextures();
    cTexture* main = textures ? textures->GetTexture(mMainId, kTargetGroup, 0) : nullptr;
    cTexture* depth = textures ? textures->GetTexture(mDepthId, kTargetGroup, 0) : nullptr;
    if (!main || !depth)
        return; // tried again next frame

    const std::string folder = Folder();
    Zo::IO::CreateDirectoryTree(folder.c_str());
    // Capture "town" with camera "north" gives HeatMaps/town/north_color.tga, north_depth.tga and
    // north.xml under the user directory.
    const std::string base = folder + "/" + CameraName(*mCamera);
    const struct
    {
        cTexture* texture;
        const char* suffix;
    } images[2] = {{main, "_color.tga"}, {depth, "_depth.tga"}};
    for (const auto& image : images)
    {
        // Loaded first, because the raster is read on the next step.
        if ((image.texture->GetState() & cTexture::kStateLoaded) == 0)
            textures->LoadTexture(image.texture);
        GraphicsCore::DumpRaster((base + image.suffix).c_str(), image.texture->GetRaster());
    }
    // Written beside its place, flushed and renamed over the old one: a reader never sees half.
    const std::string projection = ProjectionText(mWorldToCamera, mCameraToClip);
    Zo::IO::ReplaceFileContents(base + ".xml", projection.data(), projection.size());

    // Reached only after this camera's files have been handled; the early return for missing
    // targets skips it, so the same camera stays current.
    Advance(mIndex);
    if (IsIdle())
        SwitchStage(mPipelineId, false);
}
