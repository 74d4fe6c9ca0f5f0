/*
 * Fills the animation-list table from resources, picks the default animation from it and writes it
 * out in its binary form. A load gathers every list resource, binary or script, into one fresh
 * table that replaces the current one at the end. SetDefaultAnimation searches that table, so it
 * needs a load before it.
 */
#include "animation/runtime/manager/CreatureAnimManager.h"

#include "animation/runtime/clips/Animation.h"
#include "animation/runtime/globals/CreatureAnimGlobals.h"
#include "animation/runtime/resources/ResourceRecords.h"

#include "Core/AxlKernel/io/IStream.h"
#include "app/resources/IDatabase.h"
#include "app/script/linescript/Parser.h"

void cCreatureAnimManager::LoadAnimLists(bool force)
{
    if (!force && !mAnimLists.empty())
        return;
    std::vector<Zo::ResourceKey> keys;
    ListResourceKeys(kAnimListResourceType, keys, nullptr);
    // With no list resources at all the current table stays and the load count does not rise.
    if (keys.empty())
    {
        ReportAnimListProblem("No AnimLists found");
        return;
    }
    // Read into a table of its own: the one in use stays until the load is done.
    AnimListTable table;
    AnimListParseContext context;
    context.table = &table;
    LineScript::Parser* parser = CreateAnimListParser(context);
    for (const Zo::ResourceKey& key : keys)
    {
        IDatabaseRecord* record = OpenResourceWithRetries(key);
        if (!record)
        {
            ReportAnimListProblem("Failed to open an AnimList");
            continue;
        }
        Zo::IO::IStream* stream = record->GetStream();
        std::vector<uint8_t> bytes = ReadWholeStream(stream);
        // The first four bytes are compared highest byte first; fewer than four cannot be binary
        // and go to the script parser.
        const bool binary = bytes.size() >= 4 && (uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 |
                                                  uint32_t(bytes[2]) << 8 | uint32_t(bytes[3])) == kAnimListMagic;
        if (binary)
            ReadAnimListCache(bytes, table);
        else if (parser && stream)
        {
            // ReadWholeStream has moved the position, so the script is parsed from the start
            // again.
            stream->SetPosition(0);
            ParseAnimListScript(*parser, stream, "AnimList");
        }
        CloseResource(record);
    }
    // The parser's context points at the local table, so the parser goes before the swap.
    if (parser)
        parser->Release();
    mAnimLists.swap(table);
    ++mAnimListLoads;
}

bool cCreatureAnimManager::SetDefaultAnimation(uint32_t listId)
{
    const AnimListEntry* entry = FindAnimList(listId);
    if (!entry || entry->mChoices.empty() || entry->mChoices.front().animations.empty())
        return false;
    cAnimation* animation = LoadAnimationCached(nullptr, entry->mChoices.front().animations.front().id, nullptr);
    if (animation && animation != mDefaultAnimation)
    {
        // The new animation is held before the old one is let go. If the load fails, the previous
        // default stays and the result is still true.
        animation->AddRef();
        if (mDefaultAnimation)
            mDefaultAnimation->Release();
        mDefaultAnimation = animation;
    }
    return mDefaultAnimation != nullptr;
}

bool cCreatureAnimManager::SaveAnimListCache(IDatabase* database)
{
    if (!database)
        return false;
    const Zo::ResourceKey key = FreshResourceKey(kAnimListResourceType);
    IDatabaseRecord* record = nullptr;
    if (!database->OpenRecord(key, &record, 2, 2, true, nullptr) || !record)
        return false;
    const std::vector<uint8_t> bytes = WriteAnimListCache(mAnimLists);
    Zo::IO::IStream* stream = record->GetStream();
    const bool written = stream && stream->Write(bytes.data(), uint32_t(bytes.size()));
    // The record is closed whether or not the write succeeded.
    CloseResource(record);
    return written;
}
