/*
 * Turns the options of a console line into messages for the content-sharing client and lookups in
 * its asset catalog. ParseLine tries the options one after another, so one line can carry several;
 * a complete -getBatch ends the line early. Downloads are passed to the client's HandleMessage
 * directly, not through the message server. A flood outlives its line: ParseLine registers the
 * command for the client's idle message and makes the first fetch, HandleMessage makes the
 * following ones, and mFloodCount holds how many are still to come.
 */
#include "sharing/jobs/SproutCommand.h"

#include "sharing/jobs/SharingJobMessages.h"

#include "sharing/assets/LocalAssetCatalog.h"
#include "sharing/client/SeedvaultClient.h"
#include "sharing/client/SeedvaultMessages.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/text/FormatToString.h"
#include "Core/AxlKernel/text/NumberText.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "app/kernel/AppServiceTables.h"
#include "app/resources/ResourceManager.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The names -getBatch accepts. SubtypeId hashes them at each call, so a new name needs only an
// entry here; the reply to an unknown name lists them in this order.
constexpr const char* kSubtypes[] = {
    "Cell",                 "Creature",             "TribeCreature",        "CivCreature",
    "SpaceCreature",        "BuildingCityHall",     "BuildingHouse",        "BuildingFarm",
    "BuildingIndustry",     "BuildingEntertainment", "VehicleMilitaryLand", "VehicleMilitaryWater",
    "VehicleMilitaryAir",   "VehicleEconomicLand",  "VehicleEconomicWater", "VehicleEconomicAir",
    "VehicleCulturalLand",  "VehicleCulturalWater", "VehicleCulturalAir",   "VehicleHarvester",
    "VehicleColonyLand",    "VehicleColonyWater",   "VehicleColonyAir",     "VehicleUFO",
    "PlantSmall",           "PlantMedium",          "PlantLarge",
};

constexpr const char* kShortHelp = "Used to control and test the sprouted content system";
constexpr const char* kLongHelp =
    "\n-get <assetID:integer>\n   download the specified asset ID.\n-getBatch <subtype:Creature|TribeCreature|BuildingCityHall...> "
    "<count:integer>\n   download <count> assets of type. -1 for ALL assets of type.\n -serverID [<key name> | <hex triplet>]\n   "
    "get server ID of local asset\n -queryID <assetID:integer>\n   see if a particular server ID has been downloaded and if "
    "so, show it's debug info\n -flood <number of loops>\n   force download a large number of assets - each loop gets ~360 "
    "assets.\n   The same assets are download each loop but inserted into the data base as new.\n -floodstop\n   Stop a "
    "flood in progress. The current loop will continue, but download will stop after that.\n";

// The option's arguments; null when the line does not hold it.
const LineScript::Line::Option* FindOption(const LineScript::Line& line, const char* name)
{
    // Names are compared whole and with case, so -get and -getBatch, or -flood and -floodstop,
    // stay apart.
    for (const LineScript::Line::Option& option : line.GetOptions()) {
        if (option.mpName != nullptr && std::strcmp(option.mpName, name) == 0) {
            return &option;
        }
    }
    return nullptr;
}

const char* Argument(const LineScript::Line& line, const LineScript::Line::Option& option, int32_t index)
{
    // index counts from the option's own first argument: with mFirstArgument 3, index 1 reads line
    // argument 4. Null tells the caller that the argument was left out.
    return index < option.mCount ? line.GetArgument(option.mFirstArgument + index) : nullptr;
}

// Calls the client with a message of 64-bit slots filled in list order. The reference taken here
// spans the call and is dropped afterwards.
void CallClient(cSeedvaultClient& client, uint32_t id, std::initializer_list<uint64_t> slots)
{
    auto* message = new OV::MessageBasicRC(id, uint32_t(slots.size()));
    message->AddRef();
    uint32_t slot = 0;
    for (uint64_t value : slots) {
        message->SetUInt64(slot++, value);
    }
    client.HandleMessage(id, message);
    message->Release();
}

} // namespace

uint32_t cSproutCommand::SubtypeId(const char* name)
{
    if (name == nullptr) {
        return 0;
    }
    // The id is the FNV-1 hash of the name without regard to case, so creature and CREATURE give
    // the same one. It is returned only if a listed name has it; any other name gives 0, which
    // ParseLine reports as unknown.
    const uint32_t id = Zo::StdC::FNV1HashString8NoCase(name);
    for (const char* subtype : kSubtypes) {
        if (Zo::StdC::FNV1HashString8NoCase(subtype) == id) {
            return id;
        }
    }
    return 0;
}

cSproutCommand::~cSproutCommand()
{
    // The message server was given this object as a handler, so a flood still running must be
    // unhooked before the object goes.
    StopListening();
}

void cSproutCommand::Print(const char* format, ...)
{
    // Longer text is cut at 511 characters. The result goes on as an argument of %s, so a percent
    // sign in a typed name is not read as a format again.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    LineScript::PrintToConsoleOutput(mpParser, "%s", text);
}

const char* cSproutCommand::GetDescription(int32_t mode)
{
    // Built once, at the first call; being static, it keeps the returned pointer valid.
    static const std::string full = std::string(kShortHelp) + kLongHelp;
    if (mode == LineScript::kHelpDescription) {
        return kShortHelp;
    }
    return mode == LineScript::kHelpFull ? full.c_str() : nullptr;
}

void cSproutCommand::StopListening()
{
    // mListening doubles as the mark of being registered, so a second call does nothing.
    if (mListening != nullptr) {
        mListening->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), SeedvaultMsg::kIdle,
                                  Zo::Messaging::kPriorityAny);
        mListening = nullptr;
    }
}

