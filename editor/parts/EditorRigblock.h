#pragma once
// cEditorRigblock: one part of a creature in the editor. Parts form a tree (a counted parent
// and counted children in insertion order), may have a symmetric twin across the plane x = 0
// (a counted link held both ways) and a paired partner that keeps the twin while the link is
// suspended, and carry a 61-bit flag set, a position with base, user and effective
// orientations (effective = user x base), a render instance in a model world, handles and
// per-region paint. While the owning model mirrors edits, every mirrored edit is repeated on
// the twin with x negated. Reference counts are plain; the last Release sets the count back
// to 1 and then deletes the part. Main thread only.

#include "editor/model/EditorAllocation.h"
#include "editor/model/handles/EditorSurfaceAttachment.h"
#include "editor/parts/ICastRefCount.h"
#include "editor/parts/PartBox.h"

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/time/Stopwatch.h"
#include "graphics/core/maths/Transform.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class cEditorModel;
class cEditorRigblock;
class cEditorModelObserver;
class cPropertyList;
class IEditorModelWorld;
class IEditorTriangleTracker;
class IRigblockHandle;
class IEffectInstance;
class IPartSkins;
struct EditorInstance;

// The paint of one region: a paint id and two colours.
struct RigblockPaint
{
    uint32_t mPaintId = 0;
    float mColor1[3] = {1, 1, 1};
    float mColor2[3] = {1, 1, 1};
};

// An attachment slot a part offers its children: the outward edge direction and the slot point
// (the part's frame), the attachment that keeps the point on the surface (owned by the part) and
// a flag byte.
struct RigblockSlot
{
    float mEdgeDirection[3] = {0, 0, 0};
    float mPoint[3] = {0, 0, 0};
    cEditorSurfaceAttachment* mpAttachment = nullptr;
    uint8_t mbFlag = 0;
};

// A block pattern (instance word, second word, group word): it matches a key with its group
// whose first two words are 0 or equal (MatchBlockId).
struct BlockPattern
{
    uint32_t mWords[3] = {0, 0, 0};
};

class cEditorDeformHandle;

// The angle in radians between two vectors (each normalised; the cosine clamped to [-1, 1]).
float AngleBetween(const float u[3], const float v[3]);

// The part's preview player (driven by the preview code); the part only tears it down.
struct cRigblockPreview
{
    uint32_t mChannel = 0;
    float mDuration = 0;
    float mTime = 0;
    float mFadeOutTime = 0.1f;
    uint8_t mbHoverShown = 0;
    uint8_t mbActive = 0;
    uint32_t mEffectId = 0;
    float mSavedHoverTint[3] = {0, 0, 0};
    uint32_t mMode = 0;
    uint8_t mbReady = 1;
    uint8_t mbStopped = 0;
    cEditorRigblock* mpOwner = nullptr;
    IEffectInstance* mpRunningEffect = nullptr;
};

class cEditorRigblock : public ICastRefCount, public cEditorAllocated
{
public:
    static constexpr uint32_t kClassId = 0xEFD66F0Bu;

    // Flag bits that the part code names.
    static constexpr int kFlagHidden = 1;
    static constexpr int kFlagBody = 7;
    static constexpr int kFlagChanged = 9;
    static constexpr int kFlagOwnSkin = 10;
    static constexpr int kFlagSegment = 11;
    static constexpr int kFlagSnapped = 12;
    static constexpr int kFlagOnPlane = 15;
    static constexpr int kFlagChainMember = 31;
    static constexpr int kFlagRoot = 35;
    static constexpr int kFlagShown = 37;
    static constexpr int kFlagAnchored = 39;
    static constexpr int kFlagCentreBone = 54;
    static constexpr int kFlagAsymmetric = 57;
    static constexpr int kFlagAsymmetricInherited = 58;
    static constexpr int kFlagCount = 61;

    cEditorRigblock();
    cEditorRigblock(const cEditorRigblock&) = delete;
    cEditorRigblock& operator=(const cEditorRigblock&) = delete;

    // Counting: the new count; Release at 1 keeps the count at 1 and deletes the part (0).
    int32_t AddRef() override;
    int32_t Release() override;
    int32_t GetRefCount() const { return mRefCount; }
    // The part for kClassId, the interface for kIRefCountCastId, else null.
    void* Cast(uint32_t classId) override;
    // A part held as an interface, or null.
    static cEditorRigblock* FromRef(ICastRefCount* ref);

    // Takes the part out of the editor before its last release: every link, instance, handle
    // and effect is let go; the part stays hidden and without a model.
    void Shutdown();

