#pragma once
// One field list for both directions of a description record: a record's Transfer function
// names its fields in stored order once, and runs over a cReadTransfer (reading into the
// record, masks applied) or a cWriteTransfer (writing the record), so a reader and its writer
// cannot disagree. Encodings: numbers big-endian, Raw groups little-endian floats, curves a
// u32 count and big-endian floats, colour curves a u32 count and raw triples.

#include "effects/DrawSettings.h"
#include "effects/EffectStream.h"
#include "effects/core/EffectMaths.h"
#include "effects/core/SurfaceReference.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Plexa
{

class cReadTransfer
{
public:
    explicit cReadTransfer(cStreamReader& in) : mIn(in) {}
    static constexpr bool kReading = true;
    bool Ok() const { return mIn.Ok(); }
    cStreamReader& In() { return mIn; }

    void U8(uint8_t& v) { v = mIn.U8(); }
    void U16(uint16_t& v) { v = mIn.U16(); }
    void I16(int16_t& v) { v = mIn.I16(); }
    void U32(uint32_t& v) { v = mIn.U32(); }
    void I32(int32_t& v) { v = mIn.I32(); }
    void U64(uint64_t& v) { v = mIn.U64(); }
    void Float(float& v) { v = mIn.Float(); }
    void Masked(uint32_t& v, uint32_t mask) { v = mIn.U32() & mask; }
    void Raw(float* v, uint32_t count) { mIn.Raw(v, count); }
    void Raw(Float3& v) { mIn.Raw(v.data(), 3); }
    void Floats(std::vector<float>& v) { mIn.Floats(v); }
    void Colors(std::vector<Float3>& v) { mIn.Colors(v); }
    void Draw(DrawSettings& v) { ReadDrawSettings(mIn, v); }
    void Waves(std::vector<WaveSettings>& v) { ReadWaveList(mIn, v); }
    void Walk(WalkSettings& v) { ReadWalkSettings(mIn, v); }
    void Attractor(AttractorSettings& v) { ReadAttractorSettings(mIn, v); }
    void PathKeys(std::vector<PathKey>& v) { ReadPathKeys(mIn, v); }
    void Surfaces(std::vector<SurfaceReference>& v)
    {
        v.assign(mIn.Count(SurfaceReference::kMinimumStoredSize), SurfaceReference{});
        for (SurfaceReference& reference : v)
            ReadSurfaceReference(mIn, reference);
    }
    // Bytes up to a zero byte or the end of the stream.
    void Text(std::string& v) { mIn.Text(v); }
    // A list: its count (each element at least minimumSize bytes), then each element in place.
    template <class T, class F>
    void List(std::vector<T>& v, uint32_t minimumSize, const T& fresh, F&& element)
    {
        v.assign(mIn.Count(minimumSize), fresh);
        for (T& item : v)
            element(item);
    }

private:
    cStreamReader& mIn;
};

class cWriteTransfer
{
public:
    explicit cWriteTransfer(cStreamWriter& out) : mOut(out) {}
    static constexpr bool kReading = false;
    bool Ok() const { return mOut.Ok(); }

    void U8(const uint8_t& v) { mOut.U8(v); }
    void U16(const uint16_t& v) { mOut.U16(v); }
    void I16(const int16_t& v) { mOut.I16(v); }
    void U32(const uint32_t& v) { mOut.U32(v); }
    void I32(const int32_t& v) { mOut.I32(v); }
    void U64(const uint64_t& v) { mOut.U64(v); }
    void Float(const float& v) { mOut.Float(v); }
    void Masked(const uint32_t& v, uint32_t mask) { mOut.U32(v & mask); }
    void Raw(const float* v, uint32_t count) { mOut.Raw(v, count); }
    void Raw(const Float3& v) { mOut.Raw(v.data(), 3); }
    void Floats(const std::vector<float>& v) { mOut.Floats(v); }
    void Colors(const std::vector<Float3>& v) { mOut.Colors(v); }
    void Draw(const DrawSettings& v) { WriteDrawSettings(mOut, v); }
    void Waves(const std::vector<WaveSettings>& v) { WriteWaveList(mOut, v); }
    void Walk(const WalkSettings& v) { WriteWalkSettings(mOut, v); }
    void Attractor(const AttractorSettings& v) { WriteAttractorSettings(mOut, v); }
    void PathKeys(const std::vector<PathKey>& v) { WritePathKeys(mOut, v); }
    void Surfaces(const std::vector<SurfaceReference>& v)
    {
        mOut.U32(uint32_t(v.size()));
        for (const SurfaceReference& reference : v)
            WriteSurfaceReference(mOut, reference);
    }
    void Text(const std::string& v) { mOut.Text(v); }
    template <class T, class F>
    void List(const std::vector<T>& v, uint32_t, const T&, F&& element)
    {
        mOut.U32(uint32_t(v.size()));
        for (const T& item : v)
            element(const_cast<T&>(item));
    }

private:
    cStreamWriter& mOut;
};

// The reader and writer of a description type D whose fields F::Transfer(io, record, version)
// names (F is D unless the record is declared elsewhere); the writer writes at F::kMaxVersion.
template <class D, class F = D>
cDescription* ReadTransferred(cStreamReader& in, uint32_t version)
{
    auto* description = new D;
    description->AddRef();
    cReadTransfer io(in);
    F::Transfer(io, *description, version);
    if (!io.Ok()) {
        description->Release();
        return nullptr;
    }
    return description;
}

template <class D, class F = D>
bool WriteTransferred(const cDescription& description, cStreamWriter& out)
{
    const auto* record = dynamic_cast<const D*>(&description);
    if (!record)
        return false;
    cWriteTransfer io(out);
    F::Transfer(io, const_cast<D&>(*record), F::kMaxVersion);
    return io.Ok();
}

} // namespace Plexa
