#pragma once
// Animation lists: entries by 32-bit id naming the animations that may play (grouped into
// weighted choices), how the animation ends, how fast it blends in, whether the creature may
// keep moving and which tool overlays it suppresses. Read from LineScript list files or from
// their binary cache ("tsla", big-endian numbers, names as a count and raw little-endian 16-bit
// characters); every entry of one load goes into one table ordered by id, a later entry of an
// id replacing the held one when its priority is at least as high.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace LineScript {
class Parser;
}
namespace Zo::IO {
class IStream;
}

constexpr uint32_t kAnimListMagic = 0x74736C61u; // "tsla"
constexpr uint32_t kAnimListCacheVersion = 10;
constexpr uint32_t kAnimListOldestCacheVersion = 5;
constexpr uint32_t kAnimListEndModeUndefined = 4;
constexpr const char* kAnimListErrorCaption = "AnimList parsing error!";

struct AnimListAnimation
{
    float durationScale = 1.0f;
    float duration = -1.0f; // seconds; -1 the animation's own length
    uint32_t id = 0;        // the animation resource's instance id
    std::u16string name;

    bool operator==(const AnimListAnimation&) const = default;
};

struct AnimListChoice
{
    std::vector<AnimListAnimation> animations;
    float probability = 1.0f; // cumulative, the last choice 1.0 (a weight while parsing)

    bool operator==(const AnimListChoice&) const = default;
};

struct AnimListEntry
{
    uint32_t id = 0xFFFFFFFFu;
    std::u16string name;
    float priority = 0.0f;
    float blendInTime = -1.0f;
    uint8_t idle = 0;
    uint8_t allowLocomotion = 0;
    uint8_t randomizeChoicePerLoop = 0;
    uint32_t disableToolOverlayMask = 0;
    uint32_t matchVariantForToolMask = 0;
    uint32_t endMode = kAnimListEndModeUndefined;
    std::vector<AnimListChoice> mChoices;

    bool operator==(const AnimListEntry&) const = default;
};

using AnimListTable = std::map<uint32_t, AnimListEntry>;

// The diagnostic-message hook the list loader reports to (text, caption); the program shows
// nothing. Tests install one to read the reports.
using AnimListReportHook = void (*)(const char* text, const char* caption, void* context);
void SetAnimListReportHook(AnimListReportHook hook, void* context);
void ReportAnimListProblem(const char* text);

// Stores the entry under its id unless the table holds one of a higher priority.
void StoreAnimListEntry(AnimListTable& table, const AnimListEntry& entry);

// The state of one load: the file-level priority carries over from file to file.
struct AnimListParseContext
{
    uint32_t tag = 0x02328502u;
    float priority = 0.0f;
    AnimListTable* table = nullptr;
    AnimListEntry entry;
    float weightSum = 0.0f;
    float durationScale = 1.0f;
    float duration = -1.0f;
};

// A LineScript parser set up for list files ("priority", "anim" and "anim2") over the context;
// the caller releases it (Release) when the load is done. Null when none can be made.
LineScript::Parser* CreateAnimListParser(AnimListParseContext& context);
// Parses one list file; an entry whose block fails is not stored, the rest of the file is
// dropped from there on. False on a script error.
bool ParseAnimListScript(LineScript::Parser& parser, Zo::IO::IStream* stream, const char* name);

// Reads a binary cache (all of it) into the table with the priority rule. A version outside 5
// to 10, or any count or length that runs past the bytes, leaves the table unchanged (false).
bool ReadAnimListCache(std::span<const uint8_t> bytes, AnimListTable& table);
// The binary cache of the table (version 10, entries in id order).
std::vector<uint8_t> WriteAnimListCache(const AnimListTable& table);
