#include "bake/blockdata/BlockDataManager.h"

#include "Core/AxlKernel/system/CommandLine.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/resources/ResourceManager.h"
#include "app/kernel/AppLog.h"
#include "bake/PartCapabilityTable.h"
#include "bake/skin/SkinBuild.h"
#include "editor/model/EditorSkinPart.h"
#include "skinner/CreatureSkin.h"
#include "skinner/SkinMesh.h"

#include <algorithm>

namespace BlockData {
namespace {

using Bake::BakeParams;
using Bake::eBakeStatus;

uint64_t CacheKey(uint32_t instance, uint32_t group)
{
    return uint64_t(instance) << 32 | group;
}

bool IsCreatureType(uint32_t type)
{
    return type == Bake::kKindCreature || type == Bake::kKindFlora || type == Bake::kKindCell;
}

BakeQueueEntry EmptyEntry()
{
    return {};
}

} // namespace

void sListRelease::operator()(cPropertyList* list) const
{
    if (list)
        list->Release();
}

cBlockDataManager::cBlockDataManager() = default;

cBlockDataManager::~cBlockDataManager()
{
    Shutdown();
}

int32_t cBlockDataManager::Release()
{
    const int32_t left = Zo::DecrementCount(mRefCount);
    if (left == 0)
        delete this;
    return left;
}

bool cBlockDataManager::Initialize()
{
    PartCapabilities::Initialize();
    mStatus = BakeStatus{};
    if (CommandLine* line = gAppServiceTable.mCommandLine)
        mbRefuseBakes = line->FindSwitch(u"headless") >= 0;
    mpServer = GetMessageManager();
    if (mpServer)
        for (uint32_t id : kHandledMessages)
            mpServer->AddHandler(static_cast<Zo::Messaging::IHandler*>(&mHandler), id);
    FinishCurrentBake(false);
    if (ResourceManager* resources = GetResourceManager())
        mStore.LoadRecords(*resources);
    if (IPropertyManager* properties = GetPropertyManager())
    {
        mStore.LoadHullLists(*properties);
        mStore.LoadGeomInfo(*properties);
    }
    return true;
}

void cBlockDataManager::ClearQueue()
{
    mCurrent = EmptyEntry();
    for (auto& level : mLevels)
        level.clear();
    mbBaking = mbPreparing = false;
}

void cBlockDataManager::Shutdown()
{
    if (mpServer)
        for (uint32_t id : kHandledMessages)
            mpServer->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(&mHandler), id, 0);
    mpServer = nullptr;
    ClearQueue();
    for (auto& [key, list] : mListCache)
        list->Release();
    mListCache.clear();
    mStore.Clear();
}

void cBlockDataManager::Update()
{
    int32_t queued = 0;
    for (const auto& level : mLevels)
        queued += int32_t(level.size());
    mStatus.mPending = queued + (IsIdle() ? 0 : 1);
    mStatus.mBusy = IsIdle() ? 0 : 1;
    mStatus.mKey[0] = mCurrent.mKey.mInstance;
    mStatus.mKey[1] = mCurrent.mKey.mType;
    mStatus.mKey[2] = mCurrent.mKey.mGroup;
}

bool cBlockDataManager::IsBakedOrQueued(const Zo::ResourceKey& key)
{
    return IsBaked(key, false) || IsQueued(key);
}

bool cBlockDataManager::IsBaked(const Zo::ResourceKey& key, bool highRes)
{
    IPropertyManager* properties = GetPropertyManager();
    if (!properties)
        return false;
    auto flag = [&](uint32_t group, uint32_t id) {
        cPropertyList* list = nullptr;
        if (!properties->GetPropertyList(key.mInstance, group, list) || !list)
            return false;
        bool value = false;
        cPropertyList::GetBool(list, id, value);
        list->Release();
        return value;
    };
    if (Bake::KindLetter(key.mGroup) == 'b')
    {
        if (!flag(Bake::WithLevel(key.mGroup, 0), kBaked))
            return false;
        return !AppPropertyList().GetBool(kAppCheckLevelTwo) || flag(Bake::WithLevel(key.mGroup, 2), kBaked);
    }
    if (!flag(key.mGroup, kBaked))
        return false;
    return !highRes || flag(key.mGroup, kBakedHighRes);
}

bool cBlockDataManager::SetQueueProcessing(bool enable)
{
    if (enable)
        mPauseCount = std::max(0, mPauseCount - 1);
    else
        ++mPauseCount;
    return IsProcessing();
}

int32_t cBlockDataManager::CountQueuedWithParams(uint32_t paramsId) const
{
    int32_t count = 0;
    for (const auto& level : mLevels)
        for (const BakeQueueEntry& entry : level)
            count += entry.mParams.mId == paramsId ? 1 : 0;
    return count;
}

int32_t cBlockDataManager::GetQueueLength() const
{
    int32_t count = IsIdle() ? 0 : 1;
    for (const auto& level : mLevels)
        count += int32_t(level.size());
    return count;
}