    // ---- links
    // Nothing for null, a present child, the part itself or one of its ancestors (which would
    // close a loop). A child of another parent is taken from it first.
    void AddChild(cEditorRigblock* child);
    // AddChild, then the twins are linked alike while the model mirrors edits.
    void AddChildMirrored(cEditorRigblock* child);
    void RemoveChild(cEditorRigblock* child);
    void RemoveChildMirrored(cEditorRigblock* child);
    // Moves every child of other here (from a copy of its list taken first).
    void AdoptChildren(cEditorRigblock* other, bool show);
    // Stores the parent (counted); no change to the parent's children.
    void SetParent(cEditorRigblock* parent);
    cEditorRigblock* GetParent() const { return mpParent; }
    const tEditorVector<cEditorRigblock*>& GetChildren() const { return mChildren; }
    cEditorRigblock* GetTwin() const { return mpTwin; }
    // The 64-bit id of the player's loot item the part stands for (0: an ordinary part): the
    // part's attribute id, kept in model files and handed to the price callback.
    uint64_t GetLootItemId() const { return uint64_t(mSavedIds[0]) | uint64_t(mSavedIds[1]) << 32; }
    void SetLootItemId(uint64_t id)
    {
        mSavedIds[0] = uint32_t(id);
        mSavedIds[1] = uint32_t(id >> 32);
    }
    cEditorRigblock* GetPaired() const { return mpPaired; }
    // Both links counted and held both ways; repeating the current link changes nothing.
    void SetTwin(cEditorRigblock* part);
    void SetPaired(cEditorRigblock* part);
    cEditorModel* GetModel() const { return mpModel; }
    void SetModel(cEditorModel* model) { mpModel = model; }

    // ---- paint
    // Copies the region's record: false (out untouched) when the region has none.
    bool GetPaint(RigblockPaint& out, int32_t region) const;
    // The record, or the default one (paint id 0, white colours) for a region without one.
    RigblockPaint GetPaintOrDefault(int32_t region) const;
    // Stores the record under the region (in key order, replacing an existing one) and applies
    // it; region -1 stands for every region of the part's render object (-1 itself while the
    // world lists none).
    void SetPaint(const RigblockPaint& paint, int32_t region);
    // The paint regions of the part's render object in its world, appended; none while the
    // part has no instance or no world.
    void GetRenderRegions(std::vector<int32_t>& out) const;
    void CopyPaintsFrom(const cEditorRigblock* other);
    const tEditorVector<std::pair<int32_t, RigblockPaint>>& GetPaints() const { return mPaints; }

    // ---- visibility
    static constexpr uint32_t kEffectHide = 0x406ED5D0u;
    static constexpr uint32_t kEffectShow = 0xABF6FBDDu;
    // Hides or shows the part (flag bit 1, mirrored): its own skin takes the hidden or shown
    // material, and while the part is shown the hide or show effect plays at its box, kept under
    // the part's effect key. skins may be null.
    void SetVisible(bool visible, IPartSkins* skins);
    // Applies the display mode (the part's attached parts are not reached yet).
    bool SetDisplayModeTree(uint32_t mode, bool force, bool withAttached);
    // SetSelected or SetHovered, then the display mode re-applied when it changed.
    bool SetSelectedTree(bool value);
    bool SetHoveredTree(bool value, bool hideAll);
    // The key under which the effect player keeps the part's effects (unique, never 0).
    uint32_t GetEffectKey() const { return mEffectKey; }

    // ---- display state (codes on the instances and the size handle, the hover copy, hiding
    // and showing with children and twin, handle animations, draw modes, preview stop)
    static constexpr uint8_t kCodeSelected = 5;
    static constexpr uint8_t kCodeMode1 = 6;
    static constexpr uint8_t kCodeHovered = 7;
    static constexpr uint8_t kCodeHoveredSelected = 8;
    static constexpr uint8_t kCodeMode2 = 9;
    static constexpr uint8_t kCodeNeither = 10;
    static constexpr uint8_t kCodeMode4 = 11;
    static constexpr uint8_t kCodeMode5 = 12;
    // Stores the mode; when the inputs changed (or forced) applies the display code of the
    // selected and hovered inputs in the mode and answers true.
    bool ApplyDisplayState(uint32_t mode, bool force);
    // False for a hidden part or no change; the caller re-applies the display state after.
    bool SetHovered(bool hovered, bool hideAll);
    bool SetSelected(bool selected);
    // Hides or shows the part (its children by the body rules, and the twin when asked).
    void Hide(bool withTwin, bool withChildren);
    void Show(bool withTwin, bool withChildren);
    bool IsShown() const { return mbShown != 0; }
    // The tinted copy of the part's model drawn while hovered (or selected in mode 3).
    bool MakeHoverInstance(float r, float g, float b);
    void UpdateHoverInstance();
    void RemoveHoverInstance();
    void FlashHandles();
    void RevealHandles();
    void HideOptionalHandles();
    // Hides every handle but except (the size-handle reset of a chain with hideAll is not done
    // here).
    void HideHandles(const IRigblockHandle* except, bool hideAll);
    // Handle scales from the model's build width.
    void ScaleHandles();
    void SetDrawMode(uint8_t mode);
    void SetDrawModeUnlessFlag47(uint8_t mode, bool force);
    void RestoreDrawMode();
    void SetInstanceFlag(uint32_t bit, bool on);
    void SetInstanceColour(const float colour[3]);
    void SetInstanceBrightness(float value);
    void StopPreview();
    void StopPreviewMirrored();
    bool IsPreviewPlaying(uint32_t mode) const;
    bool IsPreviewActive() const;

