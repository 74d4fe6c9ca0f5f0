/*
 * Holds an editor model's parts, texts, paint values and observer, and passes work on to the parts
 * in list order. The list has one reference on each part, taken in AddRigblock and dropped in
 * RemoveFromList or ReleaseRigblocks; the model also holds one on its observer. SetName and
 * SetDescription announce their change through the message server. SetHeader and GetHeader carry
 * the type and paint values between the model and a header.
 */
#include "editor/model/EditorModel.h"

#include "editor/model/EditorModelMessages.h"
#include "editor/model/EditorModelObserver.h"
#include "editor/parts/EditorRigblock.h"

#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppServiceTables.h"
#include "text/FileSafeName.h"

#include <algorithm>
#include <cstring>

cEditorModel::cEditorModel() = default;

cEditorModel::~cEditorModel()
{
    // The parts are shut down while the observer is still held; the model leaves the observer
    // after that and drops its reference last.
    ClearRigblocks();
    if (mpObserver)
        mpObserver->RemoveModel(this);
    if (cEditorModelObserver* observer = mpObserver)
    {
        mpObserver = nullptr;
        observer->Release();
    }
}

int32_t cEditorModel::Release()
{
    const int32_t left = Zo::DecrementCount(mRefCount);
    if (left == 0)
        delete this;
    return left;
}

void cEditorModel::SendText(uint32_t messageId, const std::u16string& text)
{
    Zo::Messaging::MessageServer* server = GetMessageManager();
    // Without a message server the text is still set and only the notice is lost.
    if (!server)
        return;
    auto* message = new cEditorModelTextMessage(this, text.c_str());
    // Held across the send, so that a receiver's AddRef and Release cannot end the message before
    // Send returns.
    message->AddRef();
    server->Send(messageId, message);
    message->Release();
}

void cEditorModel::SetName(const char16_t* name)
{
    mName = name ? name : u"";
    // The file name is derived anew with each name, and any '!' that MakeFileSafeName leaves
    // becomes '_'. The message carries the name as given, not the file name.
    mFileName = MakeFileSafeName(mName);
    std::replace(mFileName.begin(), mFileName.end(), u'!', u'_');
    SendText(kMsgModelNameChanged, mName);
}

void cEditorModel::SetDescription(const char16_t* description)
{
    mDescription = description ? description : u"";
    SendText(kMsgModelDescriptionChanged, mDescription);
}

cEditorRigblock* cEditorModel::GetRigblock(uint32_t index) const
{
    return index < mRigblocks.size() ? mRigblocks[index] : nullptr;
}

void cEditorModel::AddRigblock(cEditorRigblock* part)
{
    // A part already in the list is left alone, which keeps one entry and one reference per part.
    if (!part || std::find(mRigblocks.begin(), mRigblocks.end(), part) != mRigblocks.end())
        return;
    part->SetModel(this);
    part->ScaleHandles();
    part->AddRef();
    mRigblocks.push_back(part);
    mbRigblocksChanged = 1;
}

// Shared by RemoveRigblock, which shuts the parts down, and DetachRigblock, which does not. With
// recursive set, children leave before their parent, the deepest first. clearObserver counts only
// without shutdown and only for the part first given, since the recursion passes false.
void cEditorModel::RemoveFromList(cEditorRigblock* part, bool recursive, bool shutdown, bool clearObserver)
{
    if (!part)
        return;
    if (recursive)
    {
        // The removals change the part's list of children: work from a copy.
        tEditorVector<cEditorRigblock*> children = part->GetChildren();
        // The copy holds references of its own, because leaving the list may drop a child's last
        // one while the loops still need it.
        for (cEditorRigblock* child : children)
            child->AddRef();
        for (cEditorRigblock* child : children)
            RemoveFromList(child, true, shutdown, false);
        for (cEditorRigblock* child : children)
            child->Release();
    }
    const auto found = std::find(mRigblocks.begin(), mRigblocks.end(), part);
    // A part that is not in the list ends here, but with recursive set its children have been
    // handled by now.
    if (found == mRigblocks.end())
        return;
    // Tested before Shutdown, while the part still has the state it had in the model. The mark is
    // set only for a shown segment or body part that also has kFlagOwnSkin.
    if ((part->HasFlag(cEditorRigblock::kFlagSegment) || part->HasFlag(cEditorRigblock::kFlagBody)) &&
        part->mbShown && part->HasFlag(cEditorRigblock::kFlagOwnSkin))
        mbSpecialRigblockRemoved = 1;
    if (shutdown)
        part->Shutdown();
    else if (clearObserver)
    {
        part->mpObserver = nullptr;
        part->mObserverWord = 0;
    }
    // Searched again, because the iterator found above would not survive a change to the list
    // during Shutdown.
    mRigblocks.erase(std::find(mRigblocks.begin(), mRigblocks.end(), part));
    part->Release();
    mbRigblocksChanged = 1;
}

