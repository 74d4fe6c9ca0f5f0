/*
 * Turns rendered frames into images along three paths: a tiled snapshot that can be saved as PNG,
 * an immediate cube map, and a queue of cube maps handled one at a time. A request enters by
 * message or direct call, acquires targets through the services object and queues draw requests;
 * Draw then renders the pass for a given id and value, and the handler for the same id reads the
 * pixels back or cleans up. Cube faces must come back in order, since face 0 creates the texture
 * and face 5 finishes the capture. Update has to be called repeatedly, because it starts queued
 * cubes and ends snapshots that wait for their file.
 */
#include "graphics/core/renderer/capture/SceneCapture.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "graphics/world/PngSaving.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace OV::Graphics {

namespace {

// Start and Shutdown both walk this table, so an id added here is registered and unregistered
// together; it also needs a case in HandleMessage to have an effect.
constexpr uint32_t kHandledMessages[] = {kMsgTakeSnapshot,    kMsgCaptureCubeMap,         kMsgSnapshotDrawn,
                                         kMsgCubeFaceDrawn,   kMsgQueuedCubeFaceDrawn,    kMsgSceneCaptureFinished,
                                         0x01C7FD85,          0x0202CE02,                 0x01FB2458};

// Set from TakeSnapshot until EndSnapshot, and read by TakeSnapshot as its busy test, so a path
// that drops a snapshot without clearing it blocks later ones.
constexpr int32_t kSnapshotSwitch = 1;
// Set while an immediate cube capture runs; the busy test there is mCubeRunning, not this switch.
constexpr int32_t kCubeSwitch = 0;

// Look directions and up vectors of cube faces 0..5 in a z-up world: +x, -x, +z, -z, +y, -y,
// the order of the cube texture's faces (+X, -X, +Y, -Y, +Z, -Z with the world's z as the
// texture's Y).
constexpr float kFaceLook[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}};
// Faces 2 and 3 look along the z axis, so z cannot be their up vector as well; they use -y and +y
// instead.
constexpr float kFaceUp[6][3] = {{0, 0, 1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1}};
// Queued captures: +x, -x, -z, +z, +y, -y.
constexpr float kQueuedFaceLook[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {0, -1, 0}};
// Entries 2 and 3 are swapped together with the look table, so a given direction keeps the same up
// vector in both orders: +z still pairs with -y.
constexpr float kQueuedFaceUp[6][3] = {{0, 0, 1}, {0, 0, 1}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, 1}};
constexpr int32_t kDepthFormat = 75;

// Indexes both tables without a check, so callers must pass a face from 0 to 5. Face 2 with the
// immediate tables gives look (0, 0, 1) and up (0, -1, 0); with the queued tables it gives look
// (0, 0, -1) and up (0, 1, 0).
void PointPass(CapturePass& pass, int32_t face, const float (&look)[6][3], const float (&up)[6][3],
               const float (&position)[3])
{
    pass.mFace = face;
    std::copy(std::begin(look[face]), std::end(look[face]), pass.mLook);
    std::copy(std::begin(up[face]), std::end(up[face]), pass.mUp);
    std::copy(std::begin(position), std::end(position), pass.mPosition);
}

} // namespace

// State of the one snapshot in progress, from TakeSnapshot to EndSnapshot. mTiles is the number of
// passes per side, so 3 means 9 passes. mKeep delays the end until the save job is done, and
// mTargetHeld records that mTarget still has to be released.
struct SceneCapture::SnapshotRequest
{
    CaptureLayerLists mLayers;
    CaptureTarget mTarget;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mTiles = 1;
    std::string mBaseName;
    uint32_t mCompletion = 0;
    bool mKeep = false;
    bool mTargetHeld = false;
    // Set by the save job when it has finished; none while no job runs.
    std::shared_ptr<std::atomic<bool>> mSaveDone;
};

SceneCapture::SceneCapture(ICaptureServices* services) : mServices(services) {}