    // ---- set-up from the block's data (EditorRigblockSetup.cpp)
    // Turns the part into a live part of its block (instance id, group id): its world, instance,
    // property list, flags, limits, lists, capabilities, offsets, handles, bones and slots.
    // False when no property list was found (the part then keeps its key, world and instance).
    bool Setup(uint32_t blockInstanceId, uint32_t blockGroupId, IEditorModelWorld* world,
               cEditorModelObserver* observer, float modelValue, bool full, bool withInstance, bool highDetail);
    // The rule id of the validation table's entry (index below 28).
    static uint32_t GetValidationRuleId(int32_t index);
    // The axis handle of a slot (0 to 2) made from its nine property ids.
    void MakeAxisHandle(int32_t slot, const uint32_t ids[9]);
    // Fresh channel descriptions from the world for every deform handle.
    void ApplyHandleSpecs(bool keepWeight);
    // Every deform handle seated on the part's surface (true at once for a segment part).
    bool PlaceAllHandlesOnSurface();
    // The block's channel presets on the instance, second values zeroed.
    void ApplyBlockChannelPresets();

    // ---- deform weights, wobble, scale and size (EditorRigblockDeform.cpp)
    // Size and joint handles, order, names, shown flags, pairs, kinds, channel names and groups.
    void ReadHandleProperties(const cPropertyList* properties);
    // The handle's weight on it and on the instance's channel, with what depends on it; false
    // for an index that names no handle.
    bool SetDeformWeight(int32_t index, float weight, void* passthrough, bool refreshChildren, bool followPair);
    // SetDeformWeight of the handle's index here and on the twin while mirroring.
    bool SetWeightByHandle(IRigblockHandle* handle, float weight, void* passthrough, bool refreshChildren);
    // Every handle at its default weight (the first of a segment part keeps its own).
    void ApplyHandleDefaults();
    void ResetHandle(uint32_t index, bool refreshChildren);
    void CopyHandleWeights(const cEditorRigblock* other);
    // The handle's weight swinging about mWobbleBase (no swing without width or length).
    void Wobble(float elapsedSeconds, uint32_t index);
    void RefreshBoneTransforms();
    bool SyncBaseJointToMuscle();
    bool SyncEndJointToChildren();
    void SetBaseMuscleScale(float value);
    void SetRequestedScale(float value, bool alsoMuscle);
    // The scale within its limits on the instance (or its scale channel) and the handles.
    void SetScale(float value, bool alsoMuscle, bool force);
    void SetBaseMuscleScaleMirrored(float value);
    void SetRequestedScaleMirrored(float value, bool alsoMuscle);
    void SetScaleMirrored(float value, bool alsoMuscle, bool force);
    // The channel ids of the three joint handles' channels.
    static uint32_t EndJointChannelId();
    static uint32_t BaseJointChannelId();
    static uint32_t MiddleChannelId();

    // ---- preview animation and attachment slots (EditorRigblockPreview.cpp)
    // Plays the channel (mode 1 repeats); a preview already repeating is left running.
    void PlayPreview(uint32_t channel, uint32_t effectId, int32_t mode);
    // The part's own preview, and the twin's while mirroring.
    void PlayPreviewMirrored(int32_t mode);
    // The preview record's start, stop (the hover copy made again) and advance in seconds.
    void StartPreview(uint32_t channel, float fadeTime);
    void StopPreviewRecord();
    void AdvancePreview(float seconds);
    // Slots where a ring of rays around the part meets it; none when one ray misses.
    void BuildSlots();

    // ---- cloning, reloading, block replacement and side switching (EditorRigblockClone.cpp)
    // A new part (one reference for the caller): kind 0 a copy of this part, 1 its mirror image,
    // 2 a copy with its subtree added to the model, 3 a mirrored one that becomes the twin. Null
    // for a subtree kind without a model.
    cEditorRigblock* Clone(int32_t kind, IEditorModelWorld* world, cEditorModelObserver* observer);
    // Clone, remembered as its source, placed on this part's parent (or the parent's twin).
    cEditorRigblock* Duplicate(int32_t kind, IEditorModelWorld* world, cEditorModelObserver* observer);
    // Set-up again from the part's own block, the flags cleared but for bits 12 and 57.
    bool Reload(IEditorModelWorld* world, cEditorModelObserver* observer, float modelValue, bool full,
                bool withInstance);
    // Set-up from another block, keeping the handle weights by index, scale, transforms and paint.
    void ReplaceBlock(uint32_t blockInstanceId, uint32_t blockGroupId);
    // Lists the caller prepared (the recorded asymmetric children of the part and its twin).
    struct SideSwitchLists;
    // To a side of the mirror plane (its block's variant for that side when it has one), the
    // twin and, with moveAttached, the attached parts following. True for an asymmetric part,
    // which stays as it is; otherwise whether the part crossed the plane.
    bool SwitchSide(int32_t side, bool mirrorOrientation, bool moveAttached, bool skipSizeParts,
                    SideSwitchLists* lists);

    // ---- paint through the paint materials
    void ApplyPaint(int32_t region);
    void ApplyAllPaints();

    // ---- per frame
    void Update(uint32_t elapsedMs);