bool cEditorModel::RemoveRigblock(cEditorRigblock* part, bool recursive)
{
    RemoveFromList(part, recursive, true, false);
    return true;
}

void cEditorModel::DetachRigblock(cEditorRigblock* part, bool recursive, bool clearObserver)
{
    RemoveFromList(part, recursive, false, clearObserver);
}

void cEditorModel::ClearRigblocks()
{
    // The setters are used so that listeners hear of the emptied texts; ClearTexts empties them
    // without a message.
    SetName(u"");
    SetDescription(u"");
    ReleaseRigblocks();
}

void cEditorModel::Clear()
{
    ClearRigblocks();
    if (mpObserver)
        mpObserver->RemoveModel(this);
}

void cEditorModel::ReplaceObserver(cEditorModelObserver* observer)
{
    if (observer == mpObserver)
        return;
    // The new observer is counted and stored before the old one is released, so the member never
    // points at an observer already let go.
    if (observer)
        observer->AddRef();
    cEditorModelObserver* old = mpObserver;
    mpObserver = observer;
    if (old)
        old->Release();
}

void cEditorModel::SetObserver(cEditorModelObserver* observer)
{
    ReplaceObserver(observer);
    for (cEditorRigblock* part : mRigblocks)
    {
        part->mpObserver = observer;
        // The parts are only marked for a refresh here, whereas SetupRigblocks reloads them at
        // once.
        part->mbRefreshPending = 1;
    }
    if (mpObserver)
        mpObserver->AddModel(this);
}

bool cEditorModel::SetupRigblocks(IEditorModelWorld* world, cEditorModelObserver* observer, bool full,
                                  bool withInstance)
{
    mbRigblocksReady = 1;
    ReplaceObserver(observer);
    // The loop runs over a copy, so a reload that changes the model's list does not invalidate it.
    const tEditorVector<cEditorRigblock*> parts = mRigblocks;
    for (cEditorRigblock* part : parts)
    {
        const bool ready = part->Reload(world, observer, mBoundsWidth, full, withInstance);
        // One part that is not ready makes the whole model not ready, yet the rest are still
        // reloaded: results of true, false, true leave 0. A model without parts stays at 1.
        // Callers read this member, as the return value is true either way.
        mbRigblocksReady = ready && mbRigblocksReady ? 1 : 0;
    }
    if (mpObserver)
        mpObserver->AddModel(this);
    return true;
}

void cEditorModel::ClearTexts()
{
    mName.clear();
    mFileName.clear();
    mDescription.clear();
}

void cEditorModel::ReleaseRigblocks()
{
    tEditorVector<cEditorRigblock*> parts;
    // Swapped out first, so the model already shows an empty list while its parts shut down. All
    // are shut down before the first is released, so one part's Shutdown does not meet another
    // that this loop has freed.
    parts.swap(mRigblocks);
    for (cEditorRigblock* part : parts)
        part->Shutdown();
    for (cEditorRigblock* part : parts)
        part->Release();
}

void cEditorModel::PlayAllPreviews()
{
    for (cEditorRigblock* part : mRigblocks)
        part->PlayPreviewMirrored(1);
}

// The counterpart of GetHeader: a field added to one has to be added to the other, or it is lost
// on the way through the model.
bool cEditorModel::SetHeader(const ModelHeader& header)
{
    mModelType = header.mModelType;
    mZCorpScore = header.mZCorpScore;
    for (int i = 0; i < 3; ++i)
    {
        mSkinEffect[i] = header.mSkinEffect[i];
        mSkinEffectSeed[i] = header.mSkinEffectSeed[i];
        mSkinColor[i] = {header.mSkinColor[i][0], header.mSkinColor[i][1], header.mSkinColor[i][2]};
    }
    mMatEffectType = header.mMatEffectType;
    std::memcpy(mMatEffectParams, header.mMatEffectParams, sizeof mMatEffectParams);
    return true;
}

bool cEditorModel::GetHeader(ModelHeader& out) const
{
    // Reset first, so that fields the model does not hold go out with their defaults and not with
    // the caller's old values.
    out = ModelHeader{};
    out.mModelType = mModelType;
    out.mZCorpScore = mZCorpScore;
    for (int i = 0; i < 3; ++i)
    {
        out.mSkinEffect[i] = mSkinEffect[i];
        out.mSkinEffectSeed[i] = mSkinEffectSeed[i];
        out.mSkinColor[i][0] = mSkinColor[i].r;
        out.mSkinColor[i][1] = mSkinColor[i].g;
        out.mSkinColor[i][2] = mSkinColor[i].b;
    }
    out.mMatEffectType = mMatEffectType;
    std::memcpy(out.mMatEffectParams, mMatEffectParams, sizeof mMatEffectParams);
    return true;
}

