#pragma once
// cSpinePhysics: the creature's spine as a chain of vertebra parts (flag bit 7) from a head to a
// tail, each the first flagged child of the one before. It builds the chain from a model, keeps
// one body record per vertebra, adds and removes vertebrae at either end, carries the parts that
// hang off the vertebrae along when the bodies move, keeps the two end handles at the chain's
// ends and holds the chain's tuning. The physics (bodies, hinges, walls, dragging, stepping) is
// the implementation's (cSpinePhysicsWorld). Counted plainly; the last Release deletes.
// Main thread only.

#include "editor/model/EditorAllocation.h"
#include "editor/tools/spine/ISpineLimbChain.h"

#include "graphics/core/maths/Matrix.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class cEditorModel;
class cEditorRigblock;
class cSpineEndHandle;
class cOutlinePath;
class ISpineSkinSet;
struct SpineBodyRecord;

// Where a new vertebra would go: its centre in the side plane (y, z) and its radius.
struct SpineCircle
{
    float mY = 0;
    float mZ = 0;
    float mRadius = 0;
};

class cSpinePhysics : public cEditorAllocated
{
public:
    static constexpr uint32_t kCastId = 0x4FE78408u;
    static constexpr uint32_t kObjectCastId = 0xEE3F516Eu;

    // The spine tuning list and its properties.
    static constexpr uint32_t kTuningInstance = 0xBEF6F201u;
    static constexpr uint32_t kTuningGroup = 0x40600100u;
    static constexpr uint32_t kPropInsertedSizeRatio = 0x01CBB8A7u;
    static constexpr uint32_t kPropWidthFactor = 0x8A450C3Au;
    static constexpr uint32_t kPropSkipCount = 0x0615C643u;
    static constexpr uint32_t kPropLowerBend = 0x8D4D3FCFu;
    static constexpr uint32_t kPropUpperBend = 0x1631804Du;
    static constexpr uint32_t kPropBendScaleLarge = 0xB05CA6B1u;
    static constexpr uint32_t kPropBendScaleSmall = 0xB5046F83u;
    static constexpr uint32_t kPropBendSize = 0x5382E2D7u;
    static constexpr uint32_t kPropDampingRamp = 0x5446AC96u;
    static constexpr uint32_t kPropNearLinear = 0xBCBD7E27u;
    static constexpr uint32_t kPropNearAngular = 0x7CB94BF4u;
    static constexpr uint32_t kPropFarLinear = 0x98CEF991u;
    static constexpr uint32_t kPropFarAngular = 0x874A0E6Eu;

    static constexpr float kDefaultLinkHalfWidth = 0.0372222f;
    static constexpr float kCentreOffsetFactor = -0.15993178f;
    static constexpr int32_t kMaxVertebrae = 20;

    // Makes an unattached vertebra for the model (flag bit 7 set, size limits from the vertebra
    // resource), set up with the value given, as a part's set-up takes its model's width; the
    // vertebra keeps its own size (the chain applies a size where it wants another). The
    // built-in one makes a plain part.
    using VertebraLoader = std::function<cEditorRigblock*(cEditorModel* model, float value)>;

    cSpinePhysics();
    cSpinePhysics(const cSpinePhysics&) = delete;
    cSpinePhysics& operator=(const cSpinePhysics&) = delete;

    virtual int32_t AddRef();
    virtual int32_t Release();
    virtual int32_t GetRefCount() const { return mRefCount; }
    void* Cast(uint32_t typeId);

