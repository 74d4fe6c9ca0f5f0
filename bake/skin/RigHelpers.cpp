/*
 * Picks one scale factor per part from its capability codes, and sorts parts into class groups
 * around a single root. The sorting works on a scratch list: List fills it with one class, Collect
 * pulls the descendants of a given part to its front, and Output copies a range of it to the
 * result. Each List call discards the previous contents, so entries needed later must be copied
 * out first. Class-1 parts below the root come last, after the range the counts cover.
 */
#include "bake/skin/RigHelpers.h"

#include "bake/PartCapabilityTable.h"
#include "editor/parts/ModelCentring.h"

#include <algorithm>

namespace Skinner {

namespace {

constexpr uint32_t kEyeId = 0xB00F0FE9u;
constexpr uint32_t kEarId = 0xB00F0FE5u;
constexpr uint32_t kMouthId = 0xB00F0FECu;
constexpr uint32_t kGrasperId = 0xB00F0FE2u;
constexpr uint32_t kFootId = 0xB00F0FEFu;

bool HasCode(const cSkinPartData& rig, const SkinPartRecord& record, uint32_t code)
{
    // A record's codes are a slice of the rig's shared array. The end is clamped to the array, and
    // a slice starting past it finds nothing.
    const size_t first = record.mCapabilityFirst;
    const size_t end = std::min(first + record.mCapabilityCount, rig.mCapabilityCodes.size());
    for (size_t c = first; c < end; ++c)
        if (rig.mCapabilityCodes[c] == code)
            return true;
    return false;
}

// The class groups being collected: the scratch list and its front, the children of each part.
class cClassOrder
{
public:
    cClassOrder(const RigPartClass* parts, int32_t count) : mParts(parts), mChildren(size_t(count))
    {
        // A part whose parent is out of range or itself becomes nobody's child, so no walk from
        // another part reaches it.
        for (int32_t i = 0; i < count; ++i)
            if (parts[i].mParent >= 0 && parts[i].mParent < count && parts[i].mParent != i)
                mChildren[size_t(parts[i].mParent)].push_back(uint32_t(i));
        mList.reserve(64);
    }

    // Starts a list of the parts of the class (the first part given leads it).
    void List(int16_t partClass, int32_t lead = -1, bool includeLead = true)
    {
        mList.clear();
        mFront = 0;
        if (lead >= 0 && includeLead)
            mList.push_back(uint32_t(lead));
        // Entries go in by index. The lead is skipped here so that it is not listed twice or, with
        // includeLead false, not listed at all.
        for (size_t i = 0; i < mChildren.size(); ++i)
            if (mParts[i].mClass == partClass && int32_t(i) != lead)
                mList.push_back(uint32_t(i));
        // The lead counts as already taken: Collect leaves it in place and out of its number, so
        // callers add 1 for it.
        if (lead >= 0 && includeLead)
            mFront = 1;
    }
    // Moves the descendants of n that are still in the list to its front, in depth-first
    // pre-order; their number.
    int32_t Collect(uint32_t n)
    {
        const size_t before = mFront;
        Visit(n, 0);
        return int32_t(mFront - before);
    }
    // The leading collected entries (from the start of the list).
    void Output(std::vector<uint32_t>& order, size_t from, size_t to) const
    {
        order.insert(order.end(), mList.begin() + std::ptrdiff_t(from), mList.begin() + std::ptrdiff_t(to));
    }
    const std::vector<uint32_t>& Entries() const { return mList; }
    size_t Front() const { return mFront; }

private:
    void Visit(uint32_t n, size_t depth)
    {
        // Ends the recursion if parents form a loop; a path without one cannot be longer than the
        // number of parts.
        if (depth > mChildren.size())
            return;
        for (uint32_t child : mChildren[n])
        {
            auto at = std::find(mList.begin() + std::ptrdiff_t(mFront), mList.end(), child);
            if (at != mList.end())
            {
                // Shifts the entries between the front and the match back by one, keeping their
                // order: {2, 5, 7, 9} with front 1 and child 7 becomes {2, 7, 5, 9} with front 2.
                std::rotate(mList.begin() + std::ptrdiff_t(mFront), at, at + 1);
                ++mFront;
            }
            // Goes on below children that are not in the list, so a class-2 part under a class-3
            // part is still found from the root.
            Visit(child, depth + 1);
        }
    }

