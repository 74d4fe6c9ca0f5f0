#pragma once
// The token "NPCName" (any case) and two tests on a targeted NPC. One translator is registered
// with the program's detokenizer; the NPC name formatting points it at the NPC before it
// detokenizes. The NPC is kept as a handle and looked up at each use: an NPC destroyed
// meanwhile gives the empty name.

#include "ui/flash/manager/texts/CountedTokenTranslator.h"

#include <cstdint>

class cGameObject;

class cNpcNameTranslator final : public cCountedTokenTranslator
{
public:
    static constexpr uint32_t kNpcNameToken = 0x814F228F;

    // One reference, the caller's; null when it could not be allocated.
    static cNpcNameTranslator* Create();

    bool Translate(const std::u16string& token, std::u16string& out) override;
    void SetNpc(uint32_t handle) { mNpc = handle; }
    uint32_t GetNpc() const { return mNpc; }

private:
    cNpcNameTranslator() = default;
    uint32_t mNpc = 0;
};

// The object's localized name (the class's full name), empty without one.
std::u16string GetObjectDisplayName(const cGameObject& object);
// False without modifiers; true when one of its running modifiers is the elite one.
bool HasEliteModifier(cGameObject* object);
// True when the object has NPC data of kind 7.
bool IsNpcKind7(cGameObject* object);

// The program's one NPC name translator (made and registered by the game UI's set-up), or null.
cNpcNameTranslator* GetNpcNameTranslator();
void SetNpcNameTranslator(cNpcNameTranslator* translator);