    // Builds a fresh chain of count vertebrae in the model (the walls made the first time).
    virtual void InitFromModel(cEditorModel* model, uint32_t resourceWord, int32_t count);
    // Takes the model's flag-7 parts as the chain (head: the one without parent).
    virtual void InitFromParts(cEditorModel* model, uint32_t resourceWord);
    virtual void Clear();
    virtual void Update(uint32_t elapsedMs, cEditorModel* model) = 0;
    // Joints destroyed, every record recreated (head to tail), joints built.
    virtual void Rebuild();
    // On: the limb chains are made; off: they are cleared and freed.
    virtual void SetActive(bool on);
    virtual bool BeginDrag(cEditorRigblock* part, const float origin[3], const float direction[3]) = 0;
    virtual bool Drag(cEditorRigblock* part, const float origin[3], const float direction[3]) = 0;
    virtual bool EndDrag(cEditorRigblock* part, const float origin[3], const float direction[3]) = 0;
    // A vertebra beyond the head or the tail (others: null), or null when refused.
    virtual cEditorRigblock* InsertVertebra(cEditorRigblock* end, const float direction[3], const Matrix3& rotation);
    // Links a vertebra off the chain in before the head or after the tail, where it already
    // stands: it gets a body record, becomes that end (the end handle goes to it) and joins the
    // model, and the chain is rebuilt. Nothing without a chain.
    void AttachVertebra(cEditorRigblock* part, bool atHead);
    // Removes the head or the tail; its non-vertebra children go to the neighbour.
    virtual void RemoveVertebra(cEditorRigblock* part);
    virtual void AddVertebrae(cEditorModel* model, int32_t count);
    // left, top, right, bottom.
    virtual void CreateBoundary(const float rectangle[4]) = 0;
    // The walls round the rectangle (left, top, right, bottom), made the first time only; the
    // rectangle is kept in mBoundary.
    void CreateBoundaryOnce(const float rectangle[4]);
    virtual bool AllowInsert(float size, const SpineCircle& circle, int32_t index) = 0;
    virtual SpineBodyRecord* CreateBodyRecord(cEditorRigblock* part) = 0;
    virtual void DestroyBodyRecord(SpineBodyRecord*& slot) = 0;
    virtual void RecreateBodyRecord(cEditorRigblock* part);
    virtual void GetBodyTransform(const SpineBodyRecord* record, float position[3], Matrix3& rotation) = 0;
    virtual void DestroyJoints() = 0;
    virtual void BuildJoints() = 0;
    // Resets the chain tuning, reads the tuning list, then ReadPhysicsTuning (virtual).
    virtual void ReadChainTuning();
    virtual void ReadPhysicsTuning();

    // A width that is not positive and finite is ignored.
    void SetLinkHalfWidth(float w);
    float GetLinkHalfWidth() const { return mLinkHalfWidth; }
    float GetLinkHalfLength() const { return mLinkHalfWidth * 1.5f; }
    void GetBodyRadius(float size, float out[3]) const;
    void GetCentreOffset(float size, float out[3]) const;
    // Half-size GetBodyRadius around the body centre of a vertebra at the transform.
    void GetVertebraBounds(float size, const float position[3], const Matrix3& rotation, float scale, float min[3],
                           float max[3]) const;
    // (lower, upper), lower never above upper.
    void GetBendLimits(float sizeA, float sizeB, float& lower, float& upper) const;
    void SetVertebraResource(const uint32_t key[3]);
    // The block new vertebrae are made of: instance, type, group.
    const uint32_t* GetVertebraResource() const { return mVertebraKey; }
    void SetVertebraLoader(VertebraLoader loader) { mLoader = std::move(loader); }
    void SetLimbChainFactory(SpineLimbChainFactory factory) { mLimbFactory = std::move(factory); }
    // One limb chain per limb part of the spine, appended for the caller to own (none without a
    // factory).
    void MakeLimbChains(std::vector<ISpineLimbChain*>& out) const
    {
        if (mLimbFactory && mpHead)
            mLimbFactory(mpHead, out);
    }
    cSpineEndHandle* GetEndHandle(const cEditorRigblock* part) const;
    void ShowEndHandles(bool shown);
    // With both end handles: each stands again at its end vertebra, turned with it.
    void PlaceEndHandles();
    SpineBodyRecord* FindBodyRecord(const cEditorRigblock* part) const;
    // Moves every vertebra to its body's pose and carries its non-vertebra children along.
    void SyncPartsFromBodies();
    // Places a child tree after its reference moved (modes 0, 1 and 2).
    static void MovePartTree(cEditorRigblock* part, const float reference[3], const float oldReference[3],
                             const Matrix3& r, float storedOffset[3], int32_t mode, bool first);
    // ---- the outline in the side plane (nothing, false or the input while either is missing)
    // Builds the top and bottom outlines and gives every vertebra its parameter.
    bool BuildOutline();
    void ComputeLimbParameters();
    void ParameterOfPart(const cEditorRigblock* part, float& t, float& ratio) const;
    void PlaceLimbAtParameter(cEditorRigblock* part, float t, float ratio, ISpineSkinSet* skins);
    cEditorRigblock* FirstLimbPart() const;
    cEditorRigblock* LastLimbPart() const;
    // Both sorted ascending, of the same length.
    void RemapLimbParameters(const std::vector<float>& oldBreaks, const std::vector<float>& newBreaks);
    void PlaceLimbs(float low, float high, ISpineSkinSet* skins);
    const cOutlinePath* GetTopOutline() const { return mpTopOutline.get(); }
    const cOutlinePath* GetBottomOutline() const { return mpBottomOutline.get(); }
    // A vertebra's body centre (its position plus the turned centre offset).
    void GetVertebraCentre(const cEditorRigblock* part, float out[3]) const;
    // The limb parts: children without flag bit 7 of the vertebrae, head first.
    std::vector<cEditorRigblock*> GetLimbParts() const;

