// Fuzz target: a script table as a definition script hands it to the registration entry
// points (any keys, values, nesting and array lengths), filled into each definition record.
#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/level/DefinitionRecords.h"
#include "simulator/globaldata/RecordFiller.h"
#include "simulator/globaldata/ScriptValue.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

const char* const kKeys[] = {"namespace", "cooldown", "properties", "name", "value", "key", "type",
                             "scalingAttribute", "groupObjective", "handledEvents", "conditionType",
                             "manaCoefficient", "localizedDescription", "damageCoefficient", "requiresAgent"};

struct cReader
{
    const uint8_t* mData;
    size_t mSize;
    size_t mAt = 0;
    // Past the end this gives 0 and does not advance, so a value cut short still completes, its
    // missing bytes read as zero.
    uint8_t Byte() { return mAt < mSize ? mData[mAt++] : 0; }
    bool More() const { return mAt < mSize; }
};

// Declared ahead because Table and Value call each other.
OV::cScriptValue Value(cReader& in, int depth);

OV::cScriptValue Table(cReader& in, int depth)
{
    OV::cScriptValue table = OV::cScriptValue::Table();
    const int entries = in.Byte() % 12;
    // At most 11 entries; the More test ends the table early once the input is used up.
    for (int i = 0; i < entries && in.More(); ++i)
    {
        const uint8_t k = in.Byte();
        // Below 200 the byte picks a known key: 47 % 15 = 2 gives "properties". From 200 it makes
        // an unlisted key of k - 200 equal letters: 200 gives an empty key, 255 gives 55 times
        // 'v'.
        std::string key = k < 200 ? kKeys[k % std::size(kKeys)] : std::string(size_t(k - 200), char('a' + k % 26));
        // An odd byte makes an array element and the key is dropped. Set may meet the same key
        // twice in one table.
        if (in.Byte() & 1)
            table.Append(Value(in, depth + 1));
        else
            table.Set(std::move(key), Value(in, depth + 1));
    }
    return table;
}

OV::cScriptValue Value(cReader& in, int depth)
{
    switch (in.Byte() % 6)
    {
    case 0:
        return OV::cScriptValue::Boolean(in.Byte() & 1);
    case 1:
    {
        // Raw bits, so NaN, infinities and denormals reach the filler too.
        double number = 0;
        uint8_t bytes[8];
        for (uint8_t& b : bytes)
            b = in.Byte();
        std::memcpy(&number, bytes, sizeof number);
        return OV::cScriptValue::Number(number);
    }
    case 2:
        // Small whole numbers from -128 to 127; byte 0xFF gives -1.
        return OV::cScriptValue::Number(double(int8_t(in.Byte())));
    case 3:
        return OV::cScriptValue::Text(std::string(size_t(in.Byte()), 'x'));
    case 4:
        // Bounds the recursion: the outermost table has depth 0 and the deepest depth 3, and below
        // that an empty value stands in.
        return depth < 4 ? Table(in, depth) : OV::cScriptValue();
    default:
        return OV::cScriptValue();
    }
}

template <class T>
void Fill(const OV::cScriptValue& table, const OV::TypeDescriptor& type)
{
    auto* record = new T;
    // Fields the table does not set hold zero, so a run depends on its input alone.
    std::memset(static_cast<void*>(record), 0, sizeof *record);
    OV::FillRecordFromScriptTable(table, record, type);
    // Compiled only for records with an mProperties member, and done while the record still
    // exists.
    if constexpr (requires { record->mProperties; })
        OV::ClearProperties(record->mProperties);
    delete record;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool kFinalized = [] {
        OV::FinalizeTypeDescriptors();
        return true;
    }();
    (void)kFinalized;
    if (size > 4096)
        return 0;
    cReader in{data, size};
    const OV::cScriptValue table = Table(in, 0);
    Fill<OV::ability>(table, OV::gabilityType);
    Fill<OV::cAICondition>(table, OV::gcAIConditionType);
    Fill<OV::objective>(table, OV::gobjectiveType);
    Fill<OV::affix>(table, OV::gaffixType);
    return 0;
}