    // ---- flags
    bool HasFlag(int bit) const;
    // Flag n; false for every n above 60.
    bool TestFlag(uint32_t n) const;
    // Sets or clears a bit up to 60 (others change nothing), repeated on the twin while the
    // model mirrors edits.
    void SetFlag(int bit, bool on);
    bool TestFlags57Or58() const;
    // Bit 7, 8 or 35 on the part or one of the first 100 parts above it.
    bool SelfOrAncestorHasFlags() const;
    // The floating byte is set or the part is a limb part (flag 8).
    bool IsFloating() const;
    // The floating byte of the part and of its twin, whether or not the model mirrors edits.
    void SetFloating(bool value);
    bool TestFlag60NotFlag7() const;
    bool TestNotFlag7NorFlag20() const;
    bool TestFlag0ForChildren() const;
    bool HasChildWithFlag12NotFlag20() const;
    void SetFlag35IfRoot();
    void ReadFlags35And51();
    static void MakeAsymmetricTree(cEditorRigblock* part);
    static void MakeAsymmetric(cEditorRigblock* part);
    static void PropagateFlag58(cEditorRigblock* part);
    static void ConvertInheritedAsymmetry(cEditorRigblock* part);
    static void UpdateInheritedAsymmetry(cEditorRigblock* part);
    static void UpdateChildrenAsymmetry(cEditorRigblock* part);
    // Whether an edit is repeated on the twin: a model that mirrors edits and a twin.
    bool MirrorsEdits() const;

    // ---- transforms
    void ApplyPosition(float x, float y, float z, int32_t unused = 0);
    void SetPosition(const float position[3]);
    void SetTransform(const Matrix3& base);
    void SetTransformMirrored(const Matrix3& base);
    // Sets the user orientation (mirrored) without recomputing the effective one.
    void SetOrientationMirrored(const Matrix3& user);
    void SetMuscleScale(float value);
    void SetMuscleScaleMirrored(float value);
    void SetLimbType(int32_t type);
    float GetBaseMuscleScale() const { return mBaseMuscleScale; }
    float GetChildBaseMuscleScale() const;
    void SetHomePosition(float x, float y, float z);
    void ResetHomePosition();
    bool HasHomePosition() const { return mbHomePositionSet != 0; }
    const float* GetHomePosition() const { return mHomePosition; }
    const float* GetDefaultPosition() const { return mDefaultPosition; }
    const Matrix3& GetDefaultOrientation() const { return mDefaultOrientation; }
    Matrix3 GetDisplayOrientation() const;
    Transform GetInstanceTransform() const;
    Transform GetWorldTransform() const;
    Transform GetWorldBaseTransform() const;
    void GetOffsetInModel(float out[3]) const;
    float GetOffsetAtZeroLength() const;
    float GetOffsetAtOneLength() const;
    // The part's transform (position, scale, effective orientation).
    Transform GetPartTransform() const;
    // The part's scale times the length of its minimum or maximum reach vector.
    float GetMinReach() const;
    float GetMaxReach() const;

    // ---- attachment to the parent
    // The placement direction, kept in the parent's frame: given in model space unless
    // inParentFrame (or without a parent); read back in model space when inWorld.
    void SetAttachDirection(float x, float y, float z, bool inParentFrame);
    void GetAttachDirection(bool inWorld, float out[3]) const;
    // The picked point, kept relative to the position: given absolute unless relative; read back
    // absolute when absolute.
    void SetAttachPoint(float x, float y, float z, bool relative);
    void GetAttachPoint(bool absolute, float out[3]) const;
    // The unit direction towards where the part meets its parent, in the parent's frame (towards
    // the surface in model space while the part's tracked point lies on its triangle); zero for
    // a part at its parent's position, (-1, -1, -1) without a parent.
    void GetParentDirection(float out[3]) const;
    // Pins the part (position and base orientation as they are) to the parent's tracked triangle
    // at the point of the weights; only with a parent.
    void AttachToSurfacePoint(IEditorTriangleTracker* tracker, float w0, float w1, float w2);
    // Pins the part at a point of the parent's surface and keeps the point and direction; only
    // with a parent that has a model world and an instance, and a tracker.
    // mirrored: while the model mirrors edits a twin with a parent seats itself on its own
    // parent's surface at the mirrored point and direction.
    void AttachAtPoint(IEditorTriangleTracker* tracker, const float point[3], const float direction[3],
                       bool mirrored = false);
    // Casts from point - 10 direction along direction onto the parent (the part the ray meets
    // adopts it) and pins the part at the hit; false without a parent with an instance (and
    // without bit 10), on a miss or when the triangle cannot be bound.
    bool SnapToParentSurface(const float direction[3], const float point[3]);
    // Back to where the surface attachment says it sits on the parent (its slot and constraints
    // applied); with moveAttached its attached parts follow.
    void ReattachToParent(bool moveAttached);
    // Binds the attachment to a triangle of the parent and attaches there.
    void AttachToParentTriangle(int32_t triangle, const float point[3], const float direction[3], int32_t bindFlag);
    IEditorTriangleTracker* GetAttachmentTracker() const;
    void SetAttachmentTracker(IEditorTriangleTracker* tracker);
    bool BindAttachment(int32_t triangle, int32_t flag);
    // The attachment's barycentric weights ((0, 0, 0) without one).
    const float* GetAttachmentWeights() const;
    // The attachment, made on first use.
    cEditorSurfaceAttachment& Attachment();
    // The frame a part takes when placed while looking along (dx, dy).
    Matrix3 GetAttachFrame(float dx, float dy) const;
    // Slots: the record at an index, or the default record for an index out of range.
    int32_t GetSlotCount() const { return static_cast<int32_t>(mSlots.size()); }
    const RigblockSlot& GetSlot(int32_t index) const;
    // The slot whose sector about the part's centre holds the point (model space) and whose line
    // lies nearest it; -1 without slots, without a sector match, or when the nearest lies at
    // maxDistance or more (maxDistance 0 or less: no limit). FindSlot gives its record (the
    // default record for -1).
    int32_t FindSlotIndex(float x, float y, float z, float maxDistance) const;
    const RigblockSlot& FindSlot(float x, float y, float z, float maxDistance) const;
    // Moves each slot whose attachment is pinned to where it lies now (the instance's frame).
    void UpdateSlots();
    // Whether the orientation is within the tolerance (times mEdgeFactor2) of its symmetric form.
    bool IsOrientationWithinSymmetricTolerance(const Matrix3& m, float tolerance) const;