// Handlers are removed first so that no message arrives during teardown. A running cube capture
// implies a valid mCubeTarget, while queued targets are reset to invalid once released, so testing
// IsValid avoids a second release.
SceneCapture::~SceneCapture()
{
    Shutdown();
    if (mSnapshot && mSnapshot->mTargetHeld)
        mServices->ReleaseTarget(mSnapshot->mTarget);
    if (mCubeRunning)
        mServices->ReleaseTarget(mCubeTarget);
    for (const CaptureTarget& target : mQueuedTargets)
        if (target.IsValid())
            mServices->ReleaseTarget(target);
    if (mQueuedDepth.IsValid())
        mServices->ReleaseTarget(mQueuedDepth);
}

// A second call, or a null server, changes nothing; moving to another server requires Shutdown
// first.
void SceneCapture::Start(Zo::Messaging::MessageServer* messages)
{
    if (mMessages || !messages)
        return;
    mMessages = messages;
    for (uint32_t id : kHandledMessages)
        mMessages->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), id);
}

void SceneCapture::Shutdown()
{
    if (!mMessages)
        return;
    for (uint32_t id : kHandledMessages)
        mMessages->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), id, Zo::Messaging::kPriorityAny);
    mMessages = nullptr;
}

// Unpacks numbered slots into parameters. A null message reads as zeros, so a cube request without
// one has face size 0 and is refused. The cast is unchecked: senders of these ids must use
// MessageBasicRC.
bool SceneCapture::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    const auto* m = static_cast<const OV::MessageBasicRC*>(message);
    auto word = [m](uint32_t slot) { return m ? m->GetUInt32(slot) : 0u; };
    switch (messageId)
    {
    case kMsgTakeSnapshot: {
        SnapshotParams params;
        // The pointer is only borrowed for this call; TakeSnapshot copies the text into the
        // request.
        params.mBaseName = m ? m->GetStringParam(0) : nullptr;
        params.mWidth = int32_t(word(1));
        params.mCompletionMessage = word(2);
        params.mKeep = word(3) != 0;
        params.mIncludeOverlayLayers = word(4) == 1;
        return TakeSnapshot(params);
    }
    case kMsgCaptureCubeMap: {
        CubeCaptureParams params;
        params.mFaceSize = int32_t(word(0));
        for (uint32_t a = 0; a < 3; ++a)
            params.mPosition[a] = m ? m->GetFloat(1 + a) : 0.0f;
        params.mUseCamera = word(4) != 0;
        params.mCompletionMessage = word(5);
        return CaptureCubeMap(params);
    }
    case kMsgSnapshotDrawn:
        OnSnapshotDrawn(word(0) != 0);
        return true;
    case kMsgCubeFaceDrawn:
        OnCubeFaceDrawn(int32_t(word(0)));
        return true;
    case kMsgQueuedCubeFaceDrawn:
        OnQueuedCubeFaceDrawn(int32_t(word(0)));
        return true;
    case kMsgSceneCaptureFinished:
        if (word(0))
            mServices->SendMessage(word(0));
        return true;
    default:
        return false;
    }
}

// Picks how many back-buffer-sized tiles per side cover the requested width. A request at or below
// the back buffer width, including zero or negative, gives one tile; a back buffer without area
// returns the default plan.
SnapshotPlan SceneCapture::PlanSnapshot(int32_t requestedWidth, int32_t backWidth, int32_t backHeight)
{
    SnapshotPlan plan;
    if (backWidth <= 0 || backHeight <= 0)
        return plan;
    const double aspect = double(backWidth) / double(backHeight);
    int64_t width = std::max<int64_t>(requestedWidth, backWidth);
    int32_t tiles = 1;
    // Division rounded up: 2400 wanted from 1920 gives (2400 + 1919) / 1920 = 2 tiles.
    if (backWidth < width)
        tiles = int32_t(std::min<int64_t>((width + backWidth - 1) / backWidth, kMaxSnapshotTiles));
    // The image stays within kMaxSnapshotSide per side.
    while (tiles > 1 &&
           (int64_t(backWidth) * tiles > kMaxSnapshotSide || int64_t(backHeight) * tiles > kMaxSnapshotSide))
        --tiles;
    // When the limits reduced the tile count, the width shrinks to what the tiles can cover: a
    // request for 10000 with 4 tiles of 1920 becomes 7680.
    width = std::min<int64_t>(width, int64_t(backWidth) * tiles);
    plan.mTiles = tiles;
    plan.mHeight = int32_t(std::rint(double(width) / aspect));
    plan.mWidth = backWidth * tiles;
    return plan;
}

