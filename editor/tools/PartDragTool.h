#pragma once
// cPartDragTool: drags a limb part (or one of its drag handles) inside its chain: the part,
// what hangs below it and, for a limb segment, the limb from its base, with the symmetric twin
// kept mirrored. The set-up builds the chains and picks the drag mode from what was pressed;
// the mouse operations record the pointer and the release finishes the chains and posts the
// editor event. The per-frame move belongs to Update.

#include "Core/AxlKernel/messaging/MessageRC.h"
#include "editor/tools/EditorPointerRay.h"
#include "editor/tools/EditorTool.h"
#include "editor/tools/IPartEditOperations.h"
#include "editor/tools/PlacementScorer.h"

#include <cstdint>
#include <functional>
#include <vector>

class cEditorPartHandle;
class cEditorChainNode;
class IPartEditOperations;
class IRigblockChain;
class ISpineSkinSet;

// The message the drag sends when the pressed part moves onto another part (kMsgPartReparented
// of cPartDragTool), with its value.
class cPartDragValueMessage final : public Zo::Messaging::MessageRC
{
public:
    explicit cPartDragValueMessage(uint32_t value) : mValue(value) {}
    uint32_t mValue;
};

// The camera's up vector; false without a camera.
using EditorCameraUp = std::function<bool(float up[3])>;
// Whether the key of the virtual-key code is held (any modifiers).
using EditorKeyDown = std::function<bool(uint32_t virtualKey)>;

class cPartDragTool : public cEditorTool
{
public:
    static constexpr uint32_t kKindId = 0x8665F54Du;
    // Modifier bits: re-parent, grab the limb base, drag in the camera-facing plane.
    static constexpr uint32_t kModifierReparent = 0x02u;
    static constexpr uint32_t kModifierLimbBase = 0x08u;
    static constexpr uint32_t kModifierCameraPlane = 0x20u;
    static constexpr int kSampleCount = 400;
    // The sound of a chain that reaches one of its limits.
    static constexpr uint32_t kLimitSound = 0x11156337u;
    // Told when the pressed part is moved onto another part: the message and its value.
    static constexpr uint32_t kMsgPartReparented = 0x0052F180u;
    static constexpr uint32_t kReparentedValue = 18;

    struct PathSample
    {
        float mPosition[3] = {0, 0, 0};
        float mScore = 0;
        std::vector<uint32_t> mValues;
    };

    cPartDragTool(IPartEditOperations* operations, EditorPointerRay ray, EditorCameraUp cameraUp);

    // The keys Q, W and E nudge the part along z, y and x; none is held without a source.
    void SetKeySource(EditorKeyDown keyDown) { mKeyDown = std::move(keyDown); }

    void Setup(cEditorPartHandle* handle, cEditorRigblock* part, ISpineSkinSet* skins, float offsetX, float offsetY,
               float offsetZ, uint32_t modifiers);

    void* Cast(uint32_t typeId) override;
    bool OnMouseDown(int32_t button, float x, float y, uint32_t modifiers) override;
    bool OnMouseMove(float x, float y, uint32_t modifiers) override;
    bool OnMouseUp(int32_t button, float x, float y, uint32_t modifiers) override;
    void Update(float elapsedMs) override;
    cEditorRigblock* GetActivePart() override { return mpPart; }
    std::vector<cEditorRigblock*> GetTouchedParts() override { return {}; }
    void End() override;

    int32_t GetDragMode() const { return mDragMode; }
    cPlacementScorer* GetScorer() const { return mpScorer; }
    IRigblockChain* GetChain() const { return mpChain; }
    IRigblockChain* GetTwinChain() const { return mpTwinChain; }
    IRigblockChain* GetParentTwinChain() const { return mpParentTwinChain; }
    const std::vector<cEditorChainNode*>& GetDragNodes() const { return mDragNodes; }
    const float* GetGrabOffset() const { return mGrabOffset; }
    const float* GetPlanePoint() const { return mPlanePoint; }
    const float* GetPlaneNormal() const { return mPlaneNormal; }
    const std::vector<PathSample>& GetSamples() const { return mSamples; }
    int32_t GetBestSampleIndex() const { return mBestSampleIndex; }
    const PathSample& GetBestSample() const { return mBestSample; }
    const PathSample& GetWorstSample() const { return mWorstSample; }
    bool IsLimitSoundLatched() const { return mbLimitSoundLatched; }

