#pragma once
// cDirectPropertyList: a property list whose ids below a fixed direct count N live in a flat
// array of 32-bit words (zero at construction), one array read each. A direct word holds the
// raw value of its id: a bool as 0 or 1, an int32, a uint32 or the bits of a float; which one
// is the type the property manager declares for the id. Ids at or above N are ordinary
// entries. The App property list (AppPropertyList) is the one instance, with 98 direct ids.

#include "app/kernel/PropertyList.h"

#include <memory>

class cDirectPropertyList : public cPropertyList
{
public:
    explicit cDirectPropertyList(uint32_t directCount);

    // Direct ids: stored only when the declared type equals the value's type (bool, int32,
    // uint32 or float); otherwise nothing changes, not even the change count.
    bool SetProperty(uint32_t id, const ZoVariant& value) override;
    // Ids 1 to N-1 are always present.
    bool HasProperty(uint32_t id) const override;
    // Direct ids hand out the scratch value, valid until the next call on this list.
    bool GetProperty(uint32_t id, ZoVariant*& out) override;
    bool GetProperty(uint32_t id, const ZoVariant*& out) const override;
    const ZoVariant& GetPropertyValue(uint32_t id) const override;
    void CopyFrom(const cPropertyList& other) override;
    void MergeFrom(const cPropertyList& other) override;
    // Also zeroes the direct words; the change count stays.
    void Clear() override;
    // Declared direct ids (1 to N-1), then the entries.
    void GetPropertyIds(std::vector<uint32_t>& ids) const override;

    // Direct accessors: no parent look-up and no type check (an entry's value is read as it
    // lies); false or 0 when absent.
    bool GetBool(uint32_t id) const;
    uint32_t GetUInt32(uint32_t id) const;
    float GetFloat(uint32_t id) const;
    // Direct ids: the word is stored whatever the declared type; change count + 1.
    void SetBool(uint32_t id, bool value);
    void SetInt32(uint32_t id, int32_t value);
    void SetFloat(uint32_t id, float value);

    uint32_t GetDirectCount() const { return mDirectCount; }

protected:
    ~cDirectPropertyList() override = default;

private:
    // The first four bytes of an entry's value as they lie, 0 when absent.
    uint32_t EntryWord(uint32_t id) const;
    void StoreDirect(uint32_t id, uint32_t word);

    const uint32_t mDirectCount;
    std::unique_ptr<uint32_t[]> mDirect;
    mutable ZoVariant mScratch;
};

inline constexpr uint32_t kAppPropertyDirectCount = 98;

// The App property list: created on first use, lives for the whole run.
cDirectPropertyList& AppPropertyList();
