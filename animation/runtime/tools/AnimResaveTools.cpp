/*
 * Rewrites stored gaits and animations in their current saved form and writes a cache of the
 * deformation tables. Each path builds the complete new bytes in memory first and then hands them
 * to WriteRecord, with an empty buffer meaning that a resave skips the record. The source is found
 * by resource key through the resource system, while the output goes to the database the caller
 * passes in, under the same key for resaves. A null database makes the three manager methods
 * return false before any work.
 */
#include "animation/procedural/ProceduralAnimServices.h"
#include "animation/runtime/clips/AnimCompaction.h"
#include "animation/runtime/clips/AnimIOStream.h"
#include "animation/runtime/clips/Animation.h"
#include "animation/runtime/globals/CreatureAnimGlobals.h"
#include "animation/runtime/manager/CreatureAnimManager.h"
#include "animation/runtime/tools/DeformationCache.h"
#include "animation/runtime/resources/ResourceRecords.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/text/PatternMatch.h"
#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/IDatabase.h"

#include <memory>

namespace {

// Replaces the record with the bytes: it is opened for writing only once they exist, so a
// record whose new form could not be made keeps its old one. False when it cannot be opened.
bool WriteRecord(IDatabase& database, const Zo::ResourceKey& key, const std::vector<uint8_t>& bytes, bool& opened)
{
    // The opened flag is separate from the result so that a caller can tell a record that would
    // not open from one whose write failed.
    IDatabaseRecord* record = nullptr;
    opened = database.OpenRecord(key, &record, 2, 2, true, nullptr) && record;
    if (!opened)
        return false;
    Zo::IO::IStream* stream = record->GetStream();
    // Emptying the stream first keeps the tail of a longer old record from surviving behind
    // shorter new bytes.
    const bool written = stream && stream->SetSize(0) && stream->Write(bytes.data(), uint32_t(bytes.size()));
    CloseResource(record);
    return written;
}

} // namespace

// Returns null without procedural services, without a record, or when ReadGaitSet rejects the
// bytes. The record is closed before parsing, so ResaveGaits no longer holds it when it opens the
// same key for writing.
std::shared_ptr<const ProceduralAnim::Gait::GaitSet> LoadGaitById(uint32_t id)
{
    ProceduralAnim::IProceduralAnimServices* procedural = ProceduralAnim::GetProceduralAnimServices();
    if (!procedural)
        return nullptr;
    IDatabaseRecord* record = OpenResource({id, kGaitResourceType, 0});
    if (!record)
        return nullptr;
    const std::vector<uint8_t> bytes = ReadWholeStream(record->GetStream());
    CloseResource(record);
    return procedural->ReadGaitSet(bytes);
}

bool cCreatureAnimManager::ResaveGaits(IDatabase* database)
{
    if (!database)
        return false;
    std::vector<Zo::ResourceKey> keys;
    ListResourceKeys(kGaitResourceType, keys, nullptr);
    bool all = true;
    for (const Zo::ResourceKey& key : keys)
    {
        const std::shared_ptr<const ProceduralAnim::Gait::GaitSet> gait = LoadGaitById(key.mInstance);
        ProceduralAnim::IProceduralAnimServices* procedural = ProceduralAnim::GetProceduralAnimServices();
        std::vector<uint8_t> bytes;
        if (gait && procedural)
            bytes = procedural->WriteGaitImage(*gait);
        // An oversized image, such as one of 0x80000000 bytes, is emptied and so skipped below;
        // WriteRecord's cast to 32 bits therefore loses nothing.
        if (bytes.size() > 0x7FFFFFFFu)
            bytes.clear();
        if (bytes.empty())
            continue; // nothing to write: the record stays as it was
        bool opened = false;
        WriteRecord(*database, key, bytes, opened);
        // One record that cannot be opened makes the result false for good, but the remaining keys
        // are still processed.
        all = opened && all;
    }
    return all;
}

bool cCreatureAnimManager::ResaveAnimations(IDatabase* database, const std::vector<std::u16string>& excludedFolders)
{
    if (!database)
        return false;
    std::vector<Zo::ResourceKey> keys;
    std::vector<IDatabase*> holders;
    ListResourceKeys(kAnimationResourceType, keys, &holders);
    bool all = true;
    for (size_t i = 0; i < keys.size(); ++i)
    {
        // The holders run parallel to the keys; a key without one is skipped.
        IDatabase* holder = i < holders.size() ? holders[i] : nullptr;
        if (!holder || holder->GetType() != DatabaseDirectoryFiles::kType)
            continue;
        const char16_t* folder = holder->GetPath();
        // A holder with a null path matches no pattern and is therefore kept.
        bool excluded = false;
        for (const std::u16string& pattern : excludedFolders)
            if (folder && PatternMatch(pattern.c_str(), folder, kPatternMatchCaseFold))
                excluded = true;
        if (excluded)
            continue;
        cAnimation* animation = LoadAnimationById(keys[i].mInstance);
        std::vector<uint8_t> bytes;
        if (animation)
        {
            // This reference spans the save and is dropped only after the bytes are copied out.
            animation->AddRef();
            AnimMemoryStream stream;
            if (SaveCompactAnimation(*animation, true, stream))
                bytes = stream.Bytes();
            animation->Release();
        }
        if (bytes.empty())
            continue;
        bool opened = false;
        WriteRecord(*database, keys[i], bytes, opened);
        all = opened && all;
    }
    return all;
}

bool cCreatureAnimManager::SaveRegistryCache(IDatabase* database)
{
    if (!database)
        return false;
    // Without procedural services the tables stay as constructed and are still written.
    DeformationTables tables;
    if (ProceduralAnim::IProceduralAnimServices* procedural = ProceduralAnim::GetProceduralAnimServices())
        procedural->GetDeformationTables(tables);
    bool opened = false;
    return WriteRecord(*database, FreshResourceKey(kDeformationScriptType), WriteDeformationCache(tables), opened);
}