// Splits layers by order number, keeping their input sequence within each list: 0 to 9 except 3
// are scene, 10 has its own list, and 11 up to 29 (35 with overlays) are overlay. Higher orders
// are dropped.
CaptureLayerLists SceneCapture::SortLayers(const std::vector<CaptureLayer>& layers, bool includeOverlay)
{
    CaptureLayerLists lists;
    const uint32_t lastOverlay = includeOverlay ? 35 : 29;
    for (const CaptureLayer& layer : layers)
    {
        if (layer.mOrder == 3)
            continue;
        if (layer.mOrder <= 9)
            lists.mScene.push_back(layer.mLayer);
        else if (layer.mOrder == 10)
            lists.mOrder10.push_back(layer.mLayer);
        else if (layer.mOrder <= lastOverlay)
            lists.mOverlay.push_back(layer.mLayer);
    }
    return lists;
}

// Validates before it changes anything, so a false return leaves the current state alone. On
// success the picture does not exist yet; it is made when the queued draw request reaches Draw.
bool SceneCapture::TakeSnapshot(const SnapshotParams& given)
{
    if (mServices->GetSwitch(kSnapshotSwitch))
        return false;
    int32_t backWidth = 0;
    int32_t backHeight = 0;
    if (!mServices->GetBackBufferSize(backWidth, backHeight) || backWidth <= 0 || backHeight <= 0)
        return false;
    // A null base name discards the other given fields too, so width, completion message and flags
    // all fall back to the SnapshotParams defaults.
    const SnapshotParams params = given.mBaseName ? given : SnapshotParams{};
    const SnapshotPlan plan = PlanSnapshot(params.mWidth, backWidth, backHeight);

    auto request = std::make_unique<SnapshotRequest>();
    request->mWidth = plan.mWidth;
    request->mHeight = plan.mHeight;
    request->mTiles = plan.mTiles;
    // strnlen bounds the read, so a longer name is cut at kMaxBaseName characters.
    if (params.mBaseName)
        request->mBaseName.assign(params.mBaseName, strnlen(params.mBaseName, kMaxBaseName));
    request->mCompletion = params.mCompletionMessage;
    request->mKeep = params.mKeep;
    request->mTarget = mServices->AcquireTarget(plan.mWidth / plan.mTiles, plan.mHeight / plan.mTiles, kTargetFormat,
                                                "TempSnapshot");
    request->mTargetHeld = request->mTarget.IsValid();
    mServices->PrepareSnapshotViewer(float(backWidth) / float(backHeight));
    request->mLayers = SortLayers(mServices->GetLayers(), params.mIncludeOverlayLayers);

    if (mSnapshot && mSnapshot->mTargetHeld)
        mServices->ReleaseTarget(mSnapshot->mTarget);
    mSnapshot = std::move(request);
    mServices->QueueDrawRequest(kMsgSnapshotDrawn, 0);
    mServices->SetSwitch(kSnapshotSwitch, true);
    return true;
}

