/*
 * Answers telemetry queries from one fixed table of rows, searched linearly by exact name. FindRow
 * is the shared lookup: the context class is read straight from its row, while the event query
 * turns the row's position into an index into a parallel table whose codes are packed into
 * integers, built once on first use. The code query goes through that event query and puts
 * fallback codes in place of a miss. The restricted and internal tests judge the name alone and
 * never consult the table, so a name can pass them without being listed.
 */
#include "web/telemetry/TelemetryCatalogue.h"

#include <cstring>

namespace {

// Packs four characters into one word, the first in the highest byte, so the value reads in text
// order as hex: "BOOT" gives 0x424F4F54, or 1112493908. The parameter is a reference to exactly
// five chars (four and the terminator), so a string literal of another length does not compile.
constexpr uint32_t Code(const char (&text)[5])
{
    // The uint8_t casts come first because char may be signed: a character above 0x7F would
    // otherwise sign-extend and set the bits of the characters before it.
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
           uint32_t(uint8_t(text[3]));
}

// The source form of an event, with its codes kept as readable text; FindTelemetryEvent converts
// them to the packed form that callers receive.
struct cRow
{
    const char* mName;
    // Five chars per code leave room for the terminator, which is also the array size Code takes.
    const char mCodes[3][5];
    // The rows use the values 0 to 3; 0 is also what an unlisted name reports.
    int32_t mContextClass;
};

// A row's position is its index in the packed table too, so rows can be added or reordered here
// without touching anything else. Names must stay unique, since the search stops at the first
// match. Events with two codes of their own carry XXXX as the third. A code has meaning only
// within its triple: STRT appears under both BOOT and GSMR.
const cRow kRows[] = {
    {"TARN_GAMESTART", {"BOOT", "STRT", "XXXX"}, 3},
    {"TARN_GAMEEXIT", {"BOOT", "ENDS", "XXXX"}, 3},
    {"TARN_GAME_QUIT", {"GSMR", "QUIT", "XXXX"}, 0},
    {"TARN_LEVEL_START", {"GSMR", "STRT", "XXXX"}, 0},
    {"TARN_LEVEL_END", {"GSMR", "ENDS", "XXXX"}, 0},
    {"TARN_USER_QUIT_LEVEL", {"GSMR", "ENDQ", "XXXX"}, 0},
    {"TARN_GAME_TYPE", {"TLM3", "GMOD", "XXXX"}, 1},
    {"TARN_UI_SCREEN", {"TLM3", "FLOW", "XXXX"}, 3},
    {"TARN_LEVEL_DIFFICULTY", {"TLM3", "OPTN", "DIFF"}, 0},
    {"TARN_NUM_PLAYERS", {"TLM3", "OPTN", "NUMP"}, 0},
    {"TARN_NUM_PARTY_MEMBERS", {"TLM3", "OPTN", "PTYC"}, 0},
    {"TARN_YOU_SEND_INVITE", {"TLM3", "ACTN", "INVT"}, 3},
    {"TARN_HE_ACCEPT_INVITE", {"TLM3", "ACTN", "HACP"}, 3},
    {"TARN_HE_LEFT_PARTY", {"TLM3", "ACTN", "HLFT"}, 3},
    {"TARN_YOU_GET_INVITE", {"TLM3", "ACTN", "UGIV"}, 3},
    {"TARN_YOU_DECLINE_INVITE", {"TLM3", "ACTN", "UDCL"}, 3},
    {"TARN_YOU_ACCEPT_INVITE", {"TLM3", "ACTN", "UACP"}, 3},
    {"TARN_YOU_LEAVE_PARTY", {"TLM3", "ACTN", "ULVP"}, 3},
    {"TARN_INVITE_EXPIRED", {"TLM3", "ACTN", "IEXP"}, 3},
    {"TARN_LEVEL_WON", {"TLM3", "STAT", "WINR"}, 0},
    {"TARN_REQ_CREATURE", {"TLM3", "CHAR", "RPGC"}, 0},
    {"TARN_REQ_CREATURE_HEALTH", {"TLM3", "CHAR", "HLTH"}, 0},
    {"TARN_REQ_CREATURE_MANA", {"TLM3", "CHAR", "MANA"}, 0},
    {"TARN_CREATURE_COLLECTED", {"TLM3", "CHAR", "CLCT"}, 3},
    {"TARN_USE_ABILITY", {"TLM3", "CHAR", "ABIL"}, 0},
    {"TARN_REQ_OVERDRIVE", {"TLM3", "ODRV", "REQX"}, 0},
    {"TARN_OVERDRIVE_READY", {"TLM3", "ODRV", "REDY"}, 0},
    {"TARN_CREATURE_EDITOR", {"TLM3", "CHAR", "EDIT"}, 3},
    {"TARN_PC_DAMAGE", {"TLM3", "NPCX", "DAMG"}, 0},
    {"TARN_PC_DAMAGE_ENVIRONMENT", {"TLM3", "ENVR", "DAMG"}, 0},
    {"TARN_PLAYERS_STARTSESSION_XP", {"TLM3", "STAT", "STXP"}, 3},
    {"TARN_PLAYERS_STARTSESSION_LEVEL", {"TLM3", "STAT", "SLVL"}, 3},
    {"TARN_PLAYERS_ENDSESSION_XP_DIFF", {"TLM3", "STAT", "ENXP"}, 3},
    {"TARN_PLAYERS_ENDSESSION_LEVEL_DIFF", {"TLM3", "STAT", "ELVL"}, 3},
    {"TARN_CREATURE_PLAYTIME", {"TLM3", "CHAR", "TIME"}, 0},
    {"TARN_CREATURE_SWAP_COUNT", {"TLM3", "CHAR", "SWAP"}, 0},
    {"TARN_CREATURE_DEATH_COUNT", {"TLM3", "CHAR", "DTHC"}, 0},
    {"TARN_PC_KILLED", {"TLM3", "CHAR", "KILL"}, 0},
    {"TARN_PC_KILLING_BLOW", {"TLM3", "CHAR", "BLOW"}, 0},
    {"TARN_ALL_PCS_DIED", {"TLM3", "CHAR", "DEAD"}, 0},
    {"TARN_LOOT_COUNT", {"RWRD", "LOTC", "XXXX"}, 0},
    {"TARN_LOOT_PICKUP", {"RWRD", "LOTP", "XXXX"}, 0},
    {"TARN_DNA_AWARDED", {"RWRD", "DNAA", "XXXX"}, 0},
    {"TARN_PLAYER_XP_EARNED", {"RWRD", "XPER", "XXXX"}, 0},
    {"TARN_TOTAL_DNA_GENERATED", {"RWRD", "DNAG", "XXXX"}, 0},
    {"TARN_ACTIVATE_OBELISK", {"RWRD", "OBLK", "XXXX"}, 0},
    {"TARN_TOTAL_OBELISKS", {"RWRD", "TOTL", "OBLK"}, 0},
    {"TARN_TOTAL_CHALLENGE_GENERATED", {"RWRD", "CHLG", "XXXX"}, 0},
    {"TARN_PLAYER_LEVELED", {"RWRD", "PLVL", "XXXX"}, 0},
    {"TARN_CASHOUT", {"MISC", "CASH", "XXXX"}, 0},
    {"TARN_CONTINUE_FIGHT", {"MISC", "CFGT", "XXXX"}, 0},
    {"TARN_TUTORIAL_COMPLETE", {"MISC", "TUTC", "XXXX"}, 0},
    {"TARN_CHAT_MESSAGE", {"TLM3", "CHAT", "XXXX"}, 3},
    {"TARN_CHAIN_LENGTH", {"TLM3", "GAME", "CHXN"}, 0},
    {"TARN_PACE", {"TLM3", "GAME", "PACE"}, 0},
    {"TARN_PVP_DMGDEALT", {"PVPP", "DDLT", "XXXX"}, 0},
    {"TARN_PVP_DMGTAKEN", {"PVPP", "DTKN", "XXXX"}, 0},
    {"TARN_PVP_HEALDEALT", {"PVPP", "HDLT", "XXXX"}, 0},
    {"TARN_PVP_KILLS", {"PVPP", "KILZ", "XXXX"}, 0},
    {"TARN_PVP_WINNER", {"PVPP", "WINR", "XXXX"}, 0},
    {"TARN_PVP_LOSER", {"PVPP", "LOSR", "XXXX"}, 0},
    {"TARN_VID_CARD", {"HDWR", "PCHW", "VIDO"}, 3},
    {"TARN_SYSINFO_CPU", {"HDWR", "PCHW", "CPUX"}, 3},
    {"TARN_SYSINFO_OS", {"HDWR", "PCSW", "OSYS"}, 3},
    {"TARN_SYSINFO_RAM", {"HDWR", "PCHW", "RAMX"}, 3},
    {"TARN_SYSINFO_COUNTRY", {"HDWR", "PCSW", "CTRY"}, 3},
    {"TARN_FPS_AVG", {"TLM3", "STAT", "FPSX"}, 1},
    {"TARN_LEVEL_MARKERSET_INFO", {"TLM3", "MISC", "XXXX"}, 0},
    {"TARN_SCREEN_TIME", {"TLM3", "INFO", "XXXX"}, 3},
    {"TARN_AFK_START", {"TLM3", "INFO", "AFKS"}, 1},
    {"TARN_AFK_END", {"TLM3", "INFO", "AFKE"}, 1},
    {"TARN_PLAYERLEFT_ABNORMAL", {"TLM3", "INFO", "ABNL"}, 1},
    {"TARN_PLAYERLEFT_NORMAL", {"TLM3", "INFO", "LEFT"}, 1},
    {"TARN_LOST_SERVER_GMS", {"TLM3", "NTWK", "CNCG"}, 1},
    {"TARN_LOST_SERVER_VARDA", {"TLM3", "NTWK", "CNCB"}, 1},
    {"TARN_RAKNET_BITS", {"TLM3", "NTWK", "BITS"}, 1},
    {"TARN_PLAYER_CHEATED", {"TLM3", "HACK", "XXXX"}, 1},
    {"TARN_BOT_RUN", {"TLM3", "BOTS", "XXXX"}, 0},
    {"TARN_DIRECTOR_MOBDEATH", {"TLM3", "MOBD", "XXXX"}, 1},
    {"TARN_DIRECTOR_MOBSPAWNING", {"TLM3", "MOBS", "XXXX"}, 1},
    {"TARN_PATH", {"TLM3", "PATH", "INFO"}, 2},
    {"TARN_DECK_PVE", {"TLM3", "DECK", "PVEX"}, 0},
    {"TARN_PVE_DMGDEALT", {"TLM3", "DDLT", "XXXX"}, 0},
    {"TARN_PVE_HEALDEALT", {"TLM3", "HDLT", "XXXX"}, 0},
    {"TARN_PVE_DMGTAKEN", {"TLM3", "DTKN", "XXXX"}, 0},
    {"TARN_PVE_KILLS", {"TLM3", "KILZ", "XXXX"}, 0},
    {"TARN_UPGRADE_BUY", {"TLM3", "ECON", "UPGR"}, 3},
    {"TARN_WEAPON_BUY", {"TLM3", "ECON", "WEPN"}, 3},
    {"TARN_ENDGAME_DNA_INFO", {"TLM3", "ECON", "ENDG"}, 3},
    {"TARN_FLAIR_CONVERT", {"TLM3", "ECON", "FLAR"}, 3},
    {"TARN_ITEM_IDENTIFY", {"TLM3", "ECON", "IDEE"}, 3},
    {"TARN_SELL_ITEM", {"TLM3", "ECON", "SELL"}, 3},
    {"TARN_BUYBACK_ITEM", {"TLM3", "ECON", "BUYB"}, 3},
    {"TARN_GFX_OPTIONS", {"TLM3", "GRFX", "OPTN"}, 3},
    {"TARN_AUDIO_REVERT", {"AUDI", "RVRT", "XXXX"}, 3},
    {"TARN_AUDIO_INIT_MASTERV", {"AUDI", "IMSV", "XXXX"}, 3},
    {"TARN_AUDIO_INIT_SFXV", {"AUDI", "ISXV", "XXXX"}, 3},
    {"TARN_AUDIO_INIT_MUSICV", {"AUDI", "IMUV", "XXXX"}, 3},
    {"TARN_AUDIO_INIT_VOXV", {"AUDI", "IVXV", "XXXX"}, 3},
    {"TARN_AUDIO_INIT_AMBIENCEV", {"AUDI", "IAMV", "XXXX"}, 3},
    {"TARN_AUDIO_MASTERV", {"AUDI", "MSTV", "XXXX"}, 3},
    {"TARN_AUDIO_SFXV", {"AUDI", "SFXV", "XXXX"}, 3},
    {"TARN_AUDIO_MUSICV", {"AUDI", "MUSV", "XXXX"}, 3},
    {"TARN_AUDIO_VOXV", {"AUDI", "VOXV", "XXXX"}, 3},
    {"TARN_AUDIO_AMBIENCEV", {"AUDI", "AMBV", "XXXX"}, 3},
    {"TARN_AUDIO_MUTE", {"AUDI", "MUTE", "XXXX"}, 3},
    {"TARN_AUDIO_SOUNDQUALITY", {"AUDI", "QUAL", "XXXX"}, 3},
    {"TARN_SPEAKER_MODE", {"AUDI", "SPKR", "XXXX"}, 3},
    {"TARN_AFFIX", {"TLM3", "AFIX", "XXXX"}, 0},
};

// Restricted mode's own list (the last name appears twice, as it always has).
const char* const kRestricted[] = {
    "TARN_GAMESTART",     "TARN_GAMEEXIT",        "TARN_LEVEL_START",      "TARN_LEVEL_END",
    "TARN_PLAYER_LEVELED", "TARN_LEVEL_WON",      "TARN_ALL_PCS_DIED",     "TARN_LOOT_PICKUP",
    "TARN_UPGRADE_BUY",   "TARN_WEAPON_BUY",      "TARN_CHAT_MESSAGE",     "TARN_CHAIN_LENGTH",
    "TARN_GAME_TYPE",     "TARN_CONTINUE_FIGHT",  "TARN_CASHOUT",          "TARN_NUM_PLAYERS",
    "TARN_LEVEL_DIFFICULTY", "TARN_CREATURE_COLLECTED", "TARN_ALL_PCS_DIED",
};

// Returns a pointer into kRows itself, not to a copy, because FindTelemetryEvent subtracts the
// table's start from it to get the row number.
const cRow* FindRow(const char* name)
{
    // strcmp must not be given a null pointer; a null name is treated as an unlisted one.
    if (name == nullptr)
        return nullptr;
    for (const cRow& row : kRows)
        if (std::strcmp(row.mName, name) == 0)
            return &row;
    return nullptr;
}

} // namespace