bool cBlockDataManager::GetCurrentBake(Zo::ResourceKey& out) const
{
    if (IsIdle())
        return false;
    out = mCurrent.mKey;
    return true;
}

void cBlockDataManager::ListQueue(std::vector<sQueuedBake>& out) const
{
    out.clear();
    if (!IsIdle())
        out.push_back({mCurrent.mKey, mCurrent.mParams});
    for (const auto& level : mLevels)
        for (const BakeQueueEntry& entry : level)
            out.push_back({entry.mKey, entry.mParams});
}

bool cBlockDataManager::IsQueuedWithParams(uint32_t paramsId) const
{
    if (!IsIdle() && mCurrent.mParams.mId == paramsId)
        return true;
    return CountQueuedWithParams(paramsId) > 0;
}

bool cBlockDataManager::IsQueued(const Zo::ResourceKey& key, uint32_t paramsId) const
{
    if (!IsIdle() && mCurrent.mKey == key && mCurrent.mParams.mId == paramsId)
        return true;
    for (const auto& level : mLevels)
        for (const BakeQueueEntry& entry : level)
            if (entry.mKey == key && entry.mParams.mId == paramsId)
                return true;
    return false;
}

bool cBlockDataManager::IsQueued(const Zo::ResourceKey& key) const
{
    if (!IsIdle() && mCurrent.mKey == key)
        return true;
    for (const auto& level : mLevels)
        for (const BakeQueueEntry& entry : level)
            if (entry.mKey == key)
                return true;
    return false;
}

bool cBlockDataManager::CancelBake(const Zo::ResourceKey& key, uint32_t paramsId)
{
    if (!IsIdle() && mCurrent.mKey == key && mCurrent.mParams.mId == paramsId)
    {
        if (mbPreparing)
        {
            FinishCurrentBake(true);
            return true;
        }
        // A bake through its own job runs to its end.
        return false;
    }
    for (auto& level : mLevels)
        for (auto it = level.begin(); it != level.end(); ++it)
            if (it->mKey == key && it->mParams.mId == paramsId)
            {
                Post(it->mKey, paramsId, eBakeStatus::kCancelled);
                level.erase(it);
                return true;
            }
    return false;
}

bool cBlockDataManager::CancelBakesWithParams(uint32_t paramsId)
{
    bool cancelled = false;
    if (!IsIdle() && mCurrent.mParams.mId == paramsId)
        cancelled = CancelBake(mCurrent.mKey, paramsId);
    for (auto& level : mLevels)
        for (auto it = level.begin(); it != level.end();)
        {
            if (it->mParams.mId != paramsId)
            {
                ++it;
                continue;
            }
            Post(it->mKey, paramsId, eBakeStatus::kCancelled);
            it = level.erase(it);
            cancelled = true;
        }
    return cancelled;
}

bool cBlockDataManager::CancelBakesForKey(const Zo::ResourceKey& key)
{
    bool cancelled = false;
    if (!IsIdle() && mCurrent.mKey == key)
        cancelled = CancelBake(key, mCurrent.mParams.mId);
    for (auto& level : mLevels)
    {
        const size_t before = level.size();
        std::erase_if(level, [&](const BakeQueueEntry& entry) { return entry.mKey == key; });
        cancelled = cancelled || level.size() != before;
    }
    return cancelled;
}

bool cBlockDataManager::QueueBake(const Zo::ResourceKey& key, const BakeParams& params)
{
    if (mbRefuseBakes || !Bake::IsValidBakeKey(key))
    {
        Post(key, params.mId, eBakeStatus::kNoResult);
        return false;
    }
    const uint32_t type = Bake::ResolveModelType(key);
    if (!Bake::IsBakeableType(type))
    {
        Post(key, params.mId, eBakeStatus::kNoResult);
        return false;
    }
    Zo::ResourceKey baked = key;
    if (Bake::VariantLetter(baked.mGroup) == Bake::kVariantSource)
        baked.mGroup = Bake::WithVariant(baked.mGroup, Bake::kVariantBaked);
    BakeParams own = params;
    if (IsCreatureType(type))
    {
        // The creature request path of the bake stages takes these; until it is here the
        // request waits in the queue like every other kind.
        if (Bake::KindLetter(key.mGroup) == 'k')
            own.mFlags |= Bake::kBakeKindK;
        Enqueue(baked, own);
        return true;
    }
    if ((own.mFlags & Bake::kBakeForce) == 0 && AppPropertyList().GetBool(kAppSkipBaked) &&
        IsBaked(baked, (own.mFlags & Bake::kBakeHighRes) != 0))
    {
        Post(baked, own.mId, eBakeStatus::kBaked);
        return true;
    }
    Enqueue(baked, own);
    return true;
}