// Takes the id and value given to QueueDrawRequest. Requests whose capture is no longer running,
// or whose face is outside 0 to 5, draw nothing, which also protects the face tables and
// mQueued.front().
void SceneCapture::Draw(uint32_t messageId, int32_t value)
{
    if (messageId == kMsgSnapshotDrawn)
    {
        DrawSnapshot();
        return;
    }
    if (messageId == kMsgCubeFaceDrawn && mCubeRunning && value >= 0 && value < 6)
    {
        CapturePass pass;
        pass.mTarget = mCubeTarget;
        pass.mWidth = mCubeSize;
        pass.mHeight = mCubeSize;
        PointPass(pass, value, kFaceLook, kFaceUp, mCubePosition);
        pass.mLayers = &mCubeLayers;
        mServices->DrawPass(pass);
    }
    if (messageId == kMsgQueuedCubeFaceDrawn && mQueuedRunning && value >= 0 && value < 6)
    {
        const QueuedCubeCapture& request = mQueued.front();
        CapturePass pass;
        pass.mTarget = mQueuedTargets[value];
        pass.mWidth = request.mFaceSize;
        pass.mHeight = request.mFaceSize;
        PointPass(pass, value, kQueuedFaceLook, kQueuedFaceUp, request.mPosition);
        // The far distance is twice the request's distance: 500 gives 1000.
        pass.mFar = 2.0f * request.mDistance;
        pass.mDepth = mQueuedDepth;
        pass.mLayers = &mQueuedLayers;
        mServices->DrawPass(pass);
    }
}

// Draws the scene n by n times, each pass shifted by a fraction of 1/n, and interleaves the
// results into an image n times larger per side. Extra resolution thus comes from finer sampling,
// not from placing tiles side by side.
void SceneCapture::DrawSnapshot()
{
    if (!mSnapshot)
        return;
    SnapshotRequest& request = *mSnapshot;
    int32_t w = 0;
    int32_t h = 0;
    const CaptureTarget target = mServices->GetCameraSnapshotTarget(w, h);
    if (!target.IsValid() || w <= 0 || h <= 0)
        return;
    // The planned tile count is checked again because the camera target's size can differ from the
    // back buffer's. After this and the next test both sides fit the limit.
    int32_t n = request.mTiles;
    while (n > 1 && (int64_t(w) * n > kMaxSnapshotSide || int64_t(h) * n > kMaxSnapshotSide))
        --n;
    if (int64_t(w) > kMaxSnapshotSide || int64_t(h) > kMaxSnapshotSide)
        return;

    const int32_t width = w * n;
    const int32_t height = h * n;
    // Zero-filled, so a pass whose pixels cannot be read leaves zeros at its positions while the
    // other passes still count.
    auto image = std::make_shared<std::vector<uint32_t>>(size_t(width) * size_t(height), 0u);
    std::vector<uint32_t> pass(size_t(w) * size_t(h));
    for (int32_t j = 0; j < n; ++j)
        for (int32_t i = 0; i < n; ++i)
        {
            CapturePass drawn;
            drawn.mTarget = target;
            drawn.mWidth = w;
            drawn.mHeight = h;
            drawn.mShiftX = float(i) / float(n);
            drawn.mShiftY = float(j) / float(n);
            drawn.mLayers = &request.mLayers;
            mServices->DrawPass(drawn);
            if (!mServices->ReadTargetPixels(target, pass.data()))
                continue;
            for (int32_t y = 0; y < h; ++y)
            {
                // Pixel (x, y) of pass (i, j) lands at column x * n + i, row y * n + j. With n =
                // 2, pixel (3, 5) of pass (1, 0) goes to column 7, row 10.
                uint32_t* row = image->data() + size_t(y * n + j) * size_t(width) + size_t(i);
                const uint32_t* from = pass.data() + size_t(y) * size_t(w);
                for (int32_t x = 0; x < w; ++x)
                    row[size_t(x) * size_t(n)] = from[x];
            }
        }
    mImageWidth = width;
    mImageHeight = height;

    if (!request.mBaseName.empty())
    {
        auto done = std::make_shared<std::atomic<bool>>(false);
        request.mSaveDone = done;
        std::string path = request.mBaseName + ".png";
        std::shared_ptr<const std::vector<uint32_t>> pixels = image;
        // The job owns its path and shares the pixels and the flag, so the request may end, or
        // mImage be replaced, while it still runs. The release store pairs with the acquire load
        // in Update.
        mServices->RunJob([path = std::move(path), pixels, width, height, done] {
            SaveImageAsPng(path.c_str(), uint32_t(width), uint32_t(height), pixels->data(), 32, 0);
            done->store(true, std::memory_order_release);
        });
    }
    // The job reads the pixels; they are never written again.
    mImage = std::move(image);
}

