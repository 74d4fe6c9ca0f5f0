// heat2 encode and decode throughput of three typical replies, measured beside memcpy of the
// same encoded bytes and a plain LEB128 varint loop over the same integers (the floor and a
// reference varint). Compare the bytes/s columns of one run for the ratios.
//   PreAuth: a reply shaped like the pre-authentication reply with a 50-entry configuration map.
//   Login: a reply shaped like the login reply with 100 personas.
//   Int64List: 10,000 int64 values.

#include "Core/VardaSDK/include/VardaSDK/CoreTypes.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Decoder.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Encoder.h"
#include "Core/VardaSDK/include/VardaSDK/RawBuffer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace BenchTdf {

using namespace Varda;

using ConfigMap = TdfPrimitiveMap<TdfString, TdfString>;
// Defines the reply types, then runs four benchmark templates over each of three replies. The
// overload of Fill chosen by T sets the reply's fields and lists integers for the varint loop.
// EncodeOnce turns the reply into bytes, and the length of those bytes is what all four templates
// report per iteration. Filling and this first encoding happen before the timed loops.
#define BENCH_CONFIG(M) M(0xC2C8A700, ConfigMap, mConfig, 0, 0)
// The class and its definition both expand the same field list, so a field is added or changed in
// the list alone.
VARDA_TDF_CLASS(BenchConfig, "BenchConfig", 0, BENCH_CONFIG);
VARDA_TDF_DEFINE(BenchConfig, BENCH_CONFIG)
#define BENCH_PREAUTH(M)                                                                                           \
    M(0x8E4B2900, TdfString, mAuthenticationSource, 0, 0)                                                          \
    M(0x8F6A6400, TdfString, mServerVersion, 0, 65)                                                                \
    M(0xC2C8A700, BenchConfig, mConfig, 0, 0)                                                                      \
    M(0xC33B7300, QosConfigInfo, mQosSettings, 0, 0)
VARDA_TDF_CLASS(BenchPreAuth, "BenchPreAuth", 0, BENCH_PREAUTH);
VARDA_TDF_DEFINE(BenchPreAuth, BENCH_PREAUTH)

#define BENCH_PERSONA(M)                                                                                           \
    M(0x92DA6400, int64_t, mBlazeId, 0, 0)                                                                         \
    M(0x93693200, TdfString, mDisplayName, 0, 257)                                                                 \
    M(0xB33D2300, uint32_t, mLastAuthenticated, 0, 0)                                                              \
    M(0xD3493200, int64_t, mPersonaId, 0, 0)
VARDA_TDF_CLASS(BenchPersona, "BenchPersona", 0, BENCH_PERSONA);
// BenchPersona has to be complete here because PersonaList, a field type of BenchLogin, is built
// from it.
VARDA_TDF_DEFINE(BenchPersona, BENCH_PERSONA)
using PersonaList = TdfStructVector<BenchPersona>;
#define BENCH_LOGIN(M)                                                                                             \
    M(0x86993300, int64_t, mAccountId, 0, 0)                                                                       \
    M(0xC2FCB300, PersonaList, mPersonas, 0, 0)                                                                    \
    M(0xCF3A6400, TdfString, mSessionKey, 0, 0)
VARDA_TDF_CLASS(BenchLogin, "BenchLogin", 0, BENCH_LOGIN);
VARDA_TDF_DEFINE(BenchLogin, BENCH_LOGIN)
using Int64List = TdfPrimitiveVector<int64_t>;
#define BENCH_INT64S(M) M(0xA6E4C000, Int64List, mValues, 0, 0)
VARDA_TDF_CLASS(BenchInt64s, "BenchInt64s", 0, BENCH_INT64S);
VARDA_TDF_DEFINE(BenchInt64s, BENCH_INT64S)

} // namespace BenchTdf

