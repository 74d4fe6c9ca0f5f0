/*
 * Carries the program from start to the login state in phases, one switch step per PostUpdate. The
 * start phase leads either to the opening movie or to a wait of some frames, and both lead to the
 * login request. PlayOpeningMovie picks a random movie from a property list and hands it to the
 * movie manager; if it gives up early, the movie phase finds nothing playing and moves on. The
 * movie's mix mode is switched on there and off again by the movie phase.
 */
#include "app/shell/states/BootState.h"

#include "app/kernel/AppRegistry.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/StateMachine.h"
#include "client/IGameClient.h"
#include "client/input/ITriggerSets.h"
#include "sharing/IMovieManager.h"
#include "ui/flash/IGameUI.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/time/Random.h"

namespace {

constexpr const char16_t* kRunOnceKey = u"SOFTWARE\\Vantrel\\Quillmoor";
constexpr const char16_t* kRunOnceValue = u"RunOnce";

// While empty, the random generator takes its seed from a counter; a set value makes the choice of
// movie repeatable.
std::optional<uint32_t> gMovieSeed;

uint32_t PlayOpeningMovieId()
{
    return Zo::StdC::FNV1HashString8("playOpeningMovie", Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
}

} // namespace

void cBootState::SetMovieSeed(std::optional<uint32_t> seed)
{
    gMovieSeed = seed;
}

// Scales a 32-bit random value to 0 up to n - 1 by keeping the high half of a 64-bit product:
// value 0x80000000 with n = 3 gives 0x180000000, so 1. The advanced generator state goes back to
// the caller through state.
uint32_t cBootState::RandomLimit(uint32_t& state, uint32_t n)
{
    Zo::StdC::Random generator(0);
    generator.Seed(state);
    const uint32_t value = generator.RandomUint32();
    state = generator.GetState();
    return uint32_t((uint64_t(value) * n) >> 32);
}

void cBootState::PostUpdate()
{
    cState::PostUpdate();
    IGameClient* client = gNeighbourServices.mGameClient;
    switch (mPhase)
    {
    case kPhaseStart:
        if (AppPropertyList().GetBool(PlayOpeningMovieId()))
        {
            uint32_t runOnce = 0;
            float skipDelay = 0.0f;
            // Only the presence of the value counts, not its content. If the mark cannot be
            // written, the next start is treated as a first run again and gets the skip delay too.
            if (!ReadRegistryDword(RegistryRoot::kCurrentUser, kRunOnceKey, kRunOnceValue, runOnce))
            {
                if (!WriteRegistryDword(RegistryRoot::kCurrentUser, kRunOnceKey, kRunOnceValue, 1))
                    AppLog("boot: the first-run mark RunOnce could not be stored");
                skipDelay = kFirstRunSkipDelay;
            }
            PlayOpeningMovie(skipDelay);
            // Set whether or not a movie was started.
            mPhase = kPhaseMovie;
        }
        else
        {
            mPhase = kPhaseNoMovie;
        }
        break;
    case kPhaseMovie:
    {
        IMovieManager* movies = gNeighbourServices.mMovieManager;
        if (!movies || !movies->IsPlaying())
        {
            if (client)
                client->DeactivateMixMode(kMovieMixMode, 0);
            mPhase = kPhaseGoToLogin;
        }
        IGameUI* ui = gNeighbourServices.mGameUI;
        ITriggerSets* triggers = ui ? ui->GetTriggerSets() : nullptr;
        if (movies && triggers && triggers->KeyWentDown(kEscapeKey))
            movies->Skip();
        break;
    }
    case kPhaseNoMovie:
        // The update that reaches the limit already moves on: with a limit of 3, the third update
        // in this phase does.
        if (++mFramesWaited >= kFramesWithoutMovie)
        {
            mFramesWaited = 0;
            mPhase = kPhaseGoToLogin;
        }
        break;
    case kPhaseGoToLogin:
        if (cStateMachine* machine = GetMachine())
            machine->SetNextState(kStateLogin);
        mPhase = kPhaseDone;
        break;
    default:
        // kPhaseDone has no case of its own, so a further update lands here and the phases begin
        // again.
        mPhase = kPhaseStart;
        break;
    }
}

void cBootState::PlayOpeningMovie(float skipDelay)
{
    uint32_t state = 0;
    {
        // The generator serves only to turn the seed into a start state for RandomLimit.
        Zo::StdC::Random generator(gMovieSeed ? *gMovieSeed : Zo::StdC::Random::kSeedFromCounter);
        state = generator.GetState();
    }
    IPropertyManager* properties = GetPropertyManager();
    cPropertyList* list = nullptr;
    if (!properties || !properties->GetPropertyList(kMovieListInstance, 0, list) || !list)
        return;
    uint32_t count = 0;
    const Zo::ResourceKey* keys = nullptr;
    float value = 0.0f;
    if (!cPropertyList::GetFloat(list, kMovieValueProperty, value))
        value = 0.0f;
    // From here on each path has to release the list exactly once.
    if (!cPropertyList::GetArrayKey(list, kMovieKeysProperty, count, keys) || count == 0 || !keys)
    {
        AppLog("boot: the opening movie list names no movie, none is played");
        list->Release();
        return;
    }
    // Copied by value before the release, since keys is obtained from the list; it also lets the
    // type be changed below.
    Zo::ResourceKey key = keys[RandomLimit(state, count)];
    list->Release();
    IMovieManager* movies = gNeighbourServices.mMovieManager;
    if (!movies)
    {
        AppLog("boot: movie player absent, no opening movie");
        return;
    }
    // Replaces whatever type the list entry carries, so the entry only chooses group and instance.
    key.mType = Zo::StdC::FNV1HashString8("vp6");
    // Comes after the last early return, so the mix mode is not switched on without a play
    // request.
    if (IGameClient* client = gNeighbourServices.mGameClient)
        client->ActivateMixMode(kMovieMixMode);
    cMoviePlayRequest request;
    request.mValue3 = value;
    request.mSkipDelay = skipDelay;
    request.mByte0 = 0;
    request.mByte1 = 1;
    movies->Play(key, request);
}
