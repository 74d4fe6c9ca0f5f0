/*
 * Keeps the party panel's movie in step with the party's members. AddMember creates a card for an
 * account and registers two movie callbacks under names made from its slot; once the movie reports
 * that card as loaded, Update fetches a fresh view of the member each time and sends the
 * differences. The view comes from a replaceable source, by default the match's player record, the
 * online platform and the party manager. A card remembers the last values sent, and the panel
 * remembers which card owns each callback name, so that removing one card leaves another's
 * callbacks alone.
 */
#include "ui/flash/screens/PartyUI.h"

#include "app/kernel/FrontEndText.h"
#include "app/kernel/ResourceKeyText.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/PartyManager.h"
#include "client/IClientSimulator.h"
#include "client/IGameClient.h"
#include "client/account/TarnAccountCatalogs.h"
#include "src/online/IOnlinePlatform.h"
#include "ui/flash/host/FlashScreenSupport.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/host/FlashValueHelpers.h"
#include "ui/windows/IUILayouts.h"

#include <cstdio>
#include <new>

namespace {

constexpr const char* kLeaveCallback = "HarloParty.LeaveParty";

constexpr uint32_t kImageType = 0x2F7D0004;
constexpr int32_t kReadyPresence = 4;

// The game's view of a member: the match's player record for the account (its active creature,
// the creature's picture from the content-sharing cache, its bars and the living deck
// creatures), the online platform's presence (4: ready) and the party manager's disconnected
// flag.
cPartyUI::cMemberView GameMemberView(uint64_t accountId)
{
    // Each service may be absent, in which case its part of the view keeps its defaults. Ready and
    // disconnected are looked up whether or not the match knows the account.
    cPartyUI::cMemberView view;
    IGameClient* client = gNeighbourServices.mGameClient;
    IClientSimulator* simulator = client ? client->GetClientSimulator() : nullptr;
    IClientSimulator::cPartyMember member;
    if (simulator && simulator->GetPartyMember(accountId, member))
    {
        view.mFound = true;
        view.mCreatureId = int32_t(member.mCreatureObject);
        Zo::ResourceKey key;
        // The icon and the two types are filled together, and only when both lookups succeed; an
        // empty icon therefore means that the types are not set either.
        if (member.mCreatureAssetId != 0 && client->LookupSharedAssetInfo(member.mCreatureAssetId) &&
            client->LookupSharedAssetKey(member.mCreatureAssetId, key))
        {
            // The type is replaced before the key is turned into text, so the icon name refers to
            // the image under the looked-up key.
            key.mType = kImageType;
            ResourceKeyToString(key, view.mIcon);
            view.mTypeA = member.mTypeA;
            view.mTypeB = member.mTypeB;
        }
        view.mHasCreatureObject = member.mHasCreatureObject;
        view.mHealth = member.mHealth;
        view.mMana = member.mMana;
        view.mAliveCount = member.mAliveCount;
        view.mCaged = member.mCaged;
    }
    int32_t presence = 0;
    if (nOrvelNet::IOnlinePlatform* platform = gNeighbourServices.mOnlinePlatform)
        view.mReady = platform->GetPresence(accountId, presence) && presence == kReadyPresence;
    if (PartyManager* party = gNeighbourServices.mPartyManager)
        if (const PartyManager::cMember* entry = party->FindMember(accountId))
            view.mDisconnected = entry->mDropped;
    return view;
}

cPartyUI::MemberSource gMemberSource = &GameMemberView;

} // namespace

// Null puts the game's own view back, so UpdateCard can call the source without a check.
void cPartyUI::SetMemberSource(MemberSource source) { gMemberSource = source ? source : &GameMemberView; }

