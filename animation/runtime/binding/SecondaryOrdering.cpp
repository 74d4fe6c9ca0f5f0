/*
 * Marks blocks, once per distinct pass mask, as driven, followed, following or position-writing,
 * and gives up early with the smoothing flag when those marks already rule out an order. Otherwise
 * the records of blocks that follow nothing move to the front, the remaining ones are split into
 * one record per pass, and a walk along the follow relations of each pass yields the order in
 * which its blocks are placed. One partition helper does the moving and keeps an array of mask
 * classes in step with the records.
 */
#include "animation/runtime/binding/SecondaryOrdering.h"

#include "animation/runtime/binding/AnimBinding.h"
#include "animation/runtime/clips/AnimTrace.h"
#include "animation/runtime/rigs/CreatureRig.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

// The position and follows marks are set only on a block that also gets the driven mark, so a
// value of exactly kMarkSecondary means followed but not driven.
constexpr uint16_t kMarkDriven = 1;
constexpr uint16_t kMarkSecondary = 2;
constexpr uint16_t kMarkPos = 4;
constexpr uint16_t kMarkFollows = 8;

// Partitions [first, last) so that the records for which keep holds come first, swapping from
// both ends (the classes move with their records); returns the end of the kept ones.
template <class Keep>
size_t PartitionFromBothEnds(std::vector<BindingRecord>& records, std::vector<uint32_t>& classes, size_t first,
                             size_t last, Keep keep)
{
    // Records in [first, i) are known to pass keep and those in [j, last) to fail it. Order within
    // a side is not preserved: keeping only C of A, B, C gives C, B, A.
    size_t i = first;
    size_t j = last;
    while (i < j)
    {
        if (keep(records[i], classes[i]))
            ++i;
        else if (!keep(records[j - 1], classes[j - 1]))
            --j;
        else
        {
            // Reached only when i fails and j - 1 passes, so these are two different records.
            std::swap(records[i], records[j - 1]);
            std::swap(classes[i], classes[j - 1]);
            ++i;
            --j;
        }
    }
    return i;
}

// Leaves the records as they are at that moment. A call from the pass walk comes after the split,
// so they then stay split and possibly partly rearranged.
void Smooth(cAnimBinding& binding, const char* message)
{
    AnimTrace("%s", message);
    binding.bindingFlags |= kBindingSmoothed;
}

} // namespace

