// Game sound extras. Footsteps: 100,000 start-sound events rewritten by the event modifier
// (table hit, foot type with its name, side and surface suffix, with the surface asked as the
// event is sent) against formatting the same names with snprintf and hashing them. Track
// documents: a 1,000-entry document read into a track store through the XML reader (Expat in
// test support) against Expat's own callbacks counting the same elements.

#include "audio/game/SoundSystem.h"
#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/EventBuffer.h"
#include "audio/game/layer/ResourceConfiguration.h"
#include "audio/game/sound/EventModifier.h"
#include "audio/game/sound/patchobjects/TrackStore.h"

#include "audio/patches/PdAlloc.h"
#include "audio/patches/SymbolTable.h"
#include "text/XmlReaderAdapter.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The footstep runs fill an event buffer with identical events and then drain it, summing a hash
// or identifier per event; they differ in who works out the name. The track runs parse one
// generated document afresh in each iteration and check afterwards that every entry was found, so
// a parser that gives up early is reported and not timed as fast. FootstepsByModifier depends on
// cFootAudio for its name table and on cGround for the surface.
constexpr int kEvents = 100000;
constexpr int kEntries = 1000;
namespace Ids = Sound::EventModifierIds;

uint32_t Fnv(const char* text)
{
    uint32_t h = 0x811C9DC5u;
    for (; *text; ++text)
    {
        // Multiplying before the exclusive or is FNV-1; the other order is FNV-1a and gives
        // different hashes. Capitals are folded first, so "Foot" and "foot" hash alike, and empty
        // text returns the starting value.
        h *= 16777619u;
        h ^= uint8_t(*text >= 'A' && *text <= 'Z' ? *text - 'A' + 'a' : *text);
    }
    return h;
}

class cFootAudio final : public Audio::AudioSystem
{
public:
    cFootAudio()
    {
        mTable->AddRef();
        std::vector<std::string> names = {"foottype", "surfacetype"};
        ZoVariant value;
        // names goes away when the constructor ends, so the variant must hold a copy of the
        // strings, not a pointer to them.
        value.Assign(kVariantTypeString8, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, names.data(),
                     uint32_t(sizeof(std::string)), uint32_t(names.size()));
        mTable->SetValue(Fnv("foot_stomp"), value);
        // Type 7 is the foot type that WriteFootstep puts in each event, so the two numbers must
        // change together.
        RegisterName(7, "claw");
    }
    ~cFootAudio() override { mTable->Release(); }
    bool GetPropertyList(uint32_t instance, uint32_t, Audio::IPropertyList*& out) override
    {
        if (instance != Sound::cEventModifier::kTableInstance)
            return false;
        // The caller receives a reference of its own, separate from the one held until the
        // destructor.
        mTable->AddRef();
        out = mTable;
        return true;
    }
    Audio::ResourceConfiguration* mTable = new Audio::ResourceConfiguration;
};

class cGround final : public Sound::ISurfaceQuery
{
public:
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    // WriteFootstep sends x as -1 or 1, so both codes come up equally often.
    int32_t GetSurfaceCode(float x, float, float) override { return x > 0.0f ? 3 : 7; }
};

void WriteFootstep(Audio::EventBuffer& buffer, int i)
{
    buffer.AddString(Audio::RecordIds::kSoundName, "foot_stomp");
    buffer.AddInt(Ids::kFootType, 7);
    // Bit 0 of i picks the side and bit 1 the position, so four events in a row cover each pairing
    // of side and surface.
    buffer.AddInt(Ids::kFootSide, i & 1);
    buffer.AddFloat(Audio::RecordIds::kPositionX, float(i & 2) - 1.0f);
    buffer.AddFloat(Audio::RecordIds::kPositionY, 0.0f);
    buffer.AddFloat(Audio::RecordIds::kPositionZ, 0.0f);
}