    // ---- block data queries
    // Related by a pattern of the kind's list matching other's key; otherwise the editor's
    // relation callback decides (false while it is not set).
    bool RelatesTo(const cEditorRigblock* other, uint32_t kind) const;
    // other matches the tag list (an empty one allows all) and not the deny list, and the two are
    // not both priced parts.
    bool CanRestOn(const cEditorRigblock* other) const;
    // 1 for skin tags, 0 for the other surface tags (the last wins), 3 for neither; without
    // tags 1, or 0 for a segment part.
    int32_t GetSurfaceKind() const;
    // The value of the first capability with the id and its index (index past the end, value
    // 0, when none).
    int32_t GetCapability(uint32_t id, int32_t* index = nullptr) const;
    uint32_t GetKeyParam(uint32_t propertyId) const;
    // The editor's price callback for the part's price ids, else the stored price.
    int32_t GetPrice() const;
    bool HasBlockValue() const { return mPreviewAnimId != 0 || mFreeChannelId != 0; }
    bool GetKeyProperty00F9EFBB(Zo::ResourceKey& out) const;
    float GetFloatProperty0536() const;
    float GetModelValue() const { return mModelValue; }
    void SetInitialUp(float x, float y, float z);
    Transform* GetBoneTransformA() { return &mBoneTransformA; }
    const uint32_t* GetMatchKey() const { return mMatchKey; }
    void SetParentSurfaceIndex(int32_t index) { mParentSurfaceIndex = index; }
    int32_t GetParentSurfaceIndex() const { return mParentSurfaceIndex; }
    void SetPairedPrimary(bool primary) { mbPairedPrimary = primary ? 1 : 0; }
    bool IsPairedPrimary() const { return mbPairedPrimary != 0; }
    // Entries 0 to 2 of the handles, else null.
    IRigblockHandle* GetHandle(int32_t i) const;
    void SetStyle(cEditorModelObserver* record);
    void ClearStyle();

    // ---- deform handle access (with a display instance the handles', else the saved values)
    int32_t GetDeformHandleCount() const;
    float GetDeformWeight(int32_t i) const;
    uint32_t GetDeformChannel(int32_t i) const;
    cEditorDeformHandle* GetDeformHandle(int32_t i) const;
    int32_t FindDeformHandle(uint32_t channel) const;
    // The first handle of the primary channel, 0 when none.
    int32_t FindPrimaryHandle() const;
    int32_t IndexOfDeformHandle(const IRigblockHandle* handle) const;
    // The handle at mSizeHandleIndex; the first for -1.
    cEditorDeformHandle* GetSizeHandle() const;
    cEditorDeformHandle* GetBaseJointHandle() const;
    cEditorDeformHandle* GetMiddleHandle() const;
    // The index of the first channel of the instance that no handle carries; false when the
    // instance reports no channels.
    bool FindUnhandledChannel(int32_t& index) const;
    void StartWobble(int32_t i);
    // FollowSurface on every handle (not for a segment part), or on all but one (and its
    // partner).
    void FollowSurfaceAll();
    void FollowSurfaceExcept(int32_t i, bool withPartner);

    // Whether the part may stay at the point (its position for null): body parts always may;
    // others not when set aside (42), under a hidden parent, or outside the build volume (unless
    // exempt by 51) without flag 20; a free part outside the body counts as outside.
    bool IsPlacementValid(const float* point) const;
    // The part's local box to its axis handles; their targets, placement and channels brought up
    // to date (live instances only); both after the world's box of the instance is refreshed.
    void SetHandleBoxes();
    void UpdateHandles();
    void RefreshHandleBounds();
    void RefreshHandleBoundsMirrored();

    // ---- moves (every placement ends in MoveTo; editor/model/placement)
    // The part to the position and the matrix (its user orientation when user, else its base
    // one), mirrored on the twin; its children carried rigidly, and on the twin's side the
    // asymmetric parts that mirroring does not reach.
    void MoveTo(const float position[3], const Matrix3& m, bool user);
    // Moves the listed parts rigidly with the part from the old frame to its current one; an
    // end-docked child (bit 12) goes to the end point with its subtree translated only.
    void CarryParts(const float oldPosition[3], const float newPosition[3], Matrix3 oldOrientation,
                    Matrix3 newOrientation, const tEditorVector<cEditorRigblock*>& parts);
    // The orientation for a surface of the normal, passed through the part's move constraints.
    Matrix3& AlignToSurfaceNormal(Matrix3& out, const float normal[3]);
    // Along the ray onto the plane (or to the height of the part's own lowest point when asked and
    // higher); a parallel ray or a plane behind keeps the position, the carry still runs.
    void DropOntoPlane(const float origin[3], const float direction[3], const float planePoint[3],
                       const float planeNormal[3], bool useOwnHeight);
    // A part and its offset and base orientation in its parent's frame.
    struct ChildOffset
    {
        cEditorRigblock* mpPart = nullptr;
        Transform mOffset;
    };
    // Records the asymmetric children without size handles (and deeper ones when recurse).
    void RecordAsymmetricChildOffsets(tEditorVector<ChildOffset>& list, bool recurse) const;
    static void ReapplyRecordedOffsets(const tEditorVector<ChildOffset>& list);
    static void ReattachRecordedToTwinParent(const tEditorVector<ChildOffset>& list);
    struct SideSwitchLists
    {
        tEditorVector<ChildOffset> mOwn;
        tEditorVector<ChildOffset> mTwin;
    };