void OrderSecondaryDependencies(const cCreatureRig& rig, cAnimBinding& binding, uint32_t start)
{
    // Set before any check, so the flag is present after the early returns too.
    binding.bindingFlags |= kBindingOrdered;
    std::vector<BindingRecord>& records = binding.records;
    const size_t total = records.size();
    const uint32_t n = uint32_t(std::min<size_t>(rig.blocks.size(), size_t(kRigMaxBlocks)));
    if (start > total)
        return;

    // Records with the same pass mask share the class of the first of them.
    std::vector<uint32_t> classes(total);
    // The size argument is evaluated before the insertion, so a new mask takes the next class and
    // a known one keeps its own: masks 1, 2, 1 give classes 0, 1, 0.
    std::map<uint64_t, uint32_t> classOfMask;
    for (size_t r = 0; r < total; ++r)
        classes[r] = classOfMask.emplace(records[r].passMask, uint32_t(classOfMask.size())).first->second;
    const uint32_t classCount = uint32_t(classOfMask.size());
    std::vector<uint16_t> marks(size_t(classCount) * n, 0);
    auto mark = [&](uint32_t cls, uint32_t block) -> uint16_t& { return marks[size_t(cls) * n + block]; };

    for (size_t r = start; r < total; ++r)
    {
        BindingRecord& record = records[r];
        if (record.block < n)
        {
            mark(classes[r], record.block) |= kMarkDriven;
            if (record.recordFlags & kBindingWritesPos)
                mark(classes[r], record.block) |= kMarkPos;
        }
        if (record.secondaryBlock >= n)
            continue;
        if (record.recordFlags & kBindingSecondaryIsChannel)
        {
            // The field is reused for the result, so the channel index is saved first. The first
            // record of that channel covering all of this record's passes wins, records before
            // start included; without a match the record follows nothing.
            const uint8_t channel = record.secondaryBlock;
            record.secondaryBlock = kBindingNoBlock;
            for (const BindingRecord& other : records)
                if (other.channel == channel && (other.passMask & record.passMask) == record.passMask)
                {
                    record.secondaryBlock = other.block;
                    break;
                }
            record.recordFlags &= uint8_t(~kBindingSecondaryIsChannel);
        }
        if (record.secondaryBlock < n && record.block < n)
        {
            mark(classes[r], record.block) |= kMarkFollows;
            // The followed block is marked in the follower's class, not in the class of the record
            // that drives it.
            mark(classes[r], record.secondaryBlock) |= kMarkSecondary;
        }
    }

    bool anyFree = false;
    for (uint32_t block = 0; block < n; ++block)
        for (uint32_t cls = 0; cls < classCount; ++cls)
        {
            const uint16_t m = mark(cls, block);
            if (m == kMarkSecondary)
                return Smooth(binding, "This animation has channels that target a secondary that isn't keyed; will use "
                                       "smoothing to decouple.\n");
            if ((m & kMarkDriven) && (m & (kMarkSecondary | kMarkPos)) == kMarkSecondary)
                return Smooth(binding, "This animation has channels that target a secondary that doesn't have POS key "
                                       "data; will use smoothing to decouple.\n");
            // One free block in any class is enough here; a cycle elsewhere is left to the pass
            // walk.
            if ((m & kMarkDriven) && !(m & kMarkFollows))
                anyFree = true;
        }
    if (!anyFree)
        return Smooth(binding, "This animation has a secondary depedency cycles; will use smoothing to decouple.\n");

    // The mark decides, not the record's own secondary: when one record of a block follows
    // something, all records of that block in the class count as dependent.
    auto independent = [&](const BindingRecord& record, uint32_t cls) {
        return record.block >= n || !(mark(cls, record.block) & kMarkFollows);
    };
    const size_t dependentStart = PartitionFromBothEnds(records, classes, start, total, independent);

    // Each dependent record keeps its lowest pass bit; a copy takes each other bit.
    uint64_t passes = 0;
    // Fixed before copies are appended, so a copy with its single bit is not visited again.
    const size_t dependentEnd = records.size();
    for (size_t r = dependentStart; r < dependentEnd; ++r)
    {
        const uint64_t mask = records[r].passMask;
        passes |= mask;
        if (mask == 0)
            continue;
        // Isolates the lowest set bit. Mask 0b101 keeps 0b001 here and gets one copy with 0b100.
        const uint64_t lowest = mask & (~mask + 1);
        records[r].passMask = lowest;
        for (uint64_t rest = mask & ~lowest; rest; rest &= rest - 1)
        {
            BindingRecord copy = records[r];
            copy.passMask = rest & (~rest + 1);
            records.push_back(copy);
            classes.push_back(classes[r]);
        }
    }

    // Row b lists the distinct followers of block b. Only rowLength is reset between passes;
    // entries beyond it are stale.
    std::vector<uint8_t> followers(size_t(n) * n);
    std::vector<uint32_t> rowLength(n);
    std::vector<uint32_t> inDegree(n);
    std::vector<uint8_t> ready;
    std::vector<uint8_t> released;
    size_t groupStart = dependentStart;
    for (uint64_t rest = passes; rest; rest &= rest - 1)
    {
        const uint64_t bit = rest & (~rest + 1);
        std::fill(rowLength.begin(), rowLength.end(), 0u);
        std::fill(inDegree.begin(), inDegree.end(), 0u);
        ready.clear();
        released.clear();
        uint32_t outstanding = 0;
        for (size_t r = dependentStart; r < records.size(); ++r)
        {
            const BindingRecord& record = records[r];
            if (!(record.passMask & bit) || record.secondaryBlock >= n || record.block >= n)
                continue;
            uint8_t* row = &followers[size_t(record.secondaryBlock) * n];
            uint32_t& length = rowLength[record.secondaryBlock];
            // Skipping a repeated pair also keeps each row within its n entries.
            if (std::find(row, row + length, record.block) != row + length)
                continue;
            row[length++] = record.block;
            ++inDegree[record.block];
            ++outstanding;
        }
        auto release = [&](uint32_t block) {
            uint8_t* row = &followers[size_t(block) * n];
            for (uint32_t i = 0; i < rowLength[block]; ++i)
            {
                const uint8_t follower = row[i];
                if (inDegree[follower] > 0 && --inDegree[follower] == 0)
                {
                    ready.push_back(follower);
                    --outstanding;
                }
            }
            // Several records can drive one block; emptying the row makes a second release do
            // nothing.
            rowLength[block] = 0;
        };
        for (size_t r = start; r < dependentStart; ++r)
            if ((records[r].passMask & bit) && records[r].block < n)
                release(records[r].block);
        // A block becomes ready only after the last block it follows is released, so taking from
        // the back still gives a valid order.
        while (!ready.empty())
        {
            const uint8_t block = ready.back();
            ready.pop_back();
            released.push_back(block);
            release(block);
        }
        if (outstanding != 0)
            return Smooth(binding, "This animation has a secondary depedency cycle; will use smoothing to decouple.\n");

        // Dependent records hold at most one bit by now, so this gathers the pass into one run and
        // the next pass starts behind it.
        const size_t groupEnd = PartitionFromBothEnds(records, classes, groupStart, records.size(),
                                                      [&](const BindingRecord& record, uint32_t) {
                                                          return (record.passMask & bit) != 0;
                                                      });
        size_t front = groupStart;
        // Each round moves one block's records to the front of what is left; the last block needs
        // no round, as its records are the remainder.
        for (size_t i = 0; i + 1 < released.size(); ++i)
        {
            const uint8_t block = released[i];
            front = PartitionFromBothEnds(records, classes, front, groupEnd,
                                          [&](const BindingRecord& record, uint32_t) { return record.block == block; });
        }
        groupStart = groupEnd;
    }
}
