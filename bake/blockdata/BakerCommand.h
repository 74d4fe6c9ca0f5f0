#pragma once
// The console command "baker" ("Baker system management."): queues models for baking (by a
// key filter, or the model the active editor edits), and pauses or resumes the queue. The
// switches are declared in their help order; "-dumpProfs" and "-fastDevMode" are accepted and
// change nothing. A key filter is a key text (group "!" instance "." type) in which a missing
// part matches any value; when nothing matches, the parsed key itself is taken. "-rtts" prints
// the render-target list, "-flush" drops the cached mesh lists and models, and
// "-testDescribeBlocks" evaluates the box of every part of the part groups (printing nothing; a
// trace line tells how many parts it measured).
// "-show" with "-bake" switches to the model viewer mode.

#include "app/script/linescript/Command.h"
#include "app/script/linescript/CommandArgs.h"

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "bake/blockdata/BlockDataRecord.h"

#include <cstdint>
#include <vector>

class IBlockDataManager;

namespace BlockData {

class cBlockDataManager;

inline constexpr const char* kBakerCommandName = "baker";
// The mode "-show" switches to after queuing: the model viewer.
inline constexpr uint32_t kModelViewerModeId = 0x00B44A3Fu;

// The key of the model the active application mode edits; false without a mode or model.
using tEditedModelKey = bool (*)(Zo::ResourceKey& out);

// The flags the bounds check creates its parts with.
inline constexpr uint32_t kBoundsCheckPartFlags = 14;

// One deformation handle of a part: its value, then where it sits.
struct sPartHandleRecord
{
    float mValue = 0.0f;
    float mRotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float mPosition[3] = {0, 0, 0};
    float mScale = 1.0f;
};

// Where the bounds check gets its parts.
class IBakerPartSource
{
public:
    // The part of the key made with the flags; null when none can be made.
    virtual void* CreatePart(const Zo::ResourceKey& key, uint32_t flags) = 0;
    // Writes the part's deformation handles over the first records (at most count); the number
    // written.
    virtual int32_t GetHandles(void* part, sPartHandleRecord* records, int32_t count) = 0;
    virtual void ReleasePart(void* part) = 0;
    // The check has made and released all its parts: what the source held for them can go.
    virtual void EndCheck() {}

protected:
    ~IBakerPartSource() = default;
};

// For each group of kPartGroups (in their order), each key the resource manager lists in it: the part is
// made, its handles read into kMaxBoundsCheckHandles default records, and its box evaluated
// from the empty box with the first value of each handle read; then the part is released.
// The source hears the check's end. Returns the number of parts measured (keys whose part could be made).
inline constexpr int32_t kMaxBoundsCheckHandles = 32;
int32_t CheckPartBounds(IBakerPartSource& parts, IBlockDataManager& blocks);

class cBakerCommand final : public LineScript::Command
{
public:
    explicit cBakerCommand(cBlockDataManager& manager);
    void ParseLine(LineScript::Line& line) override;
    const char* GetDescription(int32_t mode) override;

    // Where the command finds the edited model's key (none: no key is collected).
    static void SetEditedModelKeySource(tEditedModelKey source);
    // Where "-testDescribeBlocks" gets its parts (none: the switch does nothing).
    static void SetPartSource(IBakerPartSource* source);

private:
    void Print(const char* text);
    // The keys of the filter, or the edited model's; false when the run ends here.
    bool CollectKeys(std::vector<Zo::ResourceKey>& keys);
    // Switches the application to the model viewer; a trace line when there is none.
    void ShowInModelViewer();

    cBlockDataManager& mManager;
    LineScript::CommandArgs mArgs;
    const char* mpKeyFilter = nullptr;
    int32_t mLimit = 0;
    bool mbProcessQueue = true;
    int32_t mFilterGroup = 0;
    int32_t mFilterInstance = 0;
};

} // namespace BlockData