    // ---- group moves and mirroring
    void SetSurfaceNormal(float x, float y, float z);
    void GetSurfaceNormal(float out[3]) const;
    // The set-aside offset, and its mirror on the twin (whether or not the model mirrors edits).
    void SetSetAsideOffsetMirrored(const float offset[3]);
    // The part to the position and base orientation, the list turned and moved with it.
    void RotateWithParts(const tEditorVector<cEditorRigblock*>& parts, const float position[3], const Matrix3& base);
    // The subtree (less asymmetric parts and their subtrees) reflected across x = c.
    void ReflectSubtreeAcrossPlane(float c, bool skipFlag31Parts, bool swapSides);
    // The offset from origin in frame m, mirrored in its first axis, placed in the transform.
    void PlaceMirroredOffset(const float origin[3], const Matrix3& m, const Transform& t);
    // Both orientations mirrored from frame m into the transform's rotation.
    void MirrorOrientationsBetweenFrames(const Matrix3& m, const Transform& t);
    // On a part on the mirror plane: the parentless twins of its children attached to it.
    void ReattachOrphanTwins();
    // Whether the user orientation (the part's own for null) may stay when the part is centred.
    bool IsOrientationNearSymmetric(const Matrix3* user, float tolerance, bool force) const;

    // ---- move constraints and centre snap
    bool ConstrainMove(float position[3], Matrix3& m, const float reference[3], bool centred, bool socketMode);
    bool TestCentreSnap(const float position[3], float out[3], uint8_t& orientationAllowed, float tolerance,
                        bool force);
    void ApplyCentreSnap(float position[3], Matrix3& base, Matrix3& user, bool apply);
    bool SnapToCentrePlane(float position[3], Matrix3& base, Matrix3& user, bool apply, float tolerance, bool force,
                           bool notify);
    bool SnapToCentrePlaneAndMove(bool apply, float tolerance, bool force);
    bool HasToolFlagOrFlag8() const { return mToolFlag != 0 || HasFlag(8); }

    // ---- editor events
    static constexpr uint32_t kEffectCentreSnap = 0x03F1BF55u;
    static constexpr uint32_t kEffectCentreUnsnap = 0x03F1BF56u;
    // The snap effect when the part became centred, the unsnap one when it stopped being so.
    void PlayCentreSnapEffect(bool wasCentred);

    // ---- bounds and sides
    // space 0: model space; 1: part space scaled by mScale about the box centre; else part
    // space unscaled.
    PartBox GetBoundingBox(int32_t space, bool useFixedBoxes, bool includeChildren) const;
    PartBox GetComputedBox(int32_t space) const;
    // The world's box of the instance (empty for a part with bit 10 and without bit 7, or
    // without an instance).
    PartBox GetModelBox() const;
    PartBox GetExtents() const;
    float GetHalfSize() const;
    float GetChildHalfSize() const;
    void ClampOffsetToSide(float& x, float y, float z, int32_t side) const;
    void GetCentre(bool inModel, float out[3]) const;
    float GetSizeHandleRadius() const;
    // -1 below -0.001, +1 above 0.001, else 0.
    static int32_t SideOf(float value);
    int32_t SideOfX() const { return SideOf(mPosition[0]); }
    int32_t SideFromOrientation(const Matrix3& m) const;
    int32_t ComputeSide() const;
    void SetSide(int32_t side);
    int32_t GetSide() const { return mSide; }
    void SetSideSign(int32_t value);
    bool HasSideVariant(int32_t side) const;
    bool HasCentreOrSideVariant(int32_t side) const;
    int32_t GetVariantSide(uint32_t blockId) const;
    bool IsNearCentre(float x, float factor) const;
    bool IsNearCentreOf(const float point[3], float factor) const;
    bool IsPositionNearCentre(float factor) const;
    bool IsNearCentre2(float x, float factor) const;

