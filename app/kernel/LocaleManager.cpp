/*
 * Chooses the program's locale and carries a change through everything that depends on it.
 * Initialize sets up the string manager and the locale records, then offers SetLocale one source
 * after another until one is accepted. SetLocale switches the core library, then the locale
 * packages with the resources cached from them, and lastly the strings, before a message is
 * posted. Languages rather than full codes decide whether anything changes. The display-name table
 * serves both to find a code from typed text and to name the current language.
 */
#include "app/kernel/LocaleManager.h"

#include "app/kernel/AppRegistry.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/LocaleChangeMessage.h"
#include "app/kernel/StringDetokenizer.h"
#include "app/kernel/StringManager.h"
#include "app/kernel/IResourceManager.h"
#include "app/resources/IDatabase.h"
#include "app/resources/IResourceFactory.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/system/CommandLine.h"
#include "Core/AxlKernel/text/Locale.h"
#include "Core/AxlKernel/text/LocaleId.h"

namespace {

// Fields are separated by ^ and list entries by commas. Day names start with Monday and month
// names with January, in a full and a short list, so an entry's position carries its meaning.
const char16_t* const kFrenchLanguageRecord =
    u"fr^French^Fran\u00e7ais^lundi,mardi,mercredi,jeudi,vendredi,samedi,dimanche^"
    u"lun.,mar.,mer.,jeu.,ven.,sam.,dim.^"
    u"janvier,f\u00e9vrier,mars,avril,mai,juin,juillet,ao\u00fbt,septembre,octobre,novembre,d\u00e9cembre^"
    u"janv.,f\u00e9vr.,mars,avr.,mai,juin,juil.,ao\u00fbt,sept.,oct.,nov.,d\u00e9c.^0^%f %l";
const char16_t* const kFranceCountryRecord =
    u"fr^France^France^R^M^^%#02H:%<#02M:%<#02S^%#02d/%>#02m/%>#04y^%#d %>m+ %>#04y^\u20ac^\u00a0^,^"
    u"%W%?p%?02F\u00a0%$^-%W%?p%?02F\u00a0%$^FRA^250";

const char16_t* const kGermanLanguageRecord =
    u"de-de^German^Deutsch^Montag,Dienstag,Mittwoch,Donnerstag,Freitag,Samstag,Sonntag^"
    u"Mo,Di,Mi,Do,Fr,Sa,So^"
    u"Januar,Februar,M\u00e4rz,April,Mai,Juni,Juli,August,September,Oktober,November,Dezember^"
    u"Jan,Feb,Mrz,Apr,Mai,Jun,Jul,Aug,Sep,Okt,Nov,Dez^0^%f %l";
const char16_t* const kGermanyCountryRecord =
    u"de^Germany^Deutschland^R^M^^%02H:%02M:%<02S^%#02d.%#02m.%02y^%>#d. %+m %<y^\u20ac^.^,^"
    u"%W%?p%?02F\u00a0%$^-%W%?p%?02F\u00a0%$^DEU^276";

const char16_t* const kPolishLanguageRecord =
    u"pl^Polish^Polski^poniedzia\u0142ek,wtorek,\u015broda,czwartek,pi\u0105tek,sobota,niedziela^"
    u"pn,wt,\u015br,cz,pt,so,nd^"
    u"stycze\u0144,luty,marzec,kwiecie\u0144,maj,czerwiec,lipiec,sierpie\u0144,wrzesie\u0144,"
    u"pa\u017adziernik,listopad,grudzie\u0144^"
    u"sty,lut,mar,kwi,maj,cze,lip,sie,wrz,pa\u017a,lis,gru^0^%f %l";
const char16_t* const kPolandCountryRecord =
    u"pl^Poland^Polska^R^M^^%02H:%<02M:%<02S^%02y-%<#02m-%<#02d^%d\u00a0%>m+\u00a0%>#04y^\u0142^\u00a0^,^"
    u"%W%?p%?02F\u00a0%$^-%W%?p%?02F\u00a0%$^POL^616";

const char16_t* const kRussianLanguageRecord =
    u"ru^Russian^\u0420\u0443\u0441\u0441\u043a\u0438\u0439^"
    u"\u043f\u043e\u043d\u0435\u0434\u0435\u043b\u044c\u043d\u0438\u043a,\u0432\u0442\u043e\u0440\u043d\u0438\u043a,"
    u"\u0441\u0440\u0435\u0434\u0430,\u0447\u0435\u0442\u0432\u0435\u0440\u0433,\u043f\u044f\u0442\u043d\u0438\u0446\u0430,"
    u"\u0441\u0443\u0431\u0431\u043e\u0442\u0430,\u0432\u043e\u0441\u043a\u0440\u0435\u0441\u0435\u043d\u044c\u0435^"
    u"\u043f\u043d,\u0432\u0442,\u0441\u0440,\u0447\u0442,\u043f\u0442,\u0441\u0431,\u0432\u0441^"
    u"\u044f\u043d\u0432\u0430\u0440\u044c,\u0444\u0435\u0432\u0440\u0430\u043b\u044c,\u043c\u0430\u0440\u0442,"
    u"\u0430\u043f\u0440\u0435\u043b\u044c,\u043c\u0430\u0439,\u0438\u044e\u043d\u044c,\u0438\u044e\u043b\u044c,"
    u"\u0430\u0432\u0433\u0443\u0441\u0442,\u0441\u0435\u043d\u0442\u044f\u0431\u0440\u044c,"
    u"\u043e\u043a\u0442\u044f\u0431\u0440\u044c,\u043d\u043e\u044f\u0431\u0440\u044c,\u0434\u0435\u043a\u0430\u0431\u0440\u044c^"
    u"\u044f\u043d\u0432,\u0444\u0435\u0432,\u043c\u0430\u0440,\u0430\u043f\u0440,\u043c\u0430\u0439,\u0438\u044e\u043d,"
    u"\u0438\u044e\u043b,\u0430\u0432\u0433,\u0441\u0435\u043d,\u043e\u043a\u0442,\u043d\u043e\u044f,\u0434\u0435\u043a^0^%f %l";
const char16_t* const kRussiaCountryRecord =
    u"ru^Russia^\u0420\u043e\u0441\u0441\u0438\u044f^R^M^^%H:%<02M:%<02S^%#02d.%>#02m.%>#04y^"
    u"%d\u00a0%>m+\u00a0%>04y^\u0440.^\u00a0^,^%W%?p%?02F%$^-%W%?p%?02F%$^RUS^643";

struct DisplayName
{
    const char16_t* mName;
    const char16_t* mCode;
};
// Order matters: searches by language or by typed name take the first of equal rows. The row count
// must match kDisplayNameCount, because a missing row would hold a null name that
// SetLocaleByDisplayName reads through.
const DisplayName kDisplayNames[cLocaleManager::kDisplayNameCount] = {
    {u"English", u"en-us"},
    {u"English UK", u"en-gb"},
    {u"French", u"fr-fr"},
    {u"German", u"de-de"},
    {u"Spanish", u"es-es"},
    {u"Italian", u"it-it"},
    {u"Greek", u"el-gr"},
    {u"Brazilian Portuguese", u"pt-br"},
    {u"Portuguese Portuguese", u"pt-pt"},
    {u"Dutch", u"nl-nl"},
    {u"Danish", u"da-dk"},
    {u"Finnish", u"fi-fi"},
    {u"Norwegian", u"no-no"},
    {u"Swedish", u"sv-se"},
    {u"Polish", u"pl-pl"},
    {u"Czech", u"cs-cz"},
    {u"Russian", u"ru-ru"},
    {u"Hungarian", u"hu-hu"},
    {u"Japanese", u"ja-jp"},
    {u"Thai", u"th-th"},
    {u"Korean", u"ko-kr"},
    {u"Traditional Chinese", u"zh-tw"},
    {u"Simplified Chinese", u"zh-cn"},
    {u"Chinese", u"zh-tw"},
};

// Folds only A to Z, which is enough for the table's plain English names; other characters come
// back unchanged.
char16_t FoldCase(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

// Accepts cached objects whose key one of the packages holds.
class HeldByPackages final : public IResourceFilter
{
public:
    // Only a reference to the vector is kept, so the vector must outlive the filter and still hold
    // its packages while the filter is in use.
    explicit HeldByPackages(const std::vector<IDatabase*>& packages) : mPackages(packages) {}
    bool Accept(IResourceObject* object) override
    {
        for (IDatabase* package : mPackages)
            if (package->OpenRecord(object->GetResourceKey(), nullptr, 1, 3, false, nullptr))
                return true;
        return false;
    }

private:
    const std::vector<IDatabase*>& mPackages;
};

} // namespace

void RegisterBuiltInLocaleRecords()
{
    // Comes first, as removing English after the next line would hit the record just registered.
    Zo::StdC::UnregisterLocaleRecords(u"en", u"gb");
    Zo::StdC::RegisterLocaleRecords(Zo::StdC::kEnglishLanguageRecord, Zo::StdC::kUnitedStatesCountryRecord);
    Zo::StdC::RegisterLocaleRecords(kFrenchLanguageRecord, kFranceCountryRecord);
    Zo::StdC::RegisterLocaleRecords(kGermanLanguageRecord, kGermanyCountryRecord);
    Zo::StdC::RegisterLocaleRecords(kPolishLanguageRecord, kPolandCountryRecord);
    Zo::StdC::RegisterLocaleRecords(kRussianLanguageRecord, kRussiaCountryRecord);
}

cLocaleManager::cLocaleManager() = default;

cLocaleManager::~cLocaleManager()
{
    Shutdown();
    // Shutdown returns early when the manager was never initialized, yet packages may have been
    // added through GetLocalePackages. After a full Shutdown the list is empty and this does
    // nothing.
    ReleaseLocalePackages();
}

int32_t cLocaleManager::AddRef() { return ++mRefCount; }

int32_t cLocaleManager::Release()
{
    // The count starts at 0, so the first holder must call AddRef. The local copy is what gets
    // returned, since the members are gone after the delete.
    int32_t count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}

// Hands out the pointer without adding a reference.
void* cLocaleManager::QueryInterface(uint32_t id) { return id == kInterfaceId ? this : nullptr; }

const char16_t* cLocaleManager::GetDisplayNameRow(uint32_t row, const char16_t** code)
{
    if (row >= kDisplayNameCount)
        return nullptr;
    if (code)
        *code = kDisplayNames[row].mCode;
    return kDisplayNames[row].mName;
}

// Compares only the language part: "en-us" and "en-gb" match. Codes that yield no language match
// nothing, not even themselves.
bool cLocaleManager::SameLanguage(const std::u16string& a, const std::u16string& b)
{
    std::u16string x = Zo::StdC::GetLanguageCode(Zo::StdC::NormalizeLocaleName(a));
    std::u16string y = Zo::StdC::GetLanguageCode(Zo::StdC::NormalizeLocaleName(b));
    return !x.empty() && x == y;
}

void cLocaleManager::ReleaseLocalePackages()
{
    IResourceManager* manager = IResourceManager::Get();
    for (IDatabase* package : mLocalePackages)
    {
        // The resource manager must forget the package before our reference goes, or it could be
        // left with a dead pointer.
        if (manager)
            manager->RegisterDatabase(false, package, 0);
        package->Release();
    }
    mLocalePackages.clear();
}

bool cLocaleManager::SetLocale(const char16_t* code)
{
    if (!code)
        return false;
    std::u16string name = Zo::StdC::NormalizeLocaleName(code);
    // All refusals come before mLocale or the packages are touched, so a failed call leaves both
    // as they were.
    if (name.empty() || !Zo::StdC::IsLocaleSupported(name))
        return false;
    // The country isn't compared: asking for "en-gb" while "en-us" is current returns true, and
    // GetLocale still gives "en-us".
    if (SameLanguage(name, mLocale))
        return true;
    if (!Zo::StdC::SetLocale(name))
        return false;
    mLocale = name;

    IResourceManager* manager = IResourceManager::Get();
    std::vector<Zo::ResourceKey> reload;
    if (manager && !mLocalePackages.empty())
    {
        // The keys have to be collected while the old packages are still held, because the filter
        // asks those packages what they contain.
        HeldByPackages filter(mLocalePackages);
        manager->GetCachedKeys(&reload, &filter);
    }
    ReleaseLocalePackages();
    if (manager && manager->LoadLocalePackages(mLocalePackages, mLocale.c_str()))
    {
        // Reached only when the new packages were loaded. Without them the cached objects stay as
        // they are, but the locale still changes.
        for (const Zo::ResourceKey& key : reload)
        {
            IResourceObject* object = nullptr;
            if (manager->GetResource(key, &object) && object)
            {
                manager->ReloadResource(key, object);
                object->Release();
            }
        }
    }
    // Comes last, so that strings being reset look up their text with the new packages in place.
    OnLocaleChanged(mLocale.c_str());
    return true;
}

// Counts the leading characters each name shares with the text. "Port" shares four with
// "Portuguese Portuguese" and picks "pt-pt"; "Chin" picks "zh-tw" through the last row.
bool cLocaleManager::SetLocaleByDisplayName(const char16_t* text)
{
    std::u16string given = text ? text : u"";
    uint32_t best = 0;
    size_t bestCount = 0;
    for (uint32_t row = 0; row < kDisplayNameCount; ++row)
    {
        const char16_t* name = kDisplayNames[row].mName;
        size_t count = 0;
        while (count < given.size() && name[count] && FoldCase(name[count]) == FoldCase(given[count]))
            ++count;
        // A strict comparison keeps the earlier row on a tie: "English" shares seven characters
        // with the first two rows and gives "en-us". Null, empty or unmatched text stays at row 0,
        // also "en-us".
        if (count > bestCount)
        {
            best = row;
            bestCount = count;
        }
    }
    return SetLocale(kDisplayNames[best].mCode);
}

const char16_t* cLocaleManager::GetLocaleDisplayName() const
{
    // Gives the language's first row, so "en-gb" is shown as "English". Before a locale is set, no
    // row matches.
    for (const DisplayName& row : kDisplayNames)
        if (SameLanguage(row.mCode, mLocale))
            return row.mName;
    return nullptr;
}

cStringDetokenizer* cLocaleManager::GetDetokenizer() const
{
    return mStringManager ? mStringManager->GetDetokenizer() : nullptr;
}

void cLocaleManager::OnLocaleChanged(const char16_t* code)
{
    if (mStringManager)
    {
        // The detokenizer gets the new locale before the strings are reset, so text rebuilt from
        // then on uses it.
        mStringManager->GetDetokenizer()->SetLocale(code);
        mStringManager->ResetAll();
    }
    if (Zo::Messaging::MessageServer* messages = GetMessageManager())
        messages->Post(kMsgLocaleChanged, new cLocaleChangeMessage(code), 0);
}

bool cLocaleManager::Initialize(const CommandLine* commandLine)
{
    // Made before any SetLocale call below, because OnLocaleChanged passes the new locale on only
    // if the string manager exists.
    if (!mStringManager)
    {
        mStringManager = new cStringManager();
        SetStringManager(mStringManager);
    }
    Zo::StdC::InitDefaultLocale();
    // Has to precede SetLocale, which refuses codes without registered records.
    RegisterBuiltInLocaleRecords();
    // The current locale is chosen below: the core library's default does not count.
    mLocale = u"**-**";

    std::u16string value;
    // A stored code that SetLocale refuses counts as not set, and the next source gets its turn.
    if (ReadRegistryText(RegistryRoot::kLocalMachine, kAppRegistryKey, u"Locale", value))
        mInitialized = SetLocale(value.c_str());
    if (!mInitialized && commandLine)
    {
        // A -locale switch with a value rules out -l even when its code is refused; the operating
        // system's locale is tried next.
        if (commandLine->FindSwitch(u"locale", false, &value) >= 0 && !value.empty())
            mInitialized = SetLocale(value.c_str());
        else if (commandLine->FindSwitch(u"l", false, &value) >= 0 && !value.empty())
            mInitialized = SetLocaleByDisplayName(value.c_str());
    }
    if (!mInitialized)
    {
        std::u16string system = Zo::StdC::GetOsLocaleName();
        if (system.size() > 128)
            system.resize(128);
        if (!system.empty())
            mInitialized = SetLocale(system.c_str());
    }
    // The last resort; if this is refused too, Initialize returns false.
    if (!mInitialized)
        mInitialized = SetLocale(u"en-us");
    return mInitialized;
}

void cLocaleManager::Shutdown()
{
    if (!mInitialized && !mStringManager)
        return;
    ReleaseLocalePackages();
    if (GetStringManager() == mStringManager)
        SetStringManager(nullptr);
    // The published pointer is cleared before this, so strings that outlive the manager find null
    // in their destructors and skip Unregister.
    delete mStringManager;
    mStringManager = nullptr;
    Zo::StdC::ResetLocale();
    mInitialized = false;
    // Back to a value that matches no language, so that a later Initialize goes through a full
    // switch even for the same code.
    mLocale = u"**-**";
}