void FootstepsByModifier(benchmark::State& state)
{
    cFootAudio audio;
    Sound::cEventModifier modifier(audio);
    modifier.Init();
    cGround ground;
    Audio::EventBuffer& buffer = audio.GetEventBuffer();
    // Allows 128 bytes an event, 12,800,000 in all, set aside once; the loop then only clears the
    // buffer.
    buffer.Reset(kEvents * 128);
    for (auto _ : state)
    {
        buffer.Clear();
        for (int i = 0; i < kEvents; ++i)
        {
            buffer.BeginEvent(Audio::EventIds::kStartSound);
            WriteFootstep(buffer, i);
            // The surface is asked while the event is still open, after its position is written
            // and before EndEvent closes it.
            Sound::cEventModifier::QuerySurface(audio, buffer.ViewOpenEvent(), &ground);
            buffer.EndEvent();
        }
        uint32_t sum = 0;
        while (buffer.NextEvent())
        {
            modifier.ModifyEvent(buffer.View());
            // Starting from zero means an event without a sound identifier adds nothing to the
            // sum.
            int32_t id = 0;
            buffer.View().GetInt(Audio::RecordIds::kSoundId, id);
            sum += uint32_t(id);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(FootstepsByModifier)->Unit(benchmark::kMillisecond);

// The same events written and read back, their names formatted with snprintf and hashed.
void FootstepsBySnprintf(benchmark::State& state)
{
    cGround ground;
    Audio::EventBuffer buffer;
    buffer.Reset(kEvents * 128);
    for (auto _ : state)
    {
        buffer.Clear();
        for (int i = 0; i < kEvents; ++i)
        {
            buffer.BeginEvent(Audio::EventIds::kStartSound);
            WriteFootstep(buffer, i);
            // Stands in for QuerySurface and repeats the x of WriteFootstep, so both runs see the
            // same surfaces.
            buffer.AddInt(Ids::kSurface, ground.GetSurfaceCode(float(i & 2) - 1.0f, 0.0f, 0.0f));
            buffer.EndEvent();
        }
        uint32_t sum = 0;
        char name[200];
        while (buffer.NextEvent())
        {
            const Audio::EventView& view = buffer.View();
            int32_t side = 0, surface = 0;
            view.GetInt(Ids::kFootSide, side);
            view.GetInt(Ids::kSurface, surface);
            // Event 0 has side 0 and surface 7 and becomes "foot_stomp_claw_r_dirt"; event 3
            // becomes "foot_stomp_claw_l_grass". Both fit easily in the 200 characters.
            std::snprintf(name, sizeof name, "%s_%s_%s%s", view.GetString(Audio::RecordIds::kSoundName), "claw",
                          (side & 1) ? "l" : "r", surface == 3 ? "_grass" : "_dirt");
            sum += Fnv(name);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(FootstepsBySnprintf)->Unit(benchmark::kMillisecond);

std::string TrackDocument()
{
    std::string text = "<?xml version=\"1.0\"?>\n<tracks>\n";
    // Ten entries go into each track, five of each kind, so kEntries must be a multiple of ten:
    // 1,005 would still write 1,000 entries and fail the checks below.
    for (int t = 0; t < kEntries / 10; ++t)
    {
        text += "  <track name=\"track" + std::to_string(t) + "\">\n";
        for (int e = 0; e < 10; ++e)
            text += e % 2 ? "    <rhythm beats=\"x..x.x..\" tempo=\"120\" loop=\"music/drums/low\"/>\n"
                          : "    <shuffler loop=\"music/loops/fast\" tempo=\"-12.5\" gain=\"0.75\"/>\n";
        text += "  </track>\n";
    }
    return text + "</tracks>\n";
}

void TrackDocumentByStore(benchmark::State& state)
{
    std::string text = TrackDocument();
    ZoPd::SymbolTable table;
    // The symbols are set up once, before any document is read, and are not part of the timing.
    ZoPd::SetupSymbols(table, 64, 256, 8192, ZoPd::GetPdAllocator(), ZoPd::GetPdAllocator(), nullptr);
    size_t entries = 0;
    for (auto _ : state)
    {
        Zo::IO::MemoryStream stream(text.data(), uint32_t(text.size()), true, false);
        ZoText::IXmlReader* reader = ZoText::CreateTokenXmlReader();
        reader->Attach(&stream);
        std::vector<Sound::Track> tracks;
        // If the reader does not start, tracks stays empty and the count of zero is caught after
        // the loop.
        if (reader->Start())
            Sound::ReadTrackDocument(*reader, tracks);
        reader->Release();
        entries = 0;
        for (const Sound::Track& t : tracks)
            entries += t.mShufflers.size() + t.mRhythms.size();
        benchmark::DoNotOptimize(entries);
    }
    // The table is a local, so it is unset here before it goes out of scope.
    ZoPd::SetSymbolTable(nullptr);
    if (entries != size_t(kEntries))
        state.SkipWithError("the store did not read every entry");
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(TrackDocumentByStore)->Unit(benchmark::kMicrosecond);

void TrackDocumentByExpatCallbacks(benchmark::State& state)
{
    std::string text = TrackDocument();
    size_t entries = 0;
    for (auto _ : state)
    {
        entries = 0;
        XML_Parser parser = XML_ParserCreate(nullptr);
        // The handler is a plain function pointer and cannot capture, so the counter reaches it as
        // user data.
        XML_SetUserData(parser, &entries);
        XML_SetStartElementHandler(parser, [](void* user, const XML_Char* name, const XML_Char**) {
            // The tracks element and its 100 track children are passed over, which leaves the
            // 1,000 entries.
            if (std::string_view(name) == "shuffler" || std::string_view(name) == "rhythm")
                ++*static_cast<size_t*>(user);
        });
        // The whole document goes in as one final piece. A parse that stops early leaves the count
        // short, and the check after the loop reports it.
        XML_Parse(parser, text.data(), int(text.size()), XML_TRUE);
        XML_ParserFree(parser);
        benchmark::DoNotOptimize(entries);
    }
    if (entries != size_t(kEntries))
        state.SkipWithError("expat did not count every entry");
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(TrackDocumentByExpatCallbacks)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
