#include "app/resources/ScriptRecord.h"

#include "app/resources/IDatabase.h"
#include "app/resources/ResourceManager.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"

#include "Core/AxlKernel/script/LineScriptError.h"
#include "Core/AxlKernel/text/TextEncoding.h"

namespace {

// The record of key opened for reading, or null.
IDatabaseRecord* OpenScript(const Zo::ResourceKey& key)
{
    ResourceManager* manager = ResourceManager::Get();
    IDatabase* database = manager ? manager->FindDatabase(key) : nullptr;
    IDatabaseRecord* record = nullptr;
    if (!database || !database->OpenRecord(key, &record, 1, 6, true, nullptr) || !record)
        return nullptr;
    return record;
}

// Closes the record and drops the opener's reference however the block it guards is left.
struct ClosedAtEnd
{
    IDatabaseRecord* mRecord;
    ~ClosedAtEnd()
    {
        mRecord->Close();
        mRecord->Release();
    }
};

// Counts one nesting level while an include runs.
struct DepthGuard
{
    int32_t& mDepth;
    explicit DepthGuard(int32_t& depth) : mDepth(depth) { ++mDepth; }
    ~DepthGuard() { --mDepth; }
};

} // namespace

void IncludeRecord::ParseLine(LineScript::Line& line)
{
    const char* text = line.GetArguments(1)[0];
    ResourceManager* manager = ResourceManager::Get();
    if (!manager)
        return;
    Zo::ResourceKey key;
    const std::u16string wide = ConvertToString16(text);
    if (!manager->ParseKey(key, wide.c_str(), mDefaultType, mDefaultGroup))
        return;
    IDatabaseRecord* record = OpenScript(key);
    if (!record)
        return;
    ClosedAtEnd closed{record};
    if (mDepth >= kMaxIncludeDepth)
        throw Zo::LineScript::cError("Includes nested more than %d deep at '%s'", int(kMaxIncludeDepth), text);
    DepthGuard depth(mDepth);
    mpParser->ParseStream(record->GetStream(), nullptr);
    if (mIncluded)
        mIncluded->push_back(key);
}

bool ExecuteScriptRecord(LineScript::Parser* parser, const Zo::ResourceKey& key,
                         std::vector<Zo::ResourceKey>* included)
{
    if (included)
        included->clear();
    if (!parser)
        return false;
    IDatabaseRecord* record = OpenScript(key);
    if (!record)
        return false;
    // The parser's own include commands come back afterwards, and ours does not outlive the
    // caller's list.
    static const char* const kNames[2] = {"include", "sinclude"};
    LineScript::Command* previous[2];
    for (int i = 0; i < 2; ++i)
        if ((previous[i] = parser->GetCommand(kNames[i])))
            previous[i]->AddRef();
    auto* include = new IncludeRecord(key.mGroup, key.mType, included);
    include->AddRef();
    for (const char* name : kNames)
        parser->AddCommand(name, include);
    parser->Reset();
    const bool result = parser->TryParseStream(record->GetStream(), nullptr);
    parser->EndParse(!result);
    record->Close();
    record->Release();
    for (int i = 0; i < 2; ++i)
    {
        if (previous[i])
        {
            parser->AddCommand(kNames[i], previous[i]);
            previous[i]->Release();
        }
        else
        {
            parser->RemoveCommand(kNames[i]);
        }
    }
    include->Release();
    return result;
}