    // ---- tree queries (null parts answer false or null)
    static cEditorRigblock* FindFlaggedChild(const cEditorRigblock* part);
    static cEditorRigblock* GetTopAncestor(cEditorRigblock* part);
    static cEditorRigblock* GetFlag8Or11ChainTop(cEditorRigblock* part);
    static bool InFlag8Or11Chain(const cEditorRigblock* part);
    static bool SelfOrAncestorHasFlag11(const cEditorRigblock* part);
    static bool SelfOrAncestorHasFlag8(const cEditorRigblock* part);
    static cEditorRigblock* GetOneSidedChainTop(cEditorRigblock* part);
    static bool HasMirroredFlag15Root(const cEditorRigblock* part);
    static bool IsInBody(const cEditorRigblock* part);
    static bool HasFlag7Or8Or35(const cEditorRigblock* part);
    static bool LacksFlags1And7And20(const cEditorRigblock* part);
    static bool IsFlag11ChainEnd(const cEditorRigblock* part);
    static cEditorRigblock* FindFlag45InSubtree(cEditorRigblock* part);
    static cEditorRigblock* FindFlag44InSubtree(cEditorRigblock* part);
    static cEditorRigblock* FindFlag11ChainEndInSubtree(cEditorRigblock* part);
    static bool IsRelationTarget(const cEditorRigblock* part, const cEditorRigblock* other, int32_t kind);
    static bool SitsOnParentTop(const cEditorRigblock* part);
    // The part's model key for a side (ReadSideModelKey), else its own block key.
    Zo::ResourceKey GetSideModelKey(int32_t side, int32_t fallbackSide) const;

    // ---- members (see the class comment); set by set-up, placement and the tools
    cPropertyList* mpPropList = nullptr;        // counted
    EditorInstance* mpModelInstance = nullptr;  // one use held
    EditorInstance* mpHoverInstance = nullptr;  // one use held
    IEditorModelWorld* mpModelWorld = nullptr;  // counted
    uint32_t mBlockInstanceId = 0;
    uint32_t mBlockGroupId = 0;
    int32_t mBlockClass = 0;
    uint32_t mSavedIds[2] = {0, 0};
    uint8_t mbLiveInstance = 0;
    float mModelValue = 0;
    uint8_t mbShown = 1;
    uint8_t mbSelected = 0;
    uint8_t mbHovered = 0;
    uint32_t mDisplayMode = 0;
    uint8_t mAppliedSelected = 0;
    uint8_t mAppliedHovered = 0;
    uint32_t mAppliedDisplayMode = 0;
    float mPosition[3] = {0, 0, 0};
    float mSavedPosition[3] = {0, 0, 0};
    Matrix3 mOrientation;
    Matrix3 mSavedOrientation;
    Matrix3 mBaseOrientation;
    Matrix3 mSavedBaseOrientation;
    Matrix3 mUserOrientation;
    Matrix3 mSavedUserOrientation;
    float mStoredPoint[3] = {0, 0, 0};
    float mAsideOffset[3] = {0, 0, 0};
    int32_t mParentSurfaceIndex = -2;
    IRigblockHandle* mHandles[4] = {nullptr, nullptr, nullptr, nullptr}; // counted
    uint32_t mAuxWord = 0;
    uint32_t mScaleChannel = 0;
    float mAuxFloat = 0;
    Zo::StdC::Stopwatch mLifeTimer;
    cEditorModelObserver* mpObserver = nullptr; // not counted
    uint32_t mObserverWord = 0;
    cEditorRigblock* mpCloneSource = nullptr; // not counted
    float mHomePosition[3] = {0, 0, 0};
    uint8_t mbHomePositionSet = 0;
    uint32_t mWorldRegistration = 0;
    uint8_t mbRefreshPending = 0;
    uint8_t mbSettling = 0;
    int32_t mSettleFrames = 0;
    int32_t mSizeHandleIndex = 0;
    int32_t mEndJointHandle = -1;
    int32_t mBaseJointHandle = -1;
    int32_t mMiddleHandle = -1;
    int32_t mSide = -2;
    int32_t mSideSign = 1;
    int32_t mSideSign2 = 1;
    int32_t mLimbType = 3;
    float mMuscleScale = 0.5f;
    float mBaseMuscleScale = 1.0f;
    float mScale = 1.0f;
    float mRequestedScale = 1.0f;
    float mMinScale = 0.2f;
    float mMaxScale = 3.0f;
    float mDefaultPosition[3] = {0, 0, 0};
    Matrix3 mDefaultOrientation;
    float mMinSize = 0.5f;
    float mMaxSize = 2.0f;
    float mPickRadius = 0;
    float mEdgeSize = 0;
    float mEdgeFactor = 0.4f;
    float mEdgeFactor2 = 0.5f;
    uint8_t mbNeedsUpdate = 1;
    Transform mBoneOffsetA;
    Transform mBoneTransformA;
    int32_t mBoneIndexA = -1;
    Transform mBoneOffsetB;
    Transform mBoneTransformB;
    int32_t mBoneIndexB = -1;
    float mTriangleDirection[3] = {0, 0, 0};
    float mTrianglePickOrigin[3] = {0, 0, 0};
    int32_t mInstanceMode = 4;
    int32_t mShadowMode = 4;
    uint8_t mbFloating = 0; // held away from the surface it would rest on
    uint8_t mbPairedPrimary = 0;
    uint8_t mToolFlag = 0;  // set while a drop keeps the part at its own height
    float mFloatParam = 0; // the standoff a part pressed against its parent keeps
    IRigblockHandle* mpSizeHandle = nullptr;      // counted
    IRigblockHandle* mpDirectionHandle = nullptr; // counted
    EditorInstance* mpOffsetInstance = nullptr;   // one use held
    float mOffsetAtZero[3] = {0, 0, 0};
    float mOffsetAtOne[3] = {0, 0, 0};
    float mOffset[3] = {0, 0, 0};
    float mOffsetScale = 1.0f;
    tEditorVector<IRigblockHandle*> mDeformHandles; // counted
    tEditorVector<float> mSavedHandleWeights;
    tEditorVector<uint32_t> mSavedHandleChannels;
    int32_t mBlockInts[4] = {0, 0, 0, 0};
    float mBlockWeight = 0;
    uint32_t mMatchKey[3] = {0, 0, 0};
    uint32_t mFlags[2] = {0, 0};
    // From the part's data: how near and how far a limb part reaches, and where its end lies
    // (part space, unscaled).
    float mMinReachVector[3] = {0, 0, 0};
    float mMaxReachVector[3] = {0, 0, 0};
    float mEndVector[3] = {0, 0, 0};
    uint32_t mLinkedBlockKey[3] = {0, 0, 0};
    cRigblockPreview mPreviewAnim;
    int32_t mModelIndex = 0;
    cEditorSurfaceAttachment* mpAttachment = nullptr; // owned, made on first use
    // Block data: relation patterns by list (6 is the tag list), the deny list, capabilities
    // (id, value) and the instance ids of three key properties.
    tEditorVector<BlockPattern> mRelationLists[8];
    tEditorVector<BlockPattern> mDenyList;
    tEditorVector<std::pair<uint32_t, int32_t>> mCapabilities;
    uint32_t mKeyIds[3] = {0, 0, 0};
    uint32_t mPreviewAnimId = 0;
    uint32_t mFreeChannelId = 0;
    float mInitialUp[3] = {0, 0, 1};
    float mWobbleTime = 0;
    float mWobbleBase = 0;
    uint8_t mbNoHoverInstance = 0;
    tEditorVector<RigblockSlot> mSlots;               // their attachments owned
    int32_t mSlotCount = -1;                          // from the block; -1 until set-up
    // Where the part sits on the spine's outline: the parameter from head (0) to tail (1), and
    // the ratio from the top outline (0) to the bottom one (1).
    float mHandleOffset[3] = {0, 0, 0};
    float mVectorParam[3] = {0, 0, 0};
    int32_t mFreeChannelIndex = -1;
    uint32_t mHandleMask = 0;
    float mHandleParamA = 0;
    float mHandleParamB = 0;
    uint32_t mKeyParamA = 0;
    uint32_t mKeyParamB = 0;
    std::string mSizeAnimName;
    std::string mRotateAnimName;
    uint32_t mPreviewEffectId = 0;
    uint32_t mSurfaceGroup = 0;
    uint8_t mbSpecialSurface = 0;
    // Channel names by key (sorted) and channel groups: (first word, handle or null) by key.
    tEditorVector<std::pair<uint32_t, uint32_t>> mChannelNames;
    std::map<uint32_t, tEditorVector<std::pair<uint32_t, cEditorDeformHandle*>>> mChannelGroups;
    float mSpineParameter = 0;
    float mCrossRatio = 0;

protected:
    ~cEditorRigblock() override;

private:
    // Drops the instance's use through its world (after taking it out of the drawing when
    // remove is set); clears the pointer.
    void FreeInstance(EditorInstance*& instance, bool remove);
    bool IsSelfOrAncestor(const cEditorRigblock* part) const;
    // The twin or paired link: the old partner's own link cleared, the new one linked both ways.
    void LinkBothWays(cEditorRigblock* cEditorRigblock::*link, cEditorRigblock* part);
    // Drops the part's twin link and the former twin's own link.
    static void UnlinkTwinBothWays(cEditorRigblock* part);
    // The handle objects' update after a move: size handle, handles, deform handles (only those
    // with a handle model when modelsOnly).
    void RefreshSizeHandle();
    void RefreshHandles(bool deformModelsOnly);
    void PlaceOffsetInstance();
    // Detaches every handle object (their models go back to the world).
    void DetachHandles();

