#pragma once
// The console command "baker" ("Baker system management."): queues models for baking (by a
// key filter, or the model the active editor edits), and pauses or resumes the queue. The
// switches are declared in their help order; "-dumpProfs" and "-fastDevMode" are accepted and
// change nothing. A key filter is a key text (group "!" instance "." type) in which a missing
// part matches any value; when nothing matches, the parsed key itself is taken.

#include "app/script/linescript/Command.h"
#include "app/script/linescript/CommandArgs.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <vector>

namespace BlockData {

class cBlockDataManager;

inline constexpr const char* kBakerCommandName = "baker";

// The key of the model the active application mode edits; false without a mode or model.
using tEditedModelKey = bool (*)(Zo::ResourceKey& out);

class cBakerCommand final : public LineScript::Command
{
public:
    explicit cBakerCommand(cBlockDataManager& manager);
    void ParseLine(LineScript::Line& line) override;
    const char* GetDescription(int32_t mode) override;

    // Where the command finds the edited model's key (none: no key is collected).
    static void SetEditedModelKeySource(tEditedModelKey source);

private:
    void Print(const char* text);
    // The keys of the filter, or the edited model's; false when the run ends here.
    bool CollectKeys(std::vector<Zo::ResourceKey>& keys);

    cBlockDataManager& mManager;
    LineScript::CommandArgs mArgs;
    const char* mpKeyFilter = nullptr;
    int32_t mLimit = 0;
    bool mbProcessQueue = true;
    int32_t mFilterGroup = 0;
    int32_t mFilterInstance = 0;
};

} // namespace BlockData
