#pragma once
// Zo::Input::BindingTable: input ids with modifier conditions mapped to 32-bit commands,
// and chords of several commands.

#include "Core/AxlKernel/input/InputDevice.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Zo::Input {

// Value bits of a binding beyond the modifier bits.
inline constexpr uint16_t kBindingContinuous = 0x0400; // "cont"
inline constexpr uint16_t kBindingNegated = 0x0800;    // '-' before the command
inline constexpr uint16_t kBindingPartial = 0x2000;    // "partial"; ignored when matching

struct Binding
{
    uint32_t mInputId;
    int32_t mCommand;
    uint16_t mValue;
    uint16_t mMask;
    uint32_t mExtra; // a chord id, 0 when none
};

struct Chord
{
    uint32_t mId;
    uint32_t mMembers[4]; // missing members are 0
};

// What a lookup asks: an input id and the state word (modifier bits and more).
struct BindingQuery
{
    uint32_t mInputId;
    uint16_t mState;
};

class BindingTable
{
public:
    static constexpr size_t kMaxChordMembers = 4;

    virtual ~BindingTable() = default;
    // The command of the first binding of the query's id whose condition holds (its value
    // and extra stored), or 0.
    virtual int32_t FindBinding(const BindingQuery& query, uint16_t* value, uint32_t* extra);
    // The command of the first continuous binding of the query's id, whatever the state, or 0.
    virtual int32_t FindContinuousBinding(const BindingQuery& query, uint16_t* value);
    // True when every non-zero member of the first chord with the id is the id of some event.
    virtual bool IsChordDown(uint32_t chordId, const InputEvent* events, size_t eventCount) const;

    void AddBinding(const Binding& binding);
    // The next binding after 'after' (or from the start) with the command; null when none.
    Binding* FindByCommand(int32_t command, const Binding* after = nullptr);
    void AddChord(uint32_t id, const uint32_t* members, size_t count);

    const std::vector<Binding>& GetBindings() const { return mBindings; }
    const std::vector<Chord>& GetChords() const { return mChords; }
    // Restores the lookup order when bindings were added since the last sort.
    void Sort();

private:
    std::vector<Binding> mBindings;
    std::vector<Chord> mChords;
    bool mNeedsSorting = false;
};

} // namespace Zo::Input