cPartyUI* cPartyUI::Create()
{
    cFlashUI* ui = GetScreenFlashUI();
    if (!ui)
        return nullptr;
    auto* panel = new (std::nothrow) cPartyUI(*ui);
    if (!panel)
        return nullptr;
    if (IUILayouts* layouts = gNeighbourServices.mUILayouts)
        if (IUILayout* layout = layouts->CreateLayout(kAllocationTag))
        {
            // A layout that fails to load is released and the panel goes on without a window; the
            // movie is loaded either way.
            if (layout->Load(kLayoutInstance, kLayoutType, kLayoutGroup, false, kLayoutParent))
            {
                layout->SetVisible(false);
                panel->mWindow = layout;
            }
            else
            {
                layout->Unload();
                layout->Release();
            }
        }
    // The leave callback is registered before the movie is requested, so it is there when the
    // movie starts calling.
    ui->RegisterCallback(panel, kLeaveCallback, &OnLeaveParty);
    ui->LoadMovie(kMovieFile, kMovieName, kDepth, &OnLoadComplete, panel);
    return panel;
}

void cPartyUI::Destroy(cPartyUI* panel) { delete panel; }

cPartyUI::~cPartyUI()
{
    // The cards go first, while the movie object is still held: their callbacks carry raw card
    // pointers as handlers and must be unregistered before the cards are freed.
    RemoveAllMembers();
    mUI.UnregisterCallback(kLeaveCallback);
    mMovieClip.SetNull();
    mMovieObject.SetNull();
    mUI.UnloadMovie(kMovieName);
    if (mWindow)
    {
        mWindow->Unload();
        mWindow->Release();
        mWindow = nullptr;
    }
}

void cPartyUI::OnLoadComplete(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    auto* panel = static_cast<cPartyUI*>(handler);
    panel->mMovieClip = FlashArgument(arguments, count, 0);
    panel->mMovieObject = FlashArgument(arguments, count, 1);
    panel->mLoaded = true;
    // Applies a hide made while the movie was still loading, which SetShown could only record.
    if (!panel->mShown)
        panel->mMovieClip.SetMember("_visible", FlashValue(false));
}

void cPartyUI::SetShown(bool shown)
{
    // An unchanged value sends nothing. Before the load the new value is just stored, and
    // OnLoadComplete picks it up.
    if (shown == mShown)
        return;
    mShown = shown;
    if (mLoaded)
        mMovieClip.SetMember("_visible", FlashValue(shown));
}

void cPartyUI::OnLeaveParty(void*, const char*, const FlashValue*, uint32_t)
{
    if (PartyManager* party = gNeighbourServices.mPartyManager)
        party->LeaveParty();
    LogScreenTelemetry("TARN_YOU_LEAVE_PARTY", nullptr);
}

void cPartyUI::OnCardLoaded(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    // The handler is the card itself, not the panel, as Claim registers it. From here on
    // UpdateCard sends to the clip kept here.
    auto* card = static_cast<cCard*>(handler);
    card->mCard = FlashArgument(arguments, count, 0);
    card->mCardLoaded = true;
}

void cPartyUI::OnKick(void* handler, const char*, const FlashValue*, uint32_t)
{
    if (PartyManager* party = gNeighbourServices.mPartyManager)
        party->KickMember(static_cast<cCard*>(handler)->mAccountId);
}

void cPartyUI::UpdateCanInvite()
{
    nOrvelNet::IOnlinePlatform* platform = gNeighbourServices.mOnlinePlatform;
    PartyManager* party = gNeighbourServices.mPartyManager;
    IGameClient* client = gNeighbourServices.mGameClient;
    cTarnAccountCatalogs* catalogs = client ? client->GetItemCatalogs() : nullptr;
    // Having no party manager or an empty party counts as permission, since the player would be
    // starting the party; in a party with members only the leader may invite.
    const bool partyAllows = !party || party->Members().empty() || party->IsPartyLeader();
    // Inviting also needs the player to be outside an online game and the account's progress to be
    // above kInviteProgress. Without the account catalogs the answer is no.
    const bool can = !(platform && platform->IsInGame()) && partyAllows && catalogs &&
                     catalogs->mAccount.mNewPlayerProgress > kInviteProgress;
    if (can == mCanInvite)
        return;
    mCanInvite = can;
    cFlashArguments().Bool(can).InvokeOn(mMovieObject, "SetCanInvite");
}