void cBlockDataManager::Enqueue(const Zo::ResourceKey& key, const BakeParams& params)
{
    auto& level = mLevels[std::min<uint32_t>(params.mPriority, Bake::kLevelCount - 1)];
    const bool urgent = (params.mFlags & Bake::kBakeUrgent) != 0;
    const auto found =
        std::find_if(level.begin(), level.end(), [&](const BakeQueueEntry& entry) { return entry.mKey == key; });
    if (found != level.end())
    {
        if (params.mFlags & Bake::kBakeHighRes)
            found->mParams.mFlags |= Bake::kBakeHighRes;
        if (urgent && found != level.begin())
        {
            BakeQueueEntry moved = std::move(*found);
            level.erase(found);
            level.push_front(std::move(moved));
        }
        return;
    }
    BakeQueueEntry entry;
    entry.mKey = key;
    entry.mParams = params;
    entry.mpInfo = std::make_shared<sBakeItemInfo>();
    entry.mpInfo->mKey = key;
    entry.mBakedList = LookUpList(key.mInstance, Bake::WithVariant(key.mGroup, Bake::kVariantBaked));
    entry.mSourceList = LookUpList(key.mInstance, Bake::WithVariant(key.mGroup, Bake::kVariantSource));
    if (urgent)
        level.push_front(std::move(entry));
    else
        level.push_back(std::move(entry));
}

void cBlockDataManager::FinishCurrentBake(bool cancelled)
{
    if (!IsIdle() && !mbCancelling && mCurrent.mKey.mInstance != 0 && mCurrent.mKey.mInstance != 0xFFFFFFFFu)
        Post(mCurrent.mKey, mCurrent.mParams.mId, cancelled ? eBakeStatus::kCancelled : eBakeStatus::kNoResult);
    mCurrent = EmptyEntry();
    mbPreparing = mbBaking = mbCancelling = false;
}

tListRef cBlockDataManager::LookUpList(uint32_t instance, uint32_t group) const
{
    IPropertyManager* properties = GetPropertyManager();
    cPropertyList* list = nullptr;
    if (!properties || !properties->GetPropertyList(instance, group, list) || !list)
        return {};
    return tListRef(list, sListRelease{});
}

void cBlockDataManager::Post(const Zo::ResourceKey& key, uint32_t paramsId, eBakeStatus status)
{
    Bake::PostBakeFinished({key, paramsId, status});
}

bool cBlockDataManager::GetBlockBounds(uint32_t instance, uint32_t group, const float* values, int32_t count,
                                       float* min, float* max) const
{
    return mStore.GetBlockBounds(instance, group, values, count, min, max);
}

cPropertyList* cBlockDataManager::GetModelPropertyList(uint32_t instance, uint32_t group)
{
    const uint64_t key = CacheKey(instance, group);
    if (const auto found = mListCache.find(key); found != mListCache.end())
        return found->second;
    IPropertyManager* properties = GetPropertyManager();
    cPropertyList* list = nullptr;
    if (!properties || !properties->GetPropertyList(instance, group, list) || !list)
        return nullptr;
    mListCache.emplace(key, list); // the cache keeps the reference it was given
    return list;
}

bool cBlockDataManager::GetGeomValue(const Zo::ResourceKey& key, float& out) const
{
    return mStore.GetGeomValue(Bake::KindLetter(key.mGroup), key.mInstance, out);
}

bool cBlockDataManager::GetPartBounds(uint32_t instanceId, uint32_t groupId, const float* weights,
                                      int32_t weightCount, float box[6])
{
    return GetBlockBounds(instanceId, groupId, weights, weightCount, box, box + 3);
}

cPropertyList* cBlockDataManager::FindPartList(uint32_t instanceId, uint32_t groupId)
{
    cPropertyList* list = GetModelPropertyList(instanceId, groupId);
    if (list)
        list->AddRef();
    return list;
}

bool cBlockDataManager::BuildSkinPart(cOVEditorSkinPart* skin, float cellSize)
{
    if (!skin)
        return false;
    if (!mpSkinBuilder)
        mpSkinBuilder = std::make_unique<Skinner::cSkinBuilder>(1.0f);
    Skinner::cCreatureSkin& creature = skin->CreatureSkin();
    const bool built = Skinner::BuildSkinMesh(*mpSkinBuilder, creature, cellSize);
    const Skinner::cSkinMesh* mesh = creature.mSkinMesh;
    if (built && mesh)
        AppLog("editor: skin built, %zu vertices, %d triangles", mesh->mPositions.size(), mesh->TriangleCount());
    else
        AppLog("editor: no skin built at cell size %g", double(cellSize));
    return built && mesh && mesh->TriangleCount() > 0;
}

bool cBlockDataManager::QueueBake(uint32_t instanceId, uint32_t groupId)
{
    return QueueBake(Zo::ResourceKey{instanceId, Zo::kKeyPartNone, groupId}, BakeParams{});
}

bool cBlockDataManager::cHandler::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    return mOwner.HandleMessage(messageId, message);
}

bool cBlockDataManager::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    (void)message;
    // The stage messages belong to the bake stages; completion comes with the queue's
    // processing.
    (void)messageId;
    return false;
}

} // namespace BlockData