void cEditorModel::GetStatistics(int32_t* out1, int32_t* out2, int32_t* out3, float* out4, int32_t* out5) const
{
    int32_t sum1 = 0, sum2 = 0, count3 = 0, parts = 0;
    float cost = 0;
    for (const cEditorRigblock* part : mRigblocks)
    {
        // With mirrored edits on, a kFlagOnPlane part that is neither body nor asymmetric and has
        // no twin counts twice. If its mBlockInts[1] is 10 and its weight 1.5, it adds 20 to the
        // first sum, 3.0 to the cost and 2 to the parts. A part with a twin counts once.
        const bool mirrored = mbMirrorEdits && part->HasFlag(cEditorRigblock::kFlagOnPlane) &&
                              !part->HasFlag(cEditorRigblock::kFlagBody) &&
                              !part->HasFlag(cEditorRigblock::kFlagAsymmetric) && !part->GetTwin();
        const int32_t times = mirrored ? 2 : 1;
        sum1 += part->mBlockInts[1] * times;
        sum2 += part->mBlockInts[2] * times;
        count3 += (part->mBlockInts[3] != 2 ? 1 : 0) * times;
        cost += part->mBlockWeight * static_cast<float>(times);
        parts += times;
    }
    // Each output may be null when the caller does not need it.
    if (out1)
        *out1 = sum1;
    if (out2)
        *out2 = sum2;
    if (out3)
        *out3 = count3;
    if (out4)
        *out4 = cost;
    if (out5)
        *out5 = parts;
}

ModelColor cEditorModel::GetEffectiveColor() const
{
    // An override equal to ModelColor{} counts as not set, and the first skin colour is used.
    return mColorOverride == ModelColor{} ? mSkinColor[0] : mColorOverride;
}

void cEditorModel::SetMatEffectParams(int i, float a, float b, float c, float d)
{
    // The index is used as it comes, so the caller keeps it within the rows of mMatEffectParams.
    mMatEffectParams[i][0] = a;
    mMatEffectParams[i][1] = b;
    mMatEffectParams[i][2] = c;
    mMatEffectParams[i][3] = d;
}

cEditorRigblock* cEditorModel::FindRootFlag7Rigblock() const
{
    for (cEditorRigblock* part : mRigblocks)
        if (part->HasFlag(cEditorRigblock::kFlagBody) && !part->GetParent())
            return part;
    return nullptr;
}

cEditorRigblock* cEditorModel::FindFlag7ChainEnd() const
{
    for (cEditorRigblock* part : mRigblocks)
    {
        if (!part->HasFlag(cEditorRigblock::kFlagBody))
            continue;
        // The chain ends at a body part for which FindFlaggedChild finds nothing, and the first
        // such part in the list is returned.
        if (!cEditorRigblock::FindFlaggedChild(part))
            return part;
    }
    return nullptr;
}

cEditorRigblock* cEditorModel::FindRootFlag7Part(const cEditorModel* model)
{
    return model ? model->FindRootFlag7Rigblock() : nullptr;
}

bool cEditorModel::AnyPartHasFlag45(const cEditorModel* model)
{
    if (!model)
        return false;
    bool any = false;
    for (const cEditorRigblock* part : model->mRigblocks)
        any = part->HasFlag(45) || any;
    return any;
}

void cEditorModel::UpdateRigblocks(uint32_t elapsedMs)
{
    // This walks the live list, so a part's Update must not add or remove parts.
    for (cEditorRigblock* part : mRigblocks)
        part->Update(elapsedMs);
}

bool cEditorModel::IsAnyPreviewPlaying() const
{
    for (const cEditorRigblock* part : mRigblocks)
        if (part->HasBlockValue() && part->IsPreviewPlaying(1))
            return true;
    return false;
}

bool cEditorModel::IsAnyPreviewActive() const
{
    for (const cEditorRigblock* part : mRigblocks)
        if (part->HasBlockValue() && part->IsPreviewActive())
            return true;
    return false;
}

void cEditorModel::StopActivePreviews()
{
    for (cEditorRigblock* part : mRigblocks)
        if (part->IsPreviewActive())
            part->StopPreviewMirrored();
}

void cEditorModel::RestoreDrawModes()
{
    for (cEditorRigblock* part : mRigblocks)
        part->RestoreDrawMode();
}

void cEditorModel::SetDrawModes(uint8_t mode)
{
    for (cEditorRigblock* part : mRigblocks)
        part->SetDrawModeUnlessFlag47(mode, false);
}