    int32_t mRefCount = 0;
    uint32_t mEffectKey;
    cEditorModel* mpModel = nullptr;      // owner, not counted
    cEditorRigblock* mpParent = nullptr;  // counted
    tEditorVector<cEditorRigblock*> mChildren; // each counted
    cEditorRigblock* mpTwin = nullptr;    // counted
    cEditorRigblock* mpPaired = nullptr;  // counted
    tEditorVector<std::pair<int32_t, RigblockPaint>> mPaints; // sorted by region, unique
};

// Sets (a value whose low byte is not 0) or clears flag n of a two-word flag set: bits 0 to 31
// in the first word, 32 to 60 in the second; n above 60 changes nothing. Returns flags.
uint32_t* SetFlagSetBit(uint32_t flags[2], uint32_t n, uint32_t value);

// Walk helpers of the part tree (null parts answer false).
bool AnyChildHasFlag11(const cEditorRigblock* part);
bool SameFlag8Or11Chain(cEditorRigblock* a, cEditorRigblock* b);
// strict: a differs from b; otherwise only -1 to 1, 0 to 1, 1 to 0 and 1 to -1.
bool IsSideTransition(int32_t a, int32_t b, bool strict);
// Equal third words, and each of the pattern's first two words 0 or equal.
bool MatchBlockId(const uint32_t blockId[3], const uint32_t pattern[3]);
// Reads the model key of a side from a part's property list (the caller zeroes out first).
bool ReadSideModelKey(Zo::ResourceKey& out, const cPropertyList* properties, int32_t side, int32_t fallbackSide);
bool SameNegativeSideModelKey(const cEditorRigblock* a, const cEditorRigblock* b);