// Returns the target and, unless mKeep is set, ends the snapshot at once; otherwise Update ends it
// later.
void SceneCapture::OnSnapshotDrawn(bool startEffect)
{
    if (!mSnapshot)
        return;
    if (mSnapshot->mTargetHeld)
        mServices->ReleaseTarget(mSnapshot->mTarget);
    mSnapshot->mTargetHeld = false;
    if (startEffect)
    {
        if (mEffectStarted)
            mServices->StopEffect(kSnapshotEffect);
        mServices->StartEffect(kSnapshotEffect);
        mEffectStarted = true;
    }
    if (!mSnapshot->mKeep)
        EndSnapshot();
}

// Starts the next queued cube only when neither kind of cube capture is running. A kept snapshot
// ends here once its target is released and its save job is done, or right away when no job was
// started.
void SceneCapture::Update()
{
    if (!mCubeRunning && !mQueuedRunning && !mQueued.empty())
        StartQueuedCube();
    if (!mSnapshot || !mSnapshot->mKeep || mSnapshot->mTargetHeld)
        return;
    if (!mSnapshot->mSaveDone || mSnapshot->mSaveDone->load(std::memory_order_acquire))
        EndSnapshot();
}

// A narrower choice than SortLayers: orders 1, 2, 5 to 7, 20 to 22, 25 and everything from 29 up
// are left out as well as 3.
CaptureLayerLists SceneCapture::SortQueuedLayers(const std::vector<CaptureLayer>& layers)
{
    CaptureLayerLists lists;
    for (const CaptureLayer& layer : layers)
    {
        const uint32_t o = layer.mOrder;
        if (o == 0 || o == 3 || o == 4 || o == 8 || o == 9)
            lists.mScene.push_back(layer.mLayer);
        else if (o == 10)
            lists.mOrder10.push_back(layer.mLayer);
        else if ((o >= 11 && o <= 19) || o == 23 || o == 24 || (o >= 26 && o <= 28))
            lists.mOverlay.push_back(layer.mLayer);
    }
    return lists;
}

// Requests with a face size outside 1 to kMaxSnapshotSide are dropped without notice, and their
// completion message is never sent.
void SceneCapture::QueueCubeCapture(const QueuedCubeCapture& request)
{
    if (request.mFaceSize > 0 && request.mFaceSize <= kMaxSnapshotSide)
        mQueued.push_back(request);
}

// Needs a non-empty queue. The request stays at the front until its last face is done, because
// Draw and OnQueuedCubeFaceDrawn read it from there.
void SceneCapture::StartQueuedCube()
{
    const QueuedCubeCapture& request = mQueued.front();
    const int32_t size = request.mFaceSize;
    mQueuedDepth = mServices->AcquireTarget(size, size, kDepthFormat, "CubemapCaptureDepth");
    mQueuedLayers = SortQueuedLayers(mServices->GetLayers());
    mQueuedCube = nullptr;
    // Set before the draw requests are queued, since Draw ignores queued faces while it is false.
    mQueuedRunning = true;
    for (int32_t face = 0; face < 6; ++face)
    {
        mQueuedTargets[face] = mServices->AcquireTarget(size, size, kCubeTargetFormat, "CubemapCapture");
        mServices->QueueDrawRequest(kMsgQueuedCubeFaceDrawn, face);
    }
}