void cSproutCommand::ParseLine(LineScript::Line& line)
{
    using namespace Zo::StdC;
    if (const LineScript::Line::Option* get = FindOption(line, "get")) {
        if (const char* id = Argument(line, *get, 0)) {
            CallClient(mClient, SeedvaultMsg::kAssetRefresh, {uint64_t(StrtoI64(id, nullptr, 10))});
        } else {
            Print("Usage:\n sprout -get <assetID>\n");
        }
    }
    if (const LineScript::Line::Option* batch = FindOption(line, "getBatch")) {
        const char* name = Argument(line, *batch, 0);
        const char* count = Argument(line, *batch, 1);
        if (name != nullptr && count != nullptr) {
            const uint32_t subtype = SubtypeId(name);
            const auto wanted = uint32_t(StrtoI64(count, nullptr, 10));
            if (subtype == 0) {
                Print("Unknown type name : %s. Use one of\n", name);
                for (const char* known : kSubtypes) {
                    Print("\t%s\n", known);
                }
            } else if (wanted > kMaxBatch) {
                Print("Sorry - maximum batch size is 1000. Try a smaller number...\n");
            } else {
                CallClient(mClient, SeedvaultMsg::kFeedRequest, {subtype, wanted});
            }
            // A complete -getBatch, accepted or refused, ends the line here; only missing
            // arguments fall through to the usage text.
            return;
        }
        Print("Usage:\n sprout -getBatch <type:creature|building|vehicle> <count:integer>\n");
    }
    if (const LineScript::Line::Option* server = FindOption(line, "serverID")) {
        Zo::ResourceKey key;
        bool haveKey = false;
        // One argument is a key name for the resource manager to parse; three are type, group and
        // instance, read in base 0, so hexadecimal needs its 0x.
        if (server->mCount == 1) {
            ResourceManager* resources = ResourceManager::Get();
            const std::u16string text = ConvertToString16(Argument(line, *server, 0));
            haveKey = resources != nullptr && resources->ParseKey(key, text.c_str(), 0, 0);
        } else if (server->mCount == 3) {
            key.mType = uint32_t(StrtoU64(Argument(line, *server, 0), nullptr, 0));
            key.mGroup = uint32_t(StrtoU64(Argument(line, *server, 1), nullptr, 0));
            key.mInstance = uint32_t(StrtoU64(Argument(line, *server, 2), nullptr, 0));
            haveKey = true;
        } else {
            Print("Usage: -serverID [<key name> | <hex triplet>]\n");
        }
        if (server->mCount == 1 || server->mCount == 3) {
            uint64_t id = 0;
            cLocalAssetCatalog* catalog = mClient.GetAssetCatalog();
            if (haveKey && catalog != nullptr && catalog->FindAssetId(key, &id)) {
                Print("Server Asset ID = %llu\n", static_cast<unsigned long long>(id));
            } else {
                Print("Server ID unknown\n");
            }
            Print("Couldn't find metadata\n");
        }
    }
    if (const LineScript::Line::Option* query = FindOption(line, "queryID")) {
        const char* text = Argument(line, *query, 0);
        Zo::ResourceKey key;
        cLocalAssetCatalog* catalog = mClient.GetAssetCatalog();
        // Base 0 also takes an id written with 0x, where -get reads decimal only.
        if (text != nullptr && catalog != nullptr && catalog->FindModelKey(StrtoU64(text, nullptr, 0), &key)) {
            Print("Known server ID (0x%08x:0x%08x:0x%08x), but couldn't find metadata\n", key.mType, key.mGroup,
                  key.mInstance);
        } else {
            Print("Unknown server ID\n");
        }
    }
    if (const LineScript::Line::Option* flood = FindOption(line, "flood")) {
        if (const char* loops = Argument(line, *flood, 0)) {
            // The first fetch is made below, so one less is left to count. With 3 the count is 2,
            // and two idle messages fetch again; with 0 it wraps to 4294967295, which runs on
            // until -floodstop.
            mFloodCount = uint32_t(StrtoI64(loops, nullptr, 10)) - 1u;
            // A -flood given while one runs replaces the count without registering twice.
            if (mListening == nullptr) {
                mListening = Zo::Messaging::GetMessageServer();
                if (mListening != nullptr) {
                    mListening->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), SeedvaultMsg::kIdle);
                }
            }
            mClient.HandleMessage(SeedvaultMsg::kFetchFeeds, nullptr);
        } else {
            Print("Usage:\n sprout -flood <flood count>\n");
        }
    }
    // Clearing the count is enough: the next idle message finds 0 and unregisters the handler.
    if (FindOption(line, "floodstop") != nullptr && mFloodCount != 0) {
        mFloodCount = 0;
    }
}

bool cSproutCommand::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* /*message*/)
{
    if (messageId != SeedvaultMsg::kIdle) {
        return false;
    }
    // The catalog is emptied before the fetch so that assets already downloaded count as new.
    // After -flood 3 the count goes from 2 to 0 over two idle messages, and the third one ends the
    // listening.
    if (mFloodCount != 0) {
        if (cLocalAssetCatalog* catalog = mClient.GetAssetCatalog()) {
            catalog->Clear();
        }
        --mFloodCount;
        mClient.HandleMessage(SeedvaultMsg::kFetchFeeds, nullptr);
    } else {
        StopListening();
    }
    return true;
}

void cSproutTestCommand::ParseLine(LineScript::Line& /*line*/)
{
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer()) {
        server->Send(SharingJobMsg::kSproutTest, nullptr);
    }
}

const char* cSproutTestCommand::GetDescription(int32_t /*mode*/)
{
    return "sprout_test <arg>";
}
