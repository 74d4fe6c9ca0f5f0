/*
 * Decides which records of an event list fire and turns a record into calls on the host.
 * RunEventList walks the packed records and gives those that pass its gates to the caller's
 * callback. RunEvent resolves a record's place, turn, size and scope targets, filters and places
 * the combinations of their entries, and hands each result to ExecuteEvent, which picks the action
 * by kind. The place pass has to come first, because the later passes start from the position and
 * random point it left in PlacedEvent.
 */
#include "animation/procedural/events/AnimEvents.h"

#include "Core/AxlKernel/io/ByteOrder.h"
#include "animation/procedural/events/EventPlacement.h"

#include <bit>
#include <cmath>

namespace ProceduralAnim::Events {

namespace {
constexpr uint32_t kSuppressible = 1u << 3;
constexpr uint32_t kTestPredicates = 1u << 24;
constexpr uint32_t kProbability = 1u << 25;
// A bit of the target word, unlike the three above, which belong to the flags word.
constexpr uint32_t kLinkRequired = 1u << 14;
} // namespace

// Walks the mask upwards and moves each selected bit to the next free output position. With mask
// 0x20007, flags 0x20003 keep bits 0 and 1 in place and bring bit 17 down to position 3, giving 1
// + 2 + 8 = 11.
uint32_t PackBits(uint32_t value, uint32_t mask)
{
    uint32_t out = 0;
    int32_t at = 0;
    for (int32_t bit = 0; bit < 32; ++bit)
        if (mask >> bit & 1)
            out |= (value >> bit & 1) << at++;
    return out;
}

// The offset is in bytes from the record's start and is not range checked, so the span given to
// the constructor must cover a full record.
uint32_t AnimEventView::Word(size_t offset) const
{
    return Zo::IO::LoadLittle32(mBytes + offset);
}

// Reinterprets the stored bits rather than converting the integer: 0x3F800000 reads as 1.0.
float AnimEventView::LevelThreshold() const
{
    return std::bit_cast<float>(Word(72));
}

float GetEventParameter(uint32_t flags, int32_t parameterClass, uint32_t raw, float fallback,
                        const std::function<bool(uint32_t key, float& value)>& channelValue)
{
    // Two type bits at 8 for class 0 and at 18 for any other class. Flags 0x200 give type 2 for
    // parameter 1, so its raw word is taken as float bits.
    const uint32_t type = (flags >> (parameterClass == 0 ? 8 : 18)) & 3;
    switch (type)
    {
    case 1:
        // Goes through a signed integer so that 0xFFFFFFFF becomes -1.0 and not about 4.29
        // billion.
        return float(int32_t(raw));
    case 2:
        return std::bit_cast<float>(raw);
    case 3:
    {
        // A separate local, so anything the callback wrote before returning false is dropped and
        // the fallback comes back untouched.
        float value = fallback;
        if (channelValue && channelValue(raw, value))
            return value;
        return fallback;
    }
    default:
        return fallback;
    }
}

int32_t RunEventList(std::span<const uint8_t> bytes, int32_t count, const EventListContext& context,
                     const std::function<void(const AnimEventView&)>& run)
{
    int32_t ran = 0;
    // Lives for the whole list, which makes record order matter for case -1. With context case 2,
    // records 1, 2, -1 run only the second; with -1 placed before 2, both of those run.
    bool caseMatched = false;
    for (int32_t i = 0; i < count; ++i)
    {
        // A slice that names records past the list runs nothing more.
        if (size_t(i + 1) * kAnimEventSize > bytes.size())
            break;
        const AnimEventView event(bytes.subspan(size_t(i) * kAnimEventSize, kAnimEventSize));
        const uint32_t flags = event.Flags();
        if (context.suppress && (flags & kSuppressible))
            continue;
        // Without a predicates callback, a record that asks for the test does not fire.
        if ((flags & kTestPredicates) &&
            !(context.predicates && context.predicates(event.ConditionMask(), event.ConditionValues())))
            continue;
        // A record passes when the level is below its threshold or its kind is in the mask. The
        // negated comparison sends a NaN down the mask route. Kind has four bits, so the shift
        // stays within 0 to 15.
        if (!(context.level < event.LevelThreshold()) && !(context.kindMask & (1u << event.Kind())))
            continue;
        const int32_t caseValue = event.CaseValue();
        if (caseValue != 0)
        {
            // Set before the probability draw, so a matching record that loses its draw still
            // blocks later -1 records.
            if (caseValue == context.caseValue)
                caseMatched = true;
            else if (caseValue == -1)
            {
                // Case -1 is the "none of the above" record. It needs a context case other than 0,
                // and no match so far.
                if (context.caseValue == 0 || caseMatched)
                    continue;
            }
            else
                continue;
        }
        if (flags & kProbability)
        {
            // No channel callback is given, so a type 3 parameter falls back to 1.0 just as type 0
            // does. A draw equal to p still fires, and without a random source the draw is 0.
            // Records stopped by an earlier gate use up no random number.
            const float p = GetEventParameter(flags, 1, event.Parameter2(), 1.0f, nullptr);
            const float r = context.random ? context.random() : 0.0f;
            if (r > p)
                continue;
        }
        run(event);
        ++ran;
    }
    return ran;
}

void ResolveEventTarget(const EventTargetSource& source, const uint32_t key[2], uint32_t targetWord, int32_t argA,
                        int32_t argB, EventTarget& out)
{
    // The reset leaves count 0, so a case that merely breaks yields no combination. Only joints[0]
    // starts as -1; the other slots are zero.
    out = EventTarget();
    const uint32_t type = targetWord & 0xF;
    const bool linkRequired = (targetWord & kLinkRequired) != 0;
    const bool linked = source.linkMode == 2;
    auto find = [&](const void* instance, const uint32_t* k) {
        out.instance = instance;
        // Set even when nothing is found: an empty list has count 0 and does not turn into a
        // single target.
        out.multi = true;
        out.jointCount = instance && source.findJoints ? source.findJoints(instance, k, out.joints) : 0;
        // This limits the count, not the writing: findJoints itself must stay within
        // kMaxTargetJoints entries.
        out.jointCount = out.jointCount < 0 ? 0 : (out.jointCount > kMaxTargetJoints ? kMaxTargetJoints : out.jointCount);
        out.count = out.jointCount;
    };
    switch (type)
    {
    case 1:
        out.instance = source.instance;
        out.count = 1;
        break;
    case 2:
        out.instance = source.instance;
        out.joints[0] = argA;
        out.count = 1;
        break;
    case 3:
        out.instance = source.instance;
        out.joints[0] = argB;
        // Here -1 means there is no joint and so no target, while type 2 accepts argA as it is.
        out.count = argB == -1 ? 0 : 1;
        break;
    case 4:
        find(source.instance, key);
        break;
    case 5:
    case 6:
    case 7:
    case 8:
        // Without a link these types give one combination with a null instance, or none if the
        // link is required. Type 8 reads the bit the other way round: unlinked it still gives one,
        // and linked it gives none.
        if (!linked)
        {
            out.count = (type == 8 || !linkRequired) ? 1 : 0;
            break;
        }
        if (!source.linkedInstance || (type == 8 && linkRequired))
            break;
        if (type == 7)
        {
            // The linked instance as a whole, with joint -1. The other types here search its
            // joints, type 6 by the event's own key and types 5 and 8 by the link key.
            out.instance = source.linkedInstance;
            out.count = 1;
        }
        else
            find(source.linkedInstance, type == 6 ? key : source.linkKey);
        break;
    case 9:
        out.count = 1;
        break;
    default:
        break;
    }
    // The instance-state tests: 1 wants the byte set (and an instance), 2 clear (or none).
    const int32_t shifts[3] = {22, 24, 26};
    for (int32_t which = 0; which < 3 && out.count > 0; ++which)
    {
        const uint32_t test = (targetWord >> shifts[which]) & 3;
        if (test != 1 && test != 2)
            continue;
        // A null instance or a missing callback counts as clear, so test 1 rejects it and test 2
        // accepts it. Values 0 and 3 test nothing.
        const bool set = out.instance && source.stateByte && source.stateByte(out.instance, which);
        // Only count is cleared; jointCount keeps its old value, so readers must check count
        // first, as Entries does.
        if ((test == 1 && !set) || (test == 2 && set))
            out.count = 0;
    }
}

// Target word 0x30 selects mode 3: with selector 4 only joint 4 passes, and with selector -1 each
// entry does. When the place target itself is filtered, entry and placeJoint are the same joint,
// so mode 5 passes it and mode 6 rejects it.
bool EntryPasses(uint32_t targetWord, int32_t i, int32_t entry, int32_t selector, int32_t placeJoint)
{
    switch ((targetWord >> 4) & 7)
    {
    case 0:
        return true;
    case 1:
        return i == 0;
    case 2:
        return i != 0;
    case 3:
        return selector == -1 || entry == selector;
    case 4:
        return selector == -1 || entry != selector;
    case 5:
        return entry == placeJoint;
    case 6:
        return entry != placeJoint;
    default:
        return false;
    }
}

void ExecuteEvent(const AnimEventView& event, const PlacedEvent& at, IEventActions& actions)
{
    const uint32_t flags = event.Flags();
    // Channel keys are read on the place target's instance and joint, also for kinds that act on
    // the scope.
    const auto channel = [&](uint32_t key, float& value) {
        return actions.ChannelValue(at.instance, at.joint, key, value);
    };
    const auto parameter1 = [&](float fallback) { return GetEventParameter(flags, 0, event.Parameter1(), fallback, channel); };
    const auto parameter2 = [&](float fallback) { return GetEventParameter(flags, 1, event.Parameter2(), fallback, channel); };
    const bool all = (flags & (1u << 22)) != 0;
    switch (event.Kind())
    {
    case 0:
        if (event.NameSlot() != 0)
            actions.PlaySound(event, event.NameSlot(), at, (flags & (1u << 10)) != 0);
        break;
    case 1:
        actions.CreateEffect(event, at);
        break;
    case 2:
        actions.AppendOutput(event.Id(), at.joint, event.Parameter1());
        break;
    case 3:
    {
        if (!at.hasScope || !at.scopeInstance)
            break;
        const float* d = at.secondPoint;
        // The second point serves as a direction. A zero or NaN length fails the test below, which
        // keeps the division defined.
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (!(length > 0))
            break;
        const float strength = parameter1(200.0f);
        // Only the direction counts, not its length: (0, 3, 4) with the default strength 200 gives
        // (0, 120, 160).
        const float force[3] = {strength * d[0] / length, strength * d[1] / length, strength * d[2] / length};
        actions.PushImpulse(at.scopeInstance, at.scopeJoint, force, 1.5f);
        break;
    }
    case 4:
        actions.StopEventInstances(event.InstanceTag(), all);
        break;
    case 5:
        actions.SetEventInstanceValue(event.InstanceTag(), all, event.Parameter1());
        break;
    case 6:
        actions.SetAudioProperty(event.Id(), parameter1(0.0f));
        break;
    case 7:
        if (at.instance && at.joint >= 0)
            actions.FootStep(at.instance, at.joint, parameter1(0.0f));
        break;
    case 8:
    {
        // A slot that is no number within the integers selects nothing.
        const float slot = parameter1(0.0f);
        // The upper bound is strict because 2147483648 is one past the largest int32_t, and
        // casting a float outside the range is undefined. NaN fails both comparisons.
        if (event.NameSlot() != 0 && slot >= -2147483648.0f && slot < 2147483648.0f)
            actions.SelectGait(event.NameSlot(), int32_t(slot), parameter2(1.0f));
        break;
    }
    case 9:
    {
        // Parameters travel as raw words without decoding by type bits, and joint -1 is sent as
        // 0xFFFFFFFF.
        const uint32_t words[6] = {event.Id(), event.NameSlot(), actions.OwnerWord(), uint32_t(at.joint),
                                   event.Parameter1(), event.Parameter2()};
        actions.PostMessage(words);
        break;
    }
    case 11:
        // Parameter 2 read with parameter 1's type bits.
        actions.Callback(event.Id(), parameter1(0.0f), GetEventParameter(flags, 0, event.Parameter2(), 0.0f, channel));
        break;
    default:
        break;
    }
}

namespace {

// The word comparison includes the filter and placement bits, so equal targets yield the same
// entries and one result can serve both.
bool SameTarget(const AnimEventView& e, int32_t a, int32_t b)
{
    return e.TargetWord(a) == e.TargetWord(b) && e.TargetKey(a, 0) == e.TargetKey(b, 0) &&
           e.TargetKey(a, 1) == e.TargetKey(b, 1);
}

// The entries of a target a pass visits: each list entry of a multi list, else the one
// entry standing for the binding's own index.
int32_t Entries(const EventTarget& t) { return t.count <= 0 ? 0 : (t.multi ? t.jointCount : 1); }

} // namespace

int32_t RunEvent(const AnimEventView& event, const EventTargetSource& source, const PlacementInstance* own,
                 int32_t argA, int32_t argB, int32_t index, IEventHost& host)
{
    constexpr int32_t kPlace = 0, kTurn = 1, kSize = 2, kScope = 3;
    auto resolve = [&](int32_t which, EventTarget& out) {
        const uint32_t key[2] = {event.TargetKey(which, 0), event.TargetKey(which, 1)};
        ResolveEventTarget(source, key, event.TargetWord(which), argA, argB, out);
    };
    EventTarget scope, place, turn, size;
    resolve(kScope, scope);
    resolve(kPlace, place);
    const bool turnIsPlace = SameTarget(event, kTurn, kPlace);
    if (!turnIsPlace)
        resolve(kTurn, turn);
    const bool sizeIsPlace = SameTarget(event, kSize, kPlace);
    // Place is preferred: when all three targets match, size comes from the place pass.
    const bool sizeIsTurn = !sizeIsPlace && SameTarget(event, kSize, kTurn);
    if (!sizeIsPlace && !sizeIsTurn)
        resolve(kSize, size);
    const EventTarget& turnTarget = turnIsPlace ? place : turn;
    const EventTarget& sizeTarget = sizeIsPlace ? place : (sizeIsTurn ? turnTarget : size);
    const uint32_t flags = event.Flags();
    // Exactly one pass fills the second point: the turn pass if bit 15 is set and turn is a target
    // of its own, otherwise the place pass.
    const bool secondFromPlace = !((flags & (1u << 15)) && !turnIsPlace);
    const int32_t selector = host.JointSelector();
    // Decoded for placement before any joint is known, hence the null instance and joint -1.
    // ExecuteEvent decodes it again on the placed joint, with a fallback chosen by kind.
    const float parameter1 = GetEventParameter(flags, 0, event.Parameter1(), 1.0f,
                                               [&](uint32_t key, float& v) { return host.ChannelValue(nullptr, -1, key, v); });
    auto passes = [&](const EventTarget& t, int32_t which, int32_t i, int32_t placeJoint) {
        // A list is filtered by position in the list, a single target by the binding's index. Mode
        // 1 on a single target therefore passes only for binding 0.
        const int32_t at = t.multi ? i : index;
        return EntryPasses(event.TargetWord(which), at, t.joints[t.multi ? i : 0], selector, placeJoint);
    };
    auto placeInto = [&](const EventTarget& t, int32_t which, int32_t entry, PlacedEvent& at, bool position,
                         bool second, bool orientation, bool scale) {
        // Position and motion are given storage even when unwanted; these scratch arrays keep such
        // a pass from overwriting earlier results.
        float ignoredPosition[3], ignoredMotion[3];
        PlacementOutputs out;
        out.position = position ? at.position : ignoredPosition;
        out.motion = second ? at.secondPoint : ignoredMotion;
        out.orientation = orientation ? at.orientation : nullptr;
        out.scale = scale ? &at.scale : nullptr;
        out.randomPoint = at.randomPoint;
        // A random point is drawn by the placement of the position, later passes reuse it.
        return PlaceEventTarget(position, flags, event.TargetWord(which), &parameter1, own,
                                host.Placement(t.instance), entry, out, at.position, at.secondPoint);
    };

    int32_t executed = 0;
    for (int32_t p = 0; p < Entries(place); ++p)
    {
        const int32_t placeJoint = place.joints[place.multi ? p : 0];
        if (!passes(place, kPlace, p, placeJoint))
            continue;
        PlacedEvent base;
        base.instance = place.instance;
        base.joint = placeJoint;
        if (!placeInto(place, kPlace, placeJoint, base, true, secondFromPlace, turnIsPlace, sizeIsPlace))
            continue;
        // A turn target of its own without entries gives zero turns, so the event does not run for
        // this place entry. Size behaves the same way below.
        const int32_t turns = turnIsPlace ? 1 : Entries(turnTarget);
        for (int32_t t = 0; t < turns; ++t)
        {
            // Each level works on a copy, so one entry's placement does not leak into the next.
            PlacedEvent turned = base;
            if (!turnIsPlace)
            {
                const int32_t joint = turnTarget.joints[turnTarget.multi ? t : 0];
                if (!passes(turnTarget, kTurn, t, placeJoint) ||
                    !placeInto(turnTarget, kTurn, joint, turned, false, !secondFromPlace, true, sizeIsTurn))
                    continue;
            }
            const int32_t sizes = (sizeIsPlace || sizeIsTurn) ? 1 : Entries(sizeTarget);
            for (int32_t z = 0; z < sizes; ++z)
            {
                PlacedEvent sized = turned;
                if (!sizeIsPlace && !sizeIsTurn)
                {
                    const int32_t joint = sizeTarget.joints[sizeTarget.multi ? z : 0];
                    if (!passes(sizeTarget, kSize, z, placeJoint) ||
                        !placeInto(sizeTarget, kSize, joint, sized, false, false, false, true))
                        continue;
                }
                const int32_t kind = event.Kind();
                if ((kind == 1 || kind == 3) && Entries(scope) > 0)
                {
                    for (int32_t s = 0; s < Entries(scope); ++s)
                    {
                        const int32_t joint = scope.joints[scope.multi ? s : 0];
                        if (!passes(scope, kScope, s, placeJoint))
                            continue;
                        PlacedEvent scoped = sized;
                        scoped.hasScope = true;
                        scoped.scopeInstance = scope.instance;
                        scoped.scopeJoint = joint;
                        ExecuteEvent(event, scoped, host);
                        ++executed;
                    }
                    // Skips the plain call below even when the scope filter rejected all entries,
                    // so nothing runs for this combination.
                    continue;
                }
                ExecuteEvent(event, sized, host);
                // Counts calls to ExecuteEvent, including those that end up doing nothing. If all
                // entries pass, 2 place and 3 turn entries with a shared size give 6, or 12 for
                // kind 1 with 2 scope entries.
                ++executed;
            }
        }
    }
    return executed;
}

} // namespace ProceduralAnim::Events