void cPartyUI::Claim(const std::string& name, cCard* card)
{
    // The handler is chosen by comparing the name with the card's loaded callback, so both names
    // must be stored in the card before this is called. The owner map then records the latest card
    // to claim the name.
    mUI.RegisterCallback(card, name.c_str(),
                         name == card->mLoadedCallback ? &OnCardLoaded : &OnKick);
    mNameOwners[name] = card;
}

void cPartyUI::AddMember(uint64_t accountId, const std::u16string& name)
{
    // The invite state is refreshed even when the member is then turned away because the panel is
    // full or the account already has a card.
    UpdateCanInvite();
    if (mCards.size() >= kMaxMembers)
        return;
    for (const auto& card : mCards)
        if (card->mAccountId == accountId)
            return;
    // The slot is the current number of cards: with one card present the new one gets slot 1 and
    // the name "HarloPartyMember1.OnCreatureCardLoaded".
    const uint32_t slot = uint32_t(mCards.size());
    // Each card is allocated on its own because the callbacks and the owner map hold its address,
    // which must stay the same when the vector grows or closes a gap.
    auto card = std::make_unique<cCard>();
    card->mPanel = this;
    card->mAccountId = accountId;
    // The longer name needs at most 16 + 10 + 21 = 47 characters with a ten-digit slot, so 64
    // bytes hold it with its terminator.
    char text[64];
    std::snprintf(text, sizeof text, "HarloPartyMember%u.OnCreatureCardLoaded", slot);
    card->mLoadedCallback = text;
    std::snprintf(text, sizeof text, "HarloPartyMember%u.KickFromParty", slot);
    card->mKickCallback = text;
    Claim(card->mLoadedCallback, card.get());
    Claim(card->mKickCallback, card.get());
    mCards.push_back(std::move(card));
    // The level text is filled with the fixed token "1", whoever the member is.
    const std::u16string level = FrontEndTextWithTokens(kLevelTable, kLevelText, {{"level", u"1"}});
    cFlashArguments().Number(slot).Number(0).TextW(name).TextW(level).InvokeOn(mMovieObject, "AddPartyMember");
}

void cPartyUI::ReleaseCard(cCard& card)
{
    for (const std::string* name : {&card.mLoadedCallback, &card.mKickCallback})
    {
        const auto owner = mNameOwners.find(*name);
        // A name is unregistered only while this card still owns it. With cards in slots 0 to 2,
        // removing the first leaves two, so the next member gets slot 2 again and takes over the
        // names of the card that already had them; releasing that older card must not remove the
        // newer one's callbacks.
        if (owner == mNameOwners.end() || owner->second != &card)
            continue;
        mUI.UnregisterCallback(name->c_str());
        mNameOwners.erase(owner);
    }
    card.mCard.SetNull();
}

void cPartyUI::RemoveMember(uint64_t accountId)
{
    for (size_t p = 0; p < mCards.size(); ++p)
    {
        if (mCards[p]->mAccountId != accountId)
            continue;
        // Released before the erase, because the erase frees the card that the callbacks point to.
        ReleaseCard(*mCards[p]);
        mCards.erase(mCards.begin() + std::ptrdiff_t(p));
        // The movie gets the position the card had before the erase: removing the second of three
        // sends 1, and the third card then moves down to position 1.
        cFlashArguments().Number(double(p)).InvokeOn(mMovieObject, "RemovePartyMember");
        return;
    }
}

void cPartyUI::RemoveAllMembers()
{
    while (!mCards.empty())
    {
        ReleaseCard(*mCards.back());
        mCards.pop_back();
        cFlashArguments().InvokeOn(mMovieObject, "RemoveAllPartyMembers");
    }
}

void cPartyUI::Update()
{
    if (!mLoaded)
        return;
    UpdateCanInvite();
    for (const auto& card : mCards)
        UpdateCard(*card);
}