    // Scores n candidates on the segment from the far point to the near point (and the point
    // where it crosses x = 0 first, when it does or the part keeps to the centre line); the
    // number of candidates scored.
    int SamplePath(const cEditorChainNode* node, const float nearPoint[3], const float farPoint[3],
                   int count = kSampleCount);

    // The base of the part's limb: the highest ancestor reached from the parent through
    // consecutive ancestors with flag bit 11 or 8; the part itself when its parent has neither.
    static cEditorRigblock* FindLimbBase(cEditorRigblock* part);

protected:
    ~cPartDragTool() override;

private:
    void UpdateFloorSlide(const float origin[3], const float direction[3], int32_t sideBefore);
    void UpdateScoredPath(const float origin[3], const float direction[3], int32_t sideBefore);
    void UpdateOnSurface(const float origin[3], const float direction[3]);
    void UpdatePressedPart(const float origin[3], const float direction[3], int32_t sideBefore);
    // The key held of Q, W and E, as the axis it nudges (2, 1, 0), or -1.
    int NudgeAxis() const;
    void LimitSound(bool limited);
    void ClosingSequence();
    void ChildPoses(bool sideChanged);
    void MirrorTargetsToTwin();
    void RebuildSideLinks();
    void CrossLinkSideLinks();
    static void MirrorSubtreeTargets(IRigblockChain* from, IRigblockChain* into);
    int32_t FirstDragSide() const;
    bool FlipSides(int32_t sideBefore, bool byNodes);
    cEditorRigblock* FindOverPart(const float origin[3], const float direction[3], float hitPoint[3],
                                  bool& wantParent);
    float GetMaxFreeHeight() const;
    void ComputeFreeDragPlane();
    cEditorPartHandle* HandleObject() const;
    static void FillNodes(IRigblockChain* chain, const cEditorRigblock* part, std::vector<cEditorChainNode*>& out);
    static void FreeChain(IRigblockChain*& chain);

    IPartEditOperations* mpOperations = nullptr;
    EditorPointerRay mRay;
    EditorCameraUp mCameraUp;
    EditorKeyDown mKeyDown;
    ISpineSkinSet* mpSkins = nullptr;
    cEditorPartHandle* mpHandle = nullptr; // counted
    IRigblockChain* mpChain = nullptr;
    IRigblockChain* mpTwinChain = nullptr;
    IRigblockChain* mpParentTwinChain = nullptr;
    std::vector<cEditorChainNode*> mDragNodes;
    std::vector<cEditorChainNode*> mTwinNodes;
    std::vector<cEditorChainNode*> mParentTwinNodes;
    std::vector<RecordedChildPose> mAttachedA;
    std::vector<RecordedChildPose> mAttachedB;
    std::vector<cEditorChainNode*> mSideLinksA;
    std::vector<cEditorChainNode*> mSideLinksB;
    cEditorRigblock* mpPart = nullptr;
    cEditorRigblock* mpStartParent = nullptr;
    float mMouseX = 0;
    float mMouseY = 0;
    float mLastX = 0;
    float mLastY = 0;
    uint32_t mModifiers = 0;
    float mGrabOffset[3] = {0, 0, 0};
    float mStartGrabOffset[3] = {0, 0, 0};
    float mStartPosition[3] = {0, 0, 0};
    int32_t mDragMode = 6;
    int32_t mStartDragMode = 6;
    bool mbLimitSoundLatched = false;
    cPlacementScorer* mpScorer = nullptr; // counted
    float mSupportNormal[3] = {0, 0, 1};
    float mSupportPoint[3] = {0, 0, 0};
    float mPlanePoint[3] = {0, 0, 0};
    float mPlaneNormal[3] = {0, 0, 1};
    int32_t mBestSampleIndex = -1;
    PathSample mBestSample;
    PathSample mWorstSample;
    std::vector<PathSample> mSamples;
};
