#pragma once
// cEditorPartHandle: the base of a part's handle objects (axis, direction, size and deform
// handles). A handle shows one or two handle models (instances made by the part's model world in
// the handle group) on or beside its part, keeps them placed as the part moves and animates
// their colour and brightness between four display states (1 is hidden). Each kind is tuned by
// a property list named by its key in the editor tuning record. Counted plainly; the last
// Release deletes. Main thread only.

#include "editor/model/EditorAllocation.h"
#include "editor/parts/IRigblockHandle.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

class cEditorRigblock;
class cPropertyList;
struct EditorInstance;

class cEditorPartHandle : public IRigblockHandle, public cEditorAllocated
{
public:
    static constexpr uint32_t kTypeId = 0x050A1FE5u;
    static constexpr uint32_t kDeformHandleTypeId = 0x050A993Cu;
    static constexpr uint32_t kAxisHandleTypeId = 0x050A2ED2u;
    static constexpr uint32_t kDirectionHandleTypeId = 0x050A510Eu;
    static constexpr uint32_t kSizeHandleTypeId = 0x050E8E23u;
    // The group the handle models are made in.
    static constexpr uint32_t kHandleModelGroup = 0x40606000u;

    // Display states.
    static constexpr int32_t kStateHidden = 1;
    static constexpr int32_t kStateFlashed = 3;

    // Tuning property ids.
    static constexpr uint32_t kPropChangeTime = 0x050FC37Cu;
    static constexpr uint32_t kPropHideTime = 0x050FC37Du;
    static constexpr uint32_t kPropFlashTime = 0x050FC37Au;
    static constexpr uint32_t kPropExtraTime = 0x050FC37Bu;
    static constexpr uint32_t kPropModelKeyA = 0x050FC326u;
    static constexpr uint32_t kPropModelKeyB = 0x050FC327u;
    static constexpr uint32_t kPropShowModelB = 0x050FC33Eu;
    static constexpr uint32_t kPropScaleFactor = 0x050FC24Du;

    cEditorPartHandle() = default;
    cEditorPartHandle(const cEditorPartHandle&) = delete;
    cEditorPartHandle& operator=(const cEditorPartHandle&) = delete;

    int32_t AddRef() override;
    int32_t Release() override;
    // This for the counting interface id, the base id and the kind's own id; else null.
    void* Cast(uint32_t classId) override;
    virtual uint32_t GetTypeId() const { return kTypeId; }
    // Places the models; the base does nothing.
    void Update() override {}
    // Takes the part (state hidden), lets the old models go and, with makeModels, loads the
    // tuning and makes model A (the override id, else the tuned key's) and model B (when the
    // tuning asks for it). Returns 0.
    virtual int32_t Attach(cEditorRigblock* part, bool makeModels, uint32_t modelOverrideA, uint32_t modelOverrideB);
    // Lets both models and the tuning go and forgets the part.
    virtual void Detach();
    // Each model's scale: the tuned factor times x.
    virtual void SetScale(float x);
    // The part's position, or the origin without a part.
    virtual void GetAnchorPoint(float out[3]) const;
    // Sets or clears each model's highlight bit and stores the display code.
    virtual void SetHighlight(bool on, uint8_t code);
    // Hidden at once, then shown in state 3 with animation.
    virtual void Flash();
    // Moves to the state: brightness and colour of each model set at once or animated (over
    // the hide time into state 1, else the change time); leaving state 1 shows both models.
    virtual void SetState(int32_t state, bool animate);
    // The key of the kind's tuning list; the base has none.
    virtual Zo::ResourceKey GetTuningKey() const { return {}; }
    virtual float GetStateBrightnessA(int32_t state) const;
    virtual float GetStateBrightnessB(int32_t state) const;
    virtual void GetStateColourA(int32_t state, float out[3]) const;
    virtual void GetStateColourB(int32_t state, float out[3]) const;
    virtual float GetScaleFactor() const { return mScaleFactor; }

    // Fetches the tuning list named by GetTuningKey and reads the members it holds.
    void LoadProperties();
    // Either model visible (with both), model A's visibility (with A only); false without A.
    bool IsShown() const;

    EditorInstance* GetModelA() const { return mpModelA; }
    EditorInstance* GetModelB() const { return mpModelB; }
    cEditorRigblock* GetPart() const { return mpPart; }
    int32_t GetState() const { return mState; }

    cPropertyList* mpPropList = nullptr; // counted
    cEditorRigblock* mpPart = nullptr;   // not counted
    EditorInstance* mpModelA = nullptr;  // one use held
    EditorInstance* mpModelB = nullptr;  // one use held
    int32_t mState = 0;
    float mChangeTime = 0;
    float mHideTime = 0;
    float mFlashTime = 0;
    float mExtraTime = 0;
    Zo::ResourceKey mModelKeyA;
    Zo::ResourceKey mModelKeyB;
    uint8_t mbShowModelB = 0;
    float mScaleFactor = 1.0f;

protected:
    ~cEditorPartHandle() override;
    // A model of the instance id in the part's world, placed with the handle's scale and the
    // colour and brightness of the current state; null when the world makes none.
    EditorInstance* MakeModel(uint32_t instanceId, bool modelB);
    void ReleaseModels();
    // Puts the model into the render layer of the id (the part's world gives its bit).
    void JoinLayer(EditorInstance* model, uint32_t layerId) const;
    // Where the ray from far out along the unit direction towards the origin enters the part's
    // box, as a distance from the origin; false without a part or when it misses.
    bool BoxDistance(const float unit[3], float& distance) const;

private:
    int32_t mRefCount = 0;
};