void cPartyUI::UpdateCard(cCard& card)
{
    // Until its clip has arrived there is nothing to send to, and the remembered values stay
    // untouched, so the first update after that still sees the differences.
    if (!card.mCardLoaded)
        return;
    const cMemberView view = gMemberSource(card.mAccountId);
    // Sends a flag only when it differs from the last one sent, and stores it through the
    // reference to the card's own field.
    const auto sendBool = [&](bool value, bool& last, const char* function) {
        if (value == last)
            return;
        last = value;
        cFlashArguments().Bool(value).InvokeOn(card.mCard, function);
    };
    if (view.mFound)
    {
        if (view.mCreatureId != card.mCreatureId)
        {
            // No active creature shows the default icon, with -1 for both types.
            if (view.mCreatureId == 0)
                cFlashArguments().Text(kDefaultIcon).Number(-1).Number(-1).InvokeOn(card.mCard, "SetIconAndTypes");
            else if (!view.mIcon.empty())
                cFlashArguments()
                    .Text(view.mIcon)
                    .Number(view.mTypeA)
                    .Number(view.mTypeB)
                    .InvokeOn(card.mCard, "SetIconAndTypes");
            card.mCreatureId = view.mCreatureId;
        }
        // Health and mana are sent only while the creature object exists; without it the bars are
        // hidden below and the last values stay remembered.
        if (view.mHasCreatureObject)
        {
            // Negative health is raised to 0 before the comparison, so a change from -5 to -2
            // sends nothing new.
            const double health = view.mHealth < 0.0 ? 0.0 : view.mHealth;
            if (health != card.mHealth)
            {
                card.mHealth = health;
                cFlashArguments().Number(health).InvokeOn(card.mCard, "SetHealthPercent");
            }
            if (view.mMana != card.mMana)
            {
                card.mMana = view.mMana;
                cFlashArguments().Number(view.mMana).InvokeOn(card.mCard, "SetManaPercent");
            }
        }
        sendBool(view.mHasCreatureObject, card.mBarsVisible, "SetHealthAndManaVisibility");
        // The count is based on three creatures: with two alive 1 is sent, with none alive 3, and
        // in that case the player is also marked dead.
        const int32_t dead = 3 - view.mAliveCount;
        if (dead != card.mDeadCount)
        {
            card.mDeadCount = dead;
            cFlashArguments().Number(dead).InvokeOn(card.mCard, "SetNumDeadCreatures");
        }
        sendBool(view.mAliveCount == 0, card.mDead, "SetPlayerDead");
        sendBool(view.mCaged, card.mCaged, "SetPlayerCaged");
    }
    else if (card.mCreatureId != 0)
    {
        // The match no longer has a record of the member, so the card goes back to its neutral
        // look: default icon, no bars, no dead creatures, neither dead nor caged.
        cFlashArguments().Text(kDefaultIcon).Number(-1).Number(-1).InvokeOn(card.mCard, "SetIconAndTypes");
        sendBool(false, card.mBarsVisible, "SetHealthAndManaVisibility");
        if (card.mDeadCount != 0)
        {
            card.mDeadCount = 0;
            cFlashArguments().Number(0).InvokeOn(card.mCard, "SetNumDeadCreatures");
        }
        sendBool(false, card.mDead, "SetPlayerDead");
        sendBool(false, card.mCaged, "SetPlayerCaged");
        // Zero ends the reset, so it runs once and not on every update; a creature that appears
        // later differs from 0 and is sent again.
        card.mCreatureId = 0;
    }
    // These two flags do not depend on the match's record, so they are kept up to date for members
    // outside the match too.
    sendBool(view.mReady, card.mReady, "SetReady");
    sendBool(view.mDisconnected, card.mDisconnected, "SetPlayerDisconnected");
}

// This function and the ones below it do nothing when given a null panel, so callers need not
// check whether Create returned one.
void AddPartyMember(cPartyUI* panel, uint64_t accountId, const std::u16string& name)
{
    if (panel)
        panel->AddMember(accountId, name);
}

void RemovePartyMember(cPartyUI* panel, uint64_t accountId)
{
    if (panel)
        panel->RemoveMember(accountId);
}

void RemoveAllPartyMembers(cPartyUI* panel)
{
    if (panel)
        panel->RemoveAllMembers();
}

void UpdatePartyUI(cPartyUI* panel)
{
    if (panel)
        panel->Update();
}

void ShowPartyPanel(cPartyUI* panel, bool shown)
{
    if (panel)
        panel->SetShown(shown);
}