// Unlike the immediate capture, every face has its own target, released here as soon as it is
// copied. A missing texture or target only skips the copy; face 5 still sends the completion
// message and frees the queue for the next request.
void SceneCapture::OnQueuedCubeFaceDrawn(int32_t face)
{
    if (!mQueuedRunning || face < 0 || face > 5)
        return;
    const QueuedCubeCapture request = mQueued.front();
    if (face == 0)
        mQueuedCube = mServices->CreateCubeTexture(request.mFaceSize);
    CaptureTarget& target = mQueuedTargets[face];
    if (mQueuedCube && target.IsValid())
    {
        std::vector<uint32_t> pixels(size_t(request.mFaceSize) * size_t(request.mFaceSize));
        if (mServices->ReadTargetPixels(target, pixels.data()))
            mServices->WriteCubeFace(mQueuedCube, face, pixels.data());
    }
    if (target.IsValid())
        mServices->ReleaseTarget(target);
    target = CaptureTarget{};
    if (face != 5)
        return;
    if (mQueuedCube)
        mServices->StoreCubeTexture(request.mHolder, mQueuedCube);
    mQueuedCube = nullptr;
    if (request.mCompletionMessage)
        mServices->SendMessage(request.mCompletionMessage);
    if (mQueuedDepth.IsValid())
        mServices->ReleaseTarget(mQueuedDepth);
    mQueuedDepth = CaptureTarget{};
    mQueuedRunning = false;
    mQueued.pop_front();
}

// Requires a current snapshot. The completion id is copied out before the request is destroyed,
// and the switch is cleared before sending, so a receiver that reacts at once can take another
// snapshot.
void SceneCapture::EndSnapshot()
{
    const uint32_t completion = mSnapshot->mCompletion;
    mSnapshot.reset();
    mServices->SetSwitch(kSnapshotSwitch, false);
    if (completion)
        mServices->SendMessage(completion);
}

// Refuses a second capture while one runs. The checks and the target acquisition come before any
// member is changed, so a failure leaves nothing to undo.
bool SceneCapture::CaptureCubeMap(const CubeCaptureParams& params)
{
    if (mCubeRunning || params.mFaceSize <= 0 || params.mFaceSize > kMaxSnapshotSide)
        return false;
    float position[3] = {params.mPosition[0], params.mPosition[1], params.mPosition[2]};
    if (params.mUseCamera && !mServices->GetCameraPosition(position))
        return false;
    const CaptureTarget target = mServices->AcquireTarget(params.mFaceSize, params.mFaceSize, kCubeTargetFormat,
                                                          "CubemapCapture");
    if (!target.IsValid())
        return false;
    mServices->SetSwitch(kCubeSwitch, true);
    mCubeRunning = true;
    mCubeSize = params.mFaceSize;
    mCubeTarget = target;
    mCubeTexture = nullptr;
    mCubeCompletion = params.mCompletionMessage;
    std::copy(std::begin(position), std::end(position), mCubePosition);
    mCubeLayers = SortLayers(mServices->GetLayers(), false);
    for (int32_t face = 0; face < 6; ++face)
        mServices->QueueDrawRequest(kMsgCubeFaceDrawn, face);
    return true;
}

// The six faces share mCubeTarget, so a face must be read back here before the next one is drawn
// over it. If the texture could not be created, face 5 still releases the target and sends the
// completion message.
void SceneCapture::OnCubeFaceDrawn(int32_t face)
{
    if (!mCubeRunning || face < 0 || face > 5)
        return;
    if (face == 0)
        mCubeTexture = mServices->CreateCubeTexture(mCubeSize);
    if (mCubeTexture)
    {
        std::vector<uint32_t> pixels(size_t(mCubeSize) * size_t(mCubeSize));
        if (mServices->ReadTargetPixels(mCubeTarget, pixels.data()))
            mServices->WriteCubeFace(mCubeTexture, face, pixels.data());
    }
    if (face != 5)
        return;
    if (mCubeTexture)
        mServices->SetCubeTexture(mCubeTexture);
    mCubeTexture = nullptr;
    mServices->ReleaseTarget(mCubeTarget);
    mCubeRunning = false;
    if (mCubeCompletion)
        mServices->SendMessage(mCubeCompletion);
    mServices->SetSwitch(kCubeSwitch, false);
}

} // namespace OV::Graphics