    // The number of vertebrae from the head to the tail.
    int32_t GetVertebraCount() const;

    uint32_t GetResourceWord() const { return mResourceWord; }
    cEditorRigblock* GetHead() const { return mpHead; }
    cEditorRigblock* GetTail() const { return mpTail; }
    cEditorModel* GetModel() const { return mpModel; }
    bool IsActive() const { return mbActive != 0; }
    const std::map<cEditorRigblock*, SpineBodyRecord*>& GetBodyRecords() const { return mRecords; }
    const std::vector<ISpineLimbChain*>& GetLimbChains() const { return mLimbChains; }

    // Tuning (radians for the bend angles).
    float mLinkHalfWidth = kDefaultLinkHalfWidth;
    float mBoundary[4] = {0, 0, 0, 0}; // left, top, right, bottom
    float mInsertedSizeRatio = 0.9f;
    float mVertebraMinSize = 1.0f;
    float mVertebraMaxSize = 1.0f;
    float mWidthFactor = 3.0f;
    int32_t mSkipCount = 3;
    float mLowerBend = -0.9599311f;
    float mUpperBend = 0.7853982f;
    float mBendScaleLarge = 0.3f;
    float mBendScaleSmall = 1.0f;
    float mBendSize = 1.1f;
    float mAnchorOffset = 0.025f;
    int32_t mDampingRamp = 3;
    float mNearLinear = 1.0f;
    float mNearAngular = 1.0f;
    float mFarLinear = 30.0f;
    float mFarAngular = 10.0f;
    uint8_t mbBoundaryCreated = 0;
    uint8_t mbActive = 0;
    float mTimeAccumulator = 0;

protected:
    virtual ~cSpinePhysics();
    // Makes a vertebra through the loader.
    cEditorRigblock* LoadVertebra(cEditorModel* model, float value);
    // Sets a part counted pointer.
    static void Hold(cEditorRigblock*& slot, cEditorRigblock* part);
    void DestroyLimbChains();
    void CreateEndHandles();
    void DropEndHandles();

    cEditorModel* mpModel = nullptr; // not counted: the mode owns both
    cEditorRigblock* mpHead = nullptr; // counted
    cEditorRigblock* mpTail = nullptr; // counted
    uint32_t mResourceWord = 0;
    uint32_t mVertebraKey[3] = {0xD05C53A3u, 0, 0x40626000u};
    cSpineEndHandle* mpHeadHandle = nullptr; // counted
    cSpineEndHandle* mpTailHandle = nullptr; // counted
    std::vector<ISpineLimbChain*> mLimbChains; // owned
    std::map<cEditorRigblock*, SpineBodyRecord*> mRecords;
    std::unique_ptr<cOutlinePath> mpTopOutline;
    std::unique_ptr<cOutlinePath> mpBottomOutline;
    VertebraLoader mLoader;
    SpineLimbChainFactory mLimbFactory;

private:
    int32_t mRefCount = 0;
};