namespace {

using namespace Varda;
using namespace BenchTdf;

// Inserts 50 distinct keys; entry 3 is "config.key.3" with "value-2931", from 3 * 977. The map
// holds only strings, so the varint loop gets just three integers for this reply.
void Fill(BenchPreAuth& reply, std::vector<int64_t>& integers)
{
    reply.mAuthenticationSource.set("303107");
    reply.mServerVersion.set("Server 3.2.0.0 (CL# 731234)");
    for (int i = 0; i < 50; ++i) {
        TdfString key;
        key.set(("config.key." + std::to_string(i)).c_str());
        reply.mConfig.mConfig.findOrInsert(key).set(("value-" + std::to_string(i * 977)).c_str());
    }
    integers = {303107, 10, 0};
}

void Fill(BenchLogin& reply, std::vector<int64_t>& integers)
{
    reply.mAccountId = 1000123456789;
    reply.mSessionKey.set("0123456789abcdef0123456789abcdef");
    // Creates the 100 elements that the loop then fills by index, so this count and the loop bound
    // must agree.
    reply.mPersonas.initialise(100);
    integers = {reply.mAccountId};
    for (size_t i = 0; i < 100; ++i) {
        BenchPersona& p = reply.mPersonas[i];
        p.mBlazeId = int64_t(900000000 + i);
        p.mPersonaId = int64_t(120000000 + i * 13);
        p.mLastAuthenticated = uint32_t(1700000000 + i);
        p.mDisplayName.set(("Persona_" + std::to_string(i)).c_str());
        // Follows the field order of BENCH_PERSONA. With the account id in front, integers ends up
        // with 1 + 100 * 3 = 301 entries.
        integers.insert(integers.end(), {p.mBlazeId, int64_t(p.mLastAuthenticated), p.mPersonaId});
    }
}

void Fill(BenchInt64s& reply, std::vector<int64_t>& integers)
{
    for (int64_t i = 0; i < 10000; ++i) {
        // Spreads the values over many varint lengths, from 0 at i = 0 (one byte) to about 2.65e13
        // at the end (seven bytes). The product stays far below the int64_t limit, so nothing
        // overflows and no value is negative.
        const int64_t v = (i * 2654435761LL) ^ (i << 20);
        reply.mValues.push_back(v);
        integers.push_back(v);
    }
}

// Encodes into a 1 MiB scratch buffer and copies out only the part written, from data() up to
// tail().
template <class T>
std::vector<uint8_t> EncodeOnce(T& reply)
{
    RawBuffer buffer(size_t(1 << 20));
    Heat2Encoder encoder;
    encoder.encode(buffer, reply);
    return std::vector<uint8_t>(buffer.data(), buffer.tail());
}

template <class T>
void BM_Encode(benchmark::State& state)
{
    T reply;
    std::vector<int64_t> integers;
    Fill(reply, integers);
    const size_t size = EncodeOnce(reply).size();
    // Twice the known encoded size leaves headroom, and the reset in each iteration starts writing
    // at the front again, so output does not pile up.
    RawBuffer buffer(size * 2);
    Heat2Encoder encoder;
    for (auto _ : state) {
        buffer.reset();
        benchmark::DoNotOptimize(encoder.encode(buffer, reply));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

template <class T>
void BM_Decode(benchmark::State& state)
{
    T source;
    std::vector<int64_t> integers;
    Fill(source, integers);
    const std::vector<uint8_t> bytes = EncodeOnce(source);
    Heat2Decoder decoder(true);
    for (auto _ : state) {
        // A new reply per iteration makes the decoder fill empty lists and maps each time. Its
        // construction and destruction are part of the measured time.
        T reply;
        benchmark::DoNotOptimize(decoder.decode(bytes.data(), bytes.size(), reply));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

template <class T>
void BM_Memcpy(benchmark::State& state)
{
    T source;
    std::vector<int64_t> integers;
    Fill(source, integers);
    const std::vector<uint8_t> bytes = EncodeOnce(source);
    std::vector<uint8_t> copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

template <class T>
void BM_Leb128(benchmark::State& state)
{
    T source;
    std::vector<int64_t> integers;
    Fill(source, integers);
    const size_t size = EncodeOnce(source).size();
    // Ten bytes is the most one value can take: 64 bits in groups of 7 need ten groups.
    std::vector<uint8_t> out(integers.size() * 10);
    for (auto _ : state) {
        uint8_t* p = out.data();
        for (int64_t v : integers) {
            // Unsigned, so the shift brings in zeros and the loop ends even for a negative input.
            uint64_t u = uint64_t(v);
            // Writes the low seven bits first and sets the top bit while more follow: 303107
            // becomes 0x83 0xC0 0x12. Testing at the end lets zero still produce one byte.
            do {
                uint8_t b = uint8_t(u & 0x7F);
                u >>= 7;
                *p++ = uint8_t(b | (u ? 0x80 : 0));
            } while (u);
        }
        benchmark::DoNotOptimize(p);
        benchmark::ClobberMemory();
    }
    // Counted against the heat2 size of the same reply, so the columns compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

// The four runs of a reply type sit together and share one encoded size, so their rates can be
// read side by side.
BENCHMARK_TEMPLATE(BM_Encode, BenchPreAuth);
BENCHMARK_TEMPLATE(BM_Decode, BenchPreAuth);
BENCHMARK_TEMPLATE(BM_Memcpy, BenchPreAuth);
BENCHMARK_TEMPLATE(BM_Leb128, BenchPreAuth);
BENCHMARK_TEMPLATE(BM_Encode, BenchLogin);
BENCHMARK_TEMPLATE(BM_Decode, BenchLogin);
BENCHMARK_TEMPLATE(BM_Memcpy, BenchLogin);
BENCHMARK_TEMPLATE(BM_Leb128, BenchLogin);
BENCHMARK_TEMPLATE(BM_Encode, BenchInt64s);
BENCHMARK_TEMPLATE(BM_Decode, BenchInt64s);
BENCHMARK_TEMPLATE(BM_Memcpy, BenchInt64s);
BENCHMARK_TEMPLATE(BM_Leb128, BenchInt64s);

} // namespace

BENCHMARK_MAIN();
