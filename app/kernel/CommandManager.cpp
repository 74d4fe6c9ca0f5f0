/*
 * Keeps a map from command id to name and help, and routes each way of running a command to one of
 * two helpers. Text goes to the string command generator, while calls by id go to the current
 * dispatcher; without the helper the result is 2. The generator is also an ordinary listener, so
 * registering or removing a command reaches it by the same callbacks as other listeners.
 * Initialize creates the helpers and Shutdown drops them, with the destructor calling Shutdown as
 * well. Reference counts matter throughout: the manager holds one for each listener and one for
 * the current dispatcher, besides its own on the helpers it creates.
 */
#include "app/kernel/CommandManager.h"

#include "app/kernel/CommandParameterSet.h"
#include "app/kernel/MessageCommandDispatcher.h"
#include "app/kernel/ResourceObject.h"
#include "app/kernel/StringCommandGenerator.h"

#include "Core/AxlKernel/text/Sprintf.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <cstdarg>

namespace {

// A plain pointer: replacing it neither deletes nor shuts down the previous manager, which stays
// the business of whoever called SetCommandManager.
cCommandManager* gCommandManager = nullptr;

// Folds ASCII letters only, for example 'A' (65) to 'a' (97). Other characters come back
// unchanged, so accented capitals and small letters stay different.
char16_t Fold(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

bool EqualNoCase(const std::u16string& a, const char16_t* b, size_t length)
{
    if (a.size() != length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (Fold(a[i]) != Fold(b[i]))
            return false;
    return true;
}

} // namespace

cCommandManager* GetCommandManager()
{
    return gCommandManager;
}

cCommandManager* SetCommandManager(cCommandManager* manager)
{
    cCommandManager* previous = gCommandManager;
    gCommandManager = manager;
    return previous;
}

// An earlier explicit Shutdown does no harm, since the second pass finds null pointers and empty
// containers.
cCommandManager::~cCommandManager()
{
    Shutdown();
}

void* cCommandManager::Cast(uint32_t typeId)
{
    return typeId == kTypeId || typeId == cResourceObject::kTypeIdBase ? this : nullptr;
}

bool cCommandManager::Initialize()
{
    if (!mDispatcher) {
        // The message dispatcher ends up with two references: this one for mMessageDispatcher and
        // another taken by SetDispatcher. It therefore outlives a later switch to another
        // dispatcher, until Shutdown.
        mMessageDispatcher = new cMessageCommandDispatcher();
        mMessageDispatcher->AddRef();
        mMessageDispatcher->Initialize();
        SetDispatcher(mMessageDispatcher);
    }
    if (!mGenerator) {
        mGenerator = new cStringCommandGenerator();
        mGenerator->AddRef();
        mGenerator->Initialize();
        // The listener set takes a second reference to the generator, and the generator at once
        // hears of commands registered before Initialize.
        AddListener(mGenerator);
    }
    return true;
}

void cCommandManager::Shutdown()
{
    // The commands go without any OnCommandUnregistered call; listeners that need one must have
    // their commands unregistered first.
    mCommands.clear();
    SetDispatcher(nullptr);
    if (mMessageDispatcher) {
        mMessageDispatcher->Shutdown();
        mMessageDispatcher->Release();
        mMessageDispatcher = nullptr;
    }
    if (mGenerator) {
        mGenerator->Shutdown();
        mGenerator->Release();
        mGenerator = nullptr;
    }
    // The set is emptied before any Release, so a listener that calls RemoveListener while being
    // released finds nothing and is not released twice. The generator's listener reference is
    // dropped here too.
    const std::set<ICommandListener*> listeners = std::move(mListeners);
    mListeners.clear();
    for (ICommandListener* listener : listeners)
        listener->Release();
}

bool cCommandManager::CreateParameterSet(cCommandParameterSet*& set)
{
    set = new cCommandParameterSet();
    set->AddRef();
    return true;
}

// Adds the entry first, because SetCommandHelp looks it up by id and may build the help from its
// name. Listeners are told last, when name and help are both complete.
bool cCommandManager::RegisterCommand(uint32_t id, const char16_t* name, const char16_t* help)
{
    if (id == 0 || !name || mCommands.count(id))
        return false;
    mCommands[id].mName = name;
    SetCommandHelp(id, help);
    const Command& command = mCommands[id];
    // Looping over a copy keeps the iterators valid when a callback adds or removes listeners.
    const std::set<ICommandListener*> listeners = mListeners;
    for (ICommandListener* listener : listeners)
        listener->OnCommandRegistered(id, command.mName.c_str(), command.mHelp.c_str());
    return true;
}

bool cCommandManager::RegisterCommands(const CommandEntry* entries, uint32_t count)
{
    for (uint32_t i = 0; entries && i < count; ++i) {
        if (entries[i].mId == 0 || !entries[i].mName || !entries[i].mName[0])
            break;
        // The result is ignored: an id that is already registered keeps its old name and help, and
        // the loop goes on with the next entry.
        RegisterCommand(entries[i].mId, entries[i].mName, entries[i].mHelp);
    }
    return true;
}

// Listeners are not told of a help text changed after registration; they got the text that was
// current at the time.
bool cCommandManager::SetCommandHelp(uint32_t id, const char16_t* help)
{
    const auto it = mCommands.find(id);
    if (it == mCommands.end())
        return false;
    if (help && help[0]) {
        it->second.mHelp = help;
    } else if (mDefaultHelp) {
        const std::string name = ConvertToString8FromString16(it->second.mName);
        // The first call only measures and the second writes. For the name "quit" the length is 8
        // + 4 + 1 + 14 = 27, and the second call is given 28 to leave room for the terminator.
        const int length = Zo::StdC::Snprintf(nullptr, 0, "Format: %s\nOutput: <none>", name.c_str());
        std::string text(size_t(length > 0 ? length : 0), '\0');
        Zo::StdC::Snprintf(text.data(), uint32_t(text.size() + 1), "Format: %s\nOutput: <none>", name.c_str());
        it->second.mHelp = ConvertToString16FromString8(text);
    } else {
        it->second.mHelp.clear();
    }
    return true;
}

bool cCommandManager::UnregisterCommand(uint32_t id)
{
    const auto it = mCommands.find(id);
    if (it == mCommands.end())
        return false;
    // A callback may change the map, so the listeners get strings from a copy and the entry is
    // later erased by id, not through the iterator. The command is still registered while they are
    // being told.
    const Command command = it->second;
    const std::set<ICommandListener*> listeners = mListeners;
    for (ICommandListener* listener : listeners)
        listener->OnCommandUnregistered(id, command.mName.c_str(), command.mHelp.c_str());
    mCommands.erase(id);
    return true;
}

bool cCommandManager::UnregisterCommands(const CommandEntry* entries, uint32_t count)
{
    // Ends at id 0 but does not look at names, and an id that is not registered is passed over.
    for (uint32_t i = 0; entries && i < count && entries[i].mId != 0; ++i)
        UnregisterCommand(entries[i].mId);
    return true;
}

bool cCommandManager::GetCommandInfo(uint32_t id, std::u16string* name, std::u16string* help) const
{
    const auto it = mCommands.find(id);
    if (it == mCommands.end())
        return false;
    if (name)
        *name = it->second.mName;
    if (help)
        *help = it->second.mHelp;
    return true;
}

uint32_t cCommandManager::FindCommandByName(const char16_t* name) const
{
    if (!name)
        return 0;
    const size_t length = std::char_traits<char16_t>::length(name);
    // A linear search in ascending id order, so when "Save" is id 5 and "save" is id 9, either
    // spelling finds 5.
    for (const auto& [id, command] : mCommands)
        if (EqualNoCase(command.mName, name, length))
            return id;
    return 0;
}

uint32_t cCommandManager::FindCommandByText(const char16_t* text, int32_t length) const
{
    std::vector<std::u16string> words;
    if (cStringCommandGenerator::SplitWords(text, length, words) == 0)
        return 0;
    return FindCommandByName(words[0].c_str());
}

void cCommandManager::GetCommandIds(std::vector<uint32_t>& ids) const
{
    // Appends in ascending order without clearing, so ids already in the vector stay.
    for (const auto& entry : mCommands)
        ids.push_back(entry.first);
}

// A listener already in the set is refused before AddRef, so each holds just one reference however
// often it is added.
bool cCommandManager::AddListener(ICommandListener* listener)
{
    if (!listener || !mListeners.insert(listener).second)
        return false;
    listener->AddRef();
    // This walks the live map, so a listener must not unregister commands from within this replay.
    for (const auto& [id, command] : mCommands)
        listener->OnCommandRegistered(id, command.mName.c_str(), command.mHelp.c_str());
    return true;
}

bool cCommandManager::RemoveListener(ICommandListener* listener)
{
    if (!listener || mListeners.erase(listener) == 0)
        return false;
    listener->Release();
    return true;
}

void cCommandManager::SetDispatcher(ICommandDispatcher* dispatcher)
{
    if (dispatcher == mDispatcher)
        return;
    // The new dispatcher is referenced and stored before the old one is released, so code run by
    // that Release already sees the new one.
    if (dispatcher)
        dispatcher->AddRef();
    ICommandDispatcher* old = mDispatcher;
    mDispatcher = dispatcher;
    if (old)
        old->Release();
}

int32_t cCommandManager::ExecuteText(const char16_t* text, cCommandParameterSet* output)
{
    return mGenerator ? mGenerator->Execute(text, output) : 2;
}

int32_t cCommandManager::Dispatch(uint32_t id, cCommandParameterSet* input, cCommandParameterSet* output)
{
    return mDispatcher ? mDispatcher->Dispatch(id, input, output) : 2;
}

int32_t cCommandManager::ExecuteFormatted(const char16_t* format, cCommandParameterSet* output, ...)
{
    if (!format)
        return 2;
    va_list args;
    va_start(args, output);
    // Measuring uses up the first argument list, so writing the text needs its own copy.
    va_list again;
    va_copy(again, args);
    const int length = Zo::StdC::Vsnprintf16(nullptr, 0, format, args);
    va_end(args);
    std::u16string text;
    if (length > 0) {
        text.resize(size_t(length));
        // The size counts the terminator: a line of 10 characters passes 11, and the last one
        // lands on the string's own terminator.
        Zo::StdC::Vsnprintf16(text.data(), uint32_t(length + 1), format, again);
    }
    va_end(again);
    // Covers both a format that yields nothing and a failed measurement, since either leaves the
    // text empty.
    if (text.empty())
        return 2;
    return ExecuteText(text.c_str(), output);
}

bool cCommandManager::ParseText(const char16_t* text, uint32_t& id, cCommandParameterSet*& set)
{
    // Without a generator this returns false and leaves id and set untouched.
    return mGenerator && mGenerator->ParseText(text, id, set);
}

bool cCommandManager::BuildCommandText(uint32_t id, const cCommandParameterSet* set, std::u16string& text)
{
    return mGenerator && mGenerator->BuildCommandText(id, set, text);
}

bool cCommandManager::BuildParametersText(const cCommandParameterSet* set, std::u16string& text)
{
    return mGenerator && mGenerator->BuildParametersText(set, text);
}
