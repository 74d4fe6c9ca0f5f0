#pragma once
// ConfigScriptState: what the configuration scripts read and write while they run: the
// graphics vendor and device the vendor and card blocks compare with, the card that matched,
// how alerts are shown, the options with their settings, and the machine facts. It is the
// command context of every configuration command.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class cPropertyList;

// One player-selectable option: numbered settings, each a property list merged into the App
// properties when selected, with extra lists merged into other property lists.
struct OptionRecord
{
    // (group, instance) of a property list of the property manager.
    using ListKey = std::pair<uint32_t, uint32_t>;
    using ExtraLists = std::map<ListKey, cPropertyList*>;

    OptionRecord() = default;
    OptionRecord(const OptionRecord&) = delete;
    OptionRecord& operator=(const OptionRecord&) = delete;
    ~OptionRecord() { ClearSettings(); }

    // Releases every setting and extra list; the arrays become empty.
    void ClearSettings();
    // Grows both arrays to count entries (new settings null, new maps empty).
    void Resize(size_t count);
    int32_t GetSettingCount() const { return int32_t(mSettings.size()); }

    uint32_t mId = 0;
    int32_t mDefault = 0;
    int32_t mCurrent = 0;
    std::vector<cPropertyList*> mSettings; // one reference each; entries may be null
    std::vector<ExtraLists> mExtraLists;   // one reference per list
};

struct ConfigScriptState
{
    static constexpr uint32_t kTag = 0x021566AA;
    static constexpr size_t kTextFactCount = 15;
    static constexpr size_t kNumericFactCount = 37;

    // The first option of the id, or null.
    OptionRecord* FindOption(uint32_t id);
    OptionRecord* CurrentOption();
    // Appends an option; returns it.
    OptionRecord& AddOption(uint32_t id, int32_t defaultIndex, int32_t current);

    uint32_t mTag = kTag;
    uint32_t mVendorId = 0;
    uint32_t mDeviceId = 0;
    bool mbIdsOverridden = false;
    bool mbCardFound = false;
    std::string mCurrentVendor;
    std::string mMatchedVendor;
    std::string mMatchedCard;
    bool mbTreatWarningsAsVisible = false;
    bool mbErrorRaised = false;
    bool mbShowWarnings = true;
    bool mbShowErrors = true;
    std::vector<std::unique_ptr<OptionRecord>> mOptions;
    int32_t mOptionIndex = -1;
    int32_t mSettingIndex = -1;
    std::vector<std::string> mTextFacts;
    std::vector<float> mNumericFacts;
};