// The returned pointer refers to static storage, so it stays valid for the rest of the program,
// and repeated lookups of a name give the same address.
const cTelemetryEventInfo* FindTelemetryEvent(const char* name)
{
    static cTelemetryEventInfo infos[sizeof kRows / sizeof kRows[0]];
    // Initialising a static from a lambda runs the fill once, on the first call, whatever name
    // that call asks for. The language makes concurrent first callers wait until it is done, so
    // none sees a half-filled table.
    static const bool filled = [] {
        for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i)
            infos[i] = {kRows[i].mName,
                        {Code(kRows[i].mCodes[0]), Code(kRows[i].mCodes[1]), Code(kRows[i].mCodes[2])},
                        kRows[i].mContextClass};
        return true;
    }();
    (void)filled;
    const cRow* row = FindRow(name);
    // The two tables run in parallel: TARN_GAMEEXIT is the second row, so the difference is 1 and
    // infos[1] is its packed form.
    return row ? &infos[row - kRows] : nullptr;
}

// A result of 0 does not tell a listed event of class 0 from an unknown name; FindTelemetryEvent
// does, by returning null.
int32_t GetTelemetryContextClass(const char* name)
{
    const cRow* row = FindRow(name);
    return row ? row->mContextClass : 0;
}

// All three elements are written on every path, so the caller need not initialise them.
void GetTelemetryEventCodes(const char* name, uint32_t (&codes)[3])
{
    const cTelemetryEventInfo* info = FindTelemetryEvent(name);
    codes[0] = info ? info->mCodes[0] : Code("ERRO");
    codes[1] = info ? info->mCodes[1] : Code("UNKN");
    codes[2] = info ? info->mCodes[2] : Code("XXXX");
}

// The name listed twice does no harm, as the first match ends the search. Names containing
// "_local_" are not in the list, so a caller has to ask IsInternalTelemetryEvent about them
// separately.
bool IsRestrictedTelemetryEvent(const char* name)
{
    if (name == nullptr)
        return false;
    for (const char* listed : kRestricted)
        if (std::strcmp(listed, name) == 0)
            return true;
    return false;
}

bool IsInternalTelemetryEvent(const char* name)
{
    // The marker may stand anywhere in the name, but both underscores and the lower case are
    // required: "a_local_b" matches, "a_local" does not.
    return name != nullptr && std::strstr(name, "_local_") != nullptr;
}
