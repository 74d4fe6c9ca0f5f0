#pragma once
// cEditorModel: the creation being built in the editor. An ordered list of parts (each entry
// holds one reference; a part's index is its block index in the model files), the model's
// identity (resource key, model type, name and its file-safe form, description) and the look
// settings the model files carry (skin effects and seeds, skin colours, a colour override, a
// material effect, a score). The count is plain: callers AddRef and Release; the last Release
// sets the count back to 1 and deletes the model. Name and description changes are reported at
// once through the message manager (EditorModelMessages.h). Main thread only.

#include "editor/model/EditorAllocation.h"
#include "editor/parts/PartBox.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <string>
#include <vector>

class cEditorRigblock;
class cEditorModelObserver;
class IEditorModelWorld;

// The model-wide look settings (the header of the binary model file).
struct ModelHeader
{
    uint32_t mModelType = 0;
    uint32_t mZCorpScore = 0;
    uint32_t mSkinEffect[3] = {0, 0, 0};
    uint32_t mSkinEffectSeed[3] = {0, 0, 0};
    float mSkinColor[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    uint32_t mMatEffectType = 0;
    float mMatEffectParams[2][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
};

struct ModelColor
{
    float r = 1, g = 1, b = 1;
    bool operator==(const ModelColor&) const = default;
};

class cEditorModel : public cEditorAllocated
{
public:
    cEditorModel();
    cEditorModel(const cEditorModel&) = delete;
    cEditorModel& operator=(const cEditorModel&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    // The count left; 0 once the model is gone.
    int32_t Release();
    int32_t GetRefCount() const { return mRefCount; }

    // Sets the name and its file-safe form, then sends kMsgModelNameChanged.
    virtual void SetName(const char16_t* name);
    virtual const char16_t* GetName() const { return mName.c_str(); }
    // Sets the description, then sends kMsgModelDescriptionChanged.
    virtual void SetDescription(const char16_t* description);
    virtual const char16_t* GetDescription() const { return mDescription.c_str(); }
    const char16_t* GetNameChars() const { return mFileName.c_str(); }

    int32_t GetRigblockCount() const { return static_cast<int32_t>(mRigblocks.size()); }
    // Null when the index is not below the count.
    cEditorRigblock* GetRigblock(uint32_t index) const;
    const tEditorVector<cEditorRigblock*>& GetRigblocks() const { return mRigblocks; }
    // Null and listed parts are left alone; otherwise the model owns the part and holds it, and
    // the part's handles take the model's scale.
    void AddRigblock(cEditorRigblock* part);
    // Removes (children first when recursive) and shuts the part down; true.
    bool RemoveRigblock(cEditorRigblock* part, bool recursive);
    // Removes without shutting down; clearObserver also clears the part's observer link.
    void DetachRigblock(cEditorRigblock* part, bool recursive, bool clearObserver);
    // Empty name and description (both messages), every part shut down and released.
    void ClearRigblocks();
    // ClearRigblocks, then the observer forgets this model (the link is kept).
    void Clear();
    // Empties the name, its file-safe form and the description without a message.
    void ClearTexts();
    // Shuts every part down and lets it go, without the name messages of ClearRigblocks.
    void ReleaseRigblocks();
    // Stores the observer (counted), hands it to every part and registers with it.
    void SetObserver(cEditorModelObserver* observer);
    // Sets every part up again from its block (Reload), each even after another failed; true.
    // mbRigblocksReady tells whether all of them succeeded.
    bool SetupRigblocks(IEditorModelWorld* world, cEditorModelObserver* observer, bool full, bool withInstance);
    cEditorModelObserver* GetObserver() const { return mpObserver; }

    bool SetHeader(const ModelHeader& header);
    bool GetHeader(ModelHeader& out) const;
    // Sums over the parts: block values 1 and 2, parts whose value 3 is not 2, cost, parts.
    // A part that will be mirrored counts twice. Null outputs are skipped.
    void GetStatistics(int32_t* out1, int32_t* out2, int32_t* out3, float* out4, int32_t* out5) const;

    uint8_t GetMirrorEdits() const { return mbMirrorEdits; }
    // Set while the spine is dragged by its simulation; the undo steps clear it.
    uint8_t GetSpineDragFlag() const { return mbSpineDrag; }
    void SetSpineDragFlag(uint8_t value) { mbSpineDrag = value; }
    void SetMirrorEdits(uint8_t value) { mbMirrorEdits = value; }
    uint32_t GetSkinEffect(int i) const { return mSkinEffect[i]; }
    void SetSkinEffect(int i, uint32_t value) { mSkinEffect[i] = value; }
    uint32_t GetSkinEffectSeed(int i) const { return mSkinEffectSeed[i]; }
    void SetSkinEffectSeed(int i, uint32_t value) { mSkinEffectSeed[i] = value; }
    void SetSkinColor(int i, float r, float g, float b) { mSkinColor[i] = {r, g, b}; }
    ModelColor GetSkinColor(int i) const { return mSkinColor[i]; }
    void SetColorOverride(const ModelColor& color) { mColorOverride = color; }
    // The override, or skin colour 1 while the override is exactly (1, 1, 1).
    ModelColor GetEffectiveColor() const;
    uint32_t GetMatEffectType() const { return mMatEffectType; }
    void SetMatEffectType(uint32_t value) { mMatEffectType = value; }
    void SetMatEffectParams(int i, float a, float b, float c, float d);
    const float* GetMatEffectParams(int i) const { return mMatEffectParams[i]; }

    float GetBoundsWidth() const { return mBoundsWidth; }
    void SetBoundsWidth(float value) { mBoundsWidth = value; }
    float GetBoundsFloor() const { return mBoundsFloor; }
    void SetBoundsFloor(float value) { mBoundsFloor = value; }
    float GetBoundsCeiling() const { return mBoundsCeiling; }
    void SetBoundsCeiling(float value) { mBoundsCeiling = value; }
    void SetEditorValue(float value) { mEditorValue = value; }
    void SetMinElevation(float value) { mMinElevation = value; }
    uint32_t GetTypeFlags() const { return mTypeFlags; }
    void SetTypeFlags(uint32_t value) { mTypeFlags = value; }
    uint8_t GetPartEffectsA() const { return mbPartEffectsA; }
    void SetPartEffectsA(uint8_t value) { mbPartEffectsA = value; }
    uint8_t GetPartEffectsB() const { return mbPartEffectsB; }
    void SetPartEffectsB(uint8_t value) { mbPartEffectsB = value; }
    void SetEditorFlag(uint8_t value) { mbEditorFlag = value; }
    void SetRigblocksChanged(uint8_t value) { mbRigblocksChanged = value; }

    // The first part in list order with flag bit 7 and no parent.
    cEditorRigblock* FindRootFlag7Rigblock() const;
    // The first part in list order with flag bit 7 and no child with it.
    cEditorRigblock* FindFlag7ChainEnd() const;
    static cEditorRigblock* FindRootFlag7Part(const cEditorModel* model);
    static bool AnyPartHasFlag45(const cEditorModel* model);
    // Update (elapsed milliseconds) on every part.
    void UpdateRigblocks(uint32_t elapsedMs);
    // Over the parts with a block value: a preview playing in mode 1, or any active one.
    bool IsAnyPreviewPlaying() const;
    bool IsAnyPreviewActive() const;
    // Stops every active preview (and the twins').
    void StopActivePreviews();
    // Every part's own preview, repeating (and the twins').
    void PlayAllPreviews();
    // Every part's draw mode restored, or set (unless its flag 47 asks for its shadow mode).
    void RestoreDrawModes();
    void SetDrawModes(uint8_t mode);

    // ---- geometry (model space; part boxes without fixed boxes or children)
    // The union of the parts' boxes; with onlyBody, only parts in or under the body (flag 7, 8 or
    // 35 on them or an ancestor), though the first part always counts. Empty without parts.
    PartBox GetBoundingBox(bool onlyBody) const;
    // Six floats a part: the stored list when one was set, else each part's own box (fixed
    // boxes allowed; a flag-10 part's grown by 1.1) carried by its transform.
    void GetRigblockBoxes(tEditorVector<float>& out) const;
    void SetRigblockBoxes(const tEditorVector<float>& boxes) { mRigblockBoxes = boxes; }
    // The body part (flag 7) whose surface (its position less its segment radius) is nearest the
    // point; the earlier on a tie; null when there is none.
    cEditorRigblock* FindNearestFlag7Rigblock(const float point[3]) const;
    // The representative point of the parts nearest the reference (their positions, or with
    // useBoxes a blend of their box corners that face the reference), skipping the excluded
    // part, its twin and the descendants of both; distances are measured after projecting onto
    // the plane through the origin with the normal when projectOnPlane. (-1, -1, -1) when no part
    // counts. Returns out.
    float* FindExtremePoint(float out[3], const float reference[3], const cEditorRigblock* excluded, bool useBoxes,
                            bool projectOnPlane, const float normal[3]) const;

    Zo::ResourceKey mKey;
    uint8_t mbRigblocksReady = 0;
    float mEditorValue = 0;
    float mMinElevation = 0;
    uint8_t mbEditorFlag = 1;
    uint8_t mbSpecialRigblockRemoved = 0;
    uint8_t mbRigblocksChanged = 0;
    uint32_t mModelType = 0;
    tEditorVector<float> mRigblockBoxes; // six floats a part when not empty
    uint32_t mZCorpScore = 0;

protected:
    virtual ~cEditorModel();

private:
    void SendText(uint32_t messageId, const std::u16string& text);
    // Takes a reference on a new observer and drops the old one.
    void ReplaceObserver(cEditorModelObserver* observer);
    void RemoveFromList(cEditorRigblock* part, bool recursive, bool shutdown, bool clearObserver);

    int32_t mRefCount = 0;
    tEditorVector<cEditorRigblock*> mRigblocks;
    cEditorModelObserver* mpObserver = nullptr; // counted
    float mBoundsWidth = 0;
    float mBoundsFloor = -2.0f;
    float mBoundsCeiling = 2.0f;
    uint8_t mbPartEffectsA = 0;
    uint8_t mbPartEffectsB = 0;
    uint8_t mbMirrorEdits = 0;
    uint8_t mbSpineDrag = 0;
    uint32_t mTypeFlags = 0;
    std::u16string mName;
    std::u16string mDescription;
    std::u16string mFileName;
    uint32_t mSkinEffect[3] = {0, 0, 0};
    uint32_t mSkinEffectSeed[3] = {1234, 1234, 1234};
    ModelColor mSkinColor[3];
    ModelColor mColorOverride;
    uint32_t mMatEffectType = 0;
    float mMatEffectParams[2][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
};
