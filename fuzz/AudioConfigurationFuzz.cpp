// Fuzz target: an arbitrary block read as an audio configuration in its binary form. A parent
// key in the block is answered with a configuration of its own, which also gets a group list,
// so that inheritance and the merged groups run over what was read. Every value read is then
// looked up through each getter, and every float array becomes a curve. The block is also
// read as curve text.
#include "audio/game/layer/Curve.h"
#include "audio/game/layer/ResourceConfiguration.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace
{

Audio::ResourceConfiguration* AnswerParent(const Zo::ResourceKey& key, void*)
{
    auto* parent = new Audio::ResourceConfiguration;
    parent->AddRef();
    parent->SetResourceKey(key);
    const Zo::ResourceKey groups[2] = {{7, 1, 1}, {3, 1, 1}};
    ZoVariant list;
    list.Assign(kVariantTypeKey, kVariantFlagArray | kVariantFlagHeap, groups, 12, 2);
    parent->SetValue(Audio::ResourceConfiguration::kGroups, list);
    parent->SetValue(Audio::ResourceConfiguration::kGain, ZoVariant(0.5f));
    return parent;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    Zo::IO::MemoryStream stream(bytes.data(), uint32_t(bytes.size()), true, false);
    auto* configuration = new Audio::ResourceConfiguration;
    configuration->AddRef();
    configuration->Read(&stream, &AnswerParent, nullptr);
    configuration->Recompute();

    std::set<uint32_t> ids;
    configuration->CollectIds(ids, true);
    for (uint32_t id : ids)
    {
        bool b;
        int32_t i;
        uint32_t u, count;
        float f;
        Zo::ResourceKey key;
        std::u16string text16;
        std::string text8;
        const float* floats;
        const uint32_t* words;
        const Zo::ResourceKey* keys;
        configuration->GetBool(id, b);
        configuration->GetInt32(id, i);
        configuration->GetUInt32(id, u);
        configuration->GetFloat(id, f);
        configuration->GetKey(id, key);
        configuration->GetNameId(id, u);
        configuration->GetString16(id, text16);
        configuration->GetString8(id, text8);
        configuration->GetString16Chars(id);
        configuration->GetString8Chars(id);
        if (configuration->GetFloatArray(id, count, floats) && count != 0 && floats[count - 1] == 12345.0f)
            u = 1;
        Audio::Curve curve;
        if (curve.LoadFromProperty(configuration, id))
            f = curve.Evaluate(f);
        if (configuration->GetUInt32Array(id, count, words) && count != 0 && words[count - 1] == 12345)
            u = 2;
        if (configuration->GetKeyArray(id, count, keys) && count != 0 && keys[count - 1].mInstance == 12345)
            u = 3;
        // Values copied and removed again exercise the ownership of arrays and texts.
        const ZoVariant* value = nullptr;
        if (configuration->FindValueConst(id, value) && value)
        {
            ZoVariant copy(*value);
            configuration->SetValue(id ^ 1, copy);
            configuration->RemoveValue(id ^ 1);
        }
    }
    configuration->Release();

    const std::string text(reinterpret_cast<const char*>(data), size);
    Audio::Curve curve;
    if (curve.Parse(text.c_str()))
        curve.Evaluate(0.5f);
    return 0;
}