    // Not owned: the parts must outlive this object.
    const RigPartClass* mParts;
    std::vector<std::vector<uint32_t>> mChildren;
    std::vector<uint32_t> mList;
    // Entries before this index are collected and are not searched again.
    size_t mFront = 0;
};

} // namespace

uint32_t GetCapabilityCode(uint32_t capabilityId)
{
    return PartCapabilities::GetCode(capabilityId);
}

void ScaleCapabilityParts(cSkinPartData& rig)
{
    struct Factor
    {
        uint32_t mCode;
        float mFactor;
    };
    const Factor table[] = {{GetCapabilityCode(kEyeId), 2.0f},
                            {GetCapabilityCode(kEarId), 1.2f},
                            {GetCapabilityCode(kMouthId), 1.4f},
                            {GetCapabilityCode(kGrasperId), 1.6f},
                            {GetCapabilityCode(kFootId), 1.5f}};
    if (table[0].mCode == 0)
        return;
    const int32_t count = int32_t(rig.mRecords.size());
    for (int32_t i = 0; i < count; ++i)
    {
        for (const Factor& entry : table)
        {
            // Code 0 stands for an id the table does not know; without the test it would match a
            // record code of 0.
            if (entry.mCode != 0 && HasCode(rig, rig.mRecords[size_t(i)], entry.mCode))
            {
                ScaleRecordLink(rig.mRecords.data(), count, i, entry.mFactor);
                // One factor per part: with both eye and foot it grows by 2, not by 2 * 1.5 = 3.
                break;
            }
        }
    }
}

void OrderPartsByClass(const RigPartClass* parts, int32_t count, std::vector<uint32_t>& order, int32_t* counts)
{
    order.clear();
    if (counts)
        std::fill(counts, counts + 4, 0);
    int32_t root = -1;
    for (int32_t i = 0; parts && i < count; ++i)
        if (parts[i].mParent == -1 && (root < 0 || parts[i].mClass > parts[root].mClass))
            root = i;
    // Null parts or no part with parent -1 leave root at -1; the order is then empty and the
    // counts are 0.
    if (root < 0 || parts[root].mClass <= 0)
        return;
    cClassOrder groups(parts, count);
    const uint32_t r = uint32_t(root);
    int32_t p = 0, q = 0, rr = 0, s = 0;
    // The class-1 parts hanging below everything output so far.
    auto finish = [&]() {
        groups.List(1);
        const std::vector<uint32_t> before(order);
        for (uint32_t n : before)
            groups.Collect(n);
        groups.Output(order, 0, groups.Front());
    };
    switch (parts[root].mClass)
    {
    case 5:
    {
        groups.List(5, root);
        groups.Collect(r);
        const std::vector<uint32_t>& spine = groups.Entries();
        p = 1;
        // The spine is the unbranched run from the root. With 0-1-2 in a row and 3 also under 0,
        // the list is 0, 1, 2, 3 and p stops at 3, because part 3's parent is not part 2; part 3
        // is left out.
        while (size_t(p) < groups.Front() && parts[spine[size_t(p)]].mParent == int16_t(spine[size_t(p) - 1]))
            ++p;
        // Copied because spine refers to the scratch list, which the next List call overwrites.
        const std::vector<uint32_t> chain(spine.begin(), spine.begin() + p);
        order = chain;
        groups.List(3);
        for (uint32_t n : chain)
            q += groups.Collect(n);
        const std::vector<uint32_t> limbs(groups.Entries().begin(), groups.Entries().begin() + q);
        order.insert(order.end(), limbs.begin(), limbs.end());
        groups.List(2);
        for (uint32_t n : chain)
            rr += groups.Collect(n);
        for (uint32_t n : limbs)
            s += groups.Collect(n);
        groups.Output(order, 0, groups.Front());
        finish();
        break;
    }
    case 4:
    {
        groups.List(3);
        q = groups.Collect(r);
        const std::vector<uint32_t> limbs(groups.Entries().begin(), groups.Entries().begin() + q);
        order = limbs;
        // The root leads the class-2 group here, so it follows the class-3 parts in the order.
        groups.List(2, root);
        rr = 1 + groups.Collect(r);
        for (uint32_t n : limbs)
            s += groups.Collect(n);
        groups.Output(order, 0, groups.Front());
        finish();
        break;
    }
    case 3:
    {
        groups.List(3, root);
        q = 1 + groups.Collect(r);
        groups.Output(order, 0, groups.Front());
        groups.List(2);
        const std::vector<uint32_t> limbs(order);
        for (uint32_t n : limbs)
            s += groups.Collect(n);
        groups.Output(order, 0, groups.Front());
        finish();
        break;
    }
    default:
    {
        groups.List(2, root);
        rr = 1 + groups.Collect(r);
        groups.Output(order, 0, groups.Front());
        // The root already leads the order; if it is of class 1 itself, listing it again would
        // output it twice.
        groups.List(1, root, false);
        const std::vector<uint32_t> heads(order);
        for (uint32_t n : heads)
            groups.Collect(n);
        groups.Output(order, 0, groups.Front());
        break;
    }
    }
    // Running ends of the groups. A class-4 root with two class-3 parts and one class-2 part below
    // it gives q = 2, rr = 2, s = 0, so counts are 0, 2, 4, 4.
    if (counts)
    {
        const int32_t classes = parts[root].mClass;
        if (classes == 5)
        {
            counts[0] = p;
            counts[1] = p + q;
            counts[2] = p + q + rr;
            counts[3] = p + q + rr + s;
        }
        else if (classes == 4)
        {
            counts[1] = q;
            counts[2] = q + rr;
            counts[3] = q + rr + s;
        }
        else if (classes == 3)
        {
            counts[1] = q;
            counts[2] = q;
            counts[3] = q + s;
        }
        else
        {
            counts[2] = rr;
            counts[3] = rr;
        }
    }
}

} // namespace Skinner
