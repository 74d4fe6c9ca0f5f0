#pragma once
// cLocaleManager: decides the language and country the program runs in, registers the built-in
// locale records with the core library, owns the string manager, switches the locale packages
// and tells the program when the locale changes (a posted cLocaleChangeMessage). Published in
// App service slot 28. Main thread only.
//
// The start-up locale is, in order: the setting "Locale" (settings store), the switch
// -locale:<code>, the switch -l:<display name>, the operating system's locale (LC_ALL, LANG),
// "en-us".

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class CommandLine;
class IDatabase;
class cStringDetokenizer;
class cStringManager;

class cLocaleManager
{
public:
    static constexpr uint32_t kInterfaceId = 0xEE3F516Eu;
    static constexpr uint32_t kDisplayNameCount = 24;

    cLocaleManager();
    virtual ~cLocaleManager();
    cLocaleManager(const cLocaleManager&) = delete;
    cLocaleManager& operator=(const cLocaleManager&) = delete;

    virtual int32_t AddRef();
    virtual int32_t Release();
    virtual void* QueryInterface(uint32_t id);
    // Refuses a code whose country record is not registered; true at once for a code of the
    // current language; otherwise switches the locale packages, reloads what came from them and
    // announces the change.
    virtual bool SetLocale(const char16_t* code);
    virtual const char16_t* GetLocale() const { return mLocale.c_str(); }
    // The display-name row sharing the most leading characters (ignoring case) with text.
    virtual bool SetLocaleByDisplayName(const char16_t* text);
    // The first row of the current language, or null.
    virtual const char16_t* GetLocaleDisplayName() const;
    virtual cStringDetokenizer* GetDetokenizer() const;

    bool Initialize(const CommandLine* commandLine);
    void Shutdown();

    bool IsInitialized() const { return mInitialized; }
    cStringManager* GetStringManager() const { return mStringManager; }
    std::vector<IDatabase*>& GetLocalePackages() { return mLocalePackages; }
    // The row's display name and code (row from 0); null past the table.
    static const char16_t* GetDisplayNameRow(uint32_t row, const char16_t** code);
    // Whether the two codes name the same language.
    static bool SameLanguage(const std::u16string& a, const std::u16string& b);

private:
    void OnLocaleChanged(const char16_t* code);
    void ReleaseLocalePackages();

    std::atomic<int32_t> mRefCount{0};
    bool mInitialized = false;
    std::u16string mLocale = u"**-**";
    cStringManager* mStringManager = nullptr;
    std::vector<IDatabase*> mLocalePackages;
};

// Registers the built-in language and country records (English with the United States, French,
// German, Polish, Russian) after removing the core library's English and United Kingdom ones.
void RegisterBuiltInLocaleRecords();
