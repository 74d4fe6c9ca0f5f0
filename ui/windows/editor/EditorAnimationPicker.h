#pragma once
// Chooses the animation with which the creature in the editor reacts to an edit. The picker
// holds every reaction choice (a property list of kChoiceGroup) and, for an event, picks at
// random among the choices that name the event and fit the creature, preferring those whose
// animation was not played lately. The editor makes a new picker for each creature it edits
// with reactions on. Fractions come from the program-wide float generator. Main thread only.
//
// A choice's properties: kPropEvents (key array: the event ids, each key's instance),
// kPropRequiredParts (key array: parts the creature must all have, among its flagged parts),
// kPropEventParts (key array: the event's own part must match one, when the event has a part),
// kPropAnimation (uint32), kPropCode (string8, up to four characters), kPropFlag (bool).

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <vector>

class cPropertyList;
class IPropertyManager;
class IRecentAnimations;
class IReactionCreature;
class IReactionPart;
class ResourceManager;

namespace OV::Editor {

struct sReactionEvent
{
    uint32_t mId = 0;
    IReactionPart* mpPart = nullptr;          // may be null
    IReactionCreature* mpCreature = nullptr;  // null: the part's creature
    uint32_t mAnimationId = 0;                // kExplicitEvent only
};

struct sReactionResult
{
    uint32_t mAnimationId = 0;
    uint32_t mCode = 0; // up to four characters, the first in the lowest byte
    uint8_t mFlag = 1;
};

class cEditorAnimationPicker
{
public:
    static constexpr uint32_t kChoiceType = 0x00B1B104u;
    static constexpr uint32_t kChoiceGroup = 0x40606300u;
    static constexpr uint32_t kExplicitEvent = 0x248DCA26u;
    static constexpr uint32_t kAppReactionsProperty = 55;

    static constexpr uint32_t kPropEvents = 0xF150FFB0u;
    static constexpr uint32_t kPropRequiredParts = 0xFF50F753u;
    static constexpr uint32_t kPropEventParts = 0xE99ED6FFu;
    static constexpr uint32_t kPropAnimation = 0x029EB123u;
    static constexpr uint32_t kPropCode = 0xF711981Fu;
    static constexpr uint32_t kPropFlag = 0x654234DBu;

    cEditorAnimationPicker() = default;
    ~cEditorAnimationPicker();
    cEditorAnimationPicker(const cEditorAnimationPicker&) = delete;
    cEditorAnimationPicker& operator=(const cEditorAnimationPicker&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();

    // Every choice list of the group, through the App's resource and property managers.
    void LoadChoices();
    void LoadChoices(ResourceManager* resources, IPropertyManager* properties);
    // Appends a choice (the picker takes a reference).
    void AddChoice(cPropertyList* choice);
    size_t GetChoiceCount() const { return mChoices.size(); }

    // False, with animation id 0, when nothing fits or reactions are off (App property 55).
    bool PickAnimation(const sReactionEvent& event, sReactionResult& result, const IRecentAnimations* recent) const;

private:
    bool IsCandidate(const cPropertyList* choice, const sReactionEvent& event,
                     const IReactionCreature* creature) const;

    int32_t mRefCount = 0;
    std::vector<cPropertyList*> mChoices;
};

} // namespace OV::Editor
