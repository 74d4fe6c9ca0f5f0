/*
 * Stores registered popup tips by hashed name and drives one Lua thread per tip. Update is the
 * frame step: it first reports a changed state to the tips that already have a thread, then starts
 * those without one, resumes those that may run and finally removes those that ended. Entries hold
 * thread handles, not pointers, so a thread is looked up again before each use and a missing one
 * is skipped.
 */
#include "lua/bindings/PopupTipRegistry.h"

#include "lua/ILuaSystem.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <cstring>
#include <vector>

namespace {

constexpr size_t kExpectedTips = 65;

} // namespace

cPopupTipRegistry::cPopupTipRegistry()
{
    mEntries.reserve(kExpectedTips);
}

cPopupTipRegistry& GetPopupTipRegistry()
{
    static cPopupTipRegistry registry;
    return registry;
}

// Names that differ only in letter case share a key, and a null name has the key of the empty
// string.
uint32_t cPopupTipRegistry::KeyOf(const char* name)
{
    return Zo::StdC::FNV1HashString8(name ? name : "", Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
}

cPopupTipEntry& cPopupTipRegistry::FindOrInsert(uint32_t key)
{
    return mEntries[key];
}

cPopupTipEntry* cPopupTipRegistry::Find(uint32_t key)
{
    auto found = mEntries.find(key);
    return found == mEntries.end() ? nullptr : &found->second;
}

cPopupTipEntry& cPopupTipRegistry::Register(const char* name, const char* nameSpace)
{
    const uint32_t key = KeyOf(name);
    cPopupTipEntry& entry = FindOrInsert(key);
    entry.mName = name ? name : "";
    entry.mKey = key;
    // Zeroing the record first lets the copy of at most size - 1 characters below end in a
    // terminator.
    std::memset(&entry.mTip, 0, sizeof entry.mTip);
    if (nameSpace)
        std::strncpy(entry.mTip.mNamespace, nameSpace, sizeof entry.mTip.mNamespace - 1);
    return entry;
}

std::string cPopupTipRegistry::NamespaceOf(const cPopupTipEntry& entry)
{
    const char* text = entry.mTip.mNamespace;
    // The length is bounded by the field, so a namespace that fills it without a terminator is not
    // read past its end.
    return std::string(text, strnlen(text, sizeof entry.mTip.mNamespace));
}

void cPopupTipRegistry::Start(cPopupTipEntry& entry, ILuaSystem& lua, uint64_t timeMs)
{
    if (entry.mThread != 0)
        return;
    ILuaThread* thread = lua.CreateThread(kThreadKind);
    if (!thread)
        return;
    thread->SetStartTime(timeMs);
    thread->SetFlagByte(0);
    thread->SetModeWord(kThreadMode);
    entry.mThread = thread->GetHandle();
    const std::string nameSpace = NamespaceOf(entry);
    // The enter function runs before the coroutine is loaded, so its setup is done by the first
    // resume.
    thread->CallTableFunction(nameSpace.c_str(), kEnterFunction, nullptr, 0);
    thread->LoadCoroutine(nameSpace.c_str(), kBodyFunction);
}

void cPopupTipRegistry::StartAll(ILuaSystem& lua, uint64_t timeMs)
{
    for (auto& [key, entry] : mEntries)
        Start(entry, lua, timeMs);
}

void cPopupTipRegistry::Update(ILuaSystem& lua, uint64_t timeMs, int32_t currentState)
{
    if (currentState != mLastState)
    {
        // mLastState starts at -1, so the first frame with any other state id also counts as a
        // change.
        mLastState = currentState;
        const int64_t argument = currentState;
        for (auto& [key, entry] : mEntries)
        {
            ILuaThread* thread = entry.mThread ? lua.FindThread(entry.mThread) : nullptr;
            if (thread)
                thread->CallTableFunction(NamespaceOf(entry).c_str(), kStateChangeFunction, &argument, 1);
        }
    }
    // Ended tips are collected and removed after the loop, because erasing the current entry would
    // invalidate the loop's iterator.
    std::vector<uint32_t> ended;
    for (auto& [key, entry] : mEntries)
    {
        // A tip started here goes on to the resume test in the same frame.
        if (entry.mThread == 0)
            Start(entry, lua, timeMs);
        ILuaThread* thread = entry.mThread ? lua.FindThread(entry.mThread) : nullptr;
        if (!thread || !thread->IsSuspendedOrReady() || !thread->CanResume())
            continue;
        thread->ClearWaitCondition();
        const int32_t result = thread->Resume();
        if (result == ILuaThread::kFinished || result == ILuaThread::kFailed)
            ended.push_back(key);
    }
    for (uint32_t key : ended)
        Remove(key, &lua);
}

void cPopupTipRegistry::Remove(uint32_t key, ILuaSystem* lua)
{
    auto found = mEntries.find(key);
    if (found == mEntries.end())
        return;
    // The thread is released while the entry still holds its handle; with a null lua only the
    // entry goes.
    if (lua && found->second.mThread != 0)
        if (ILuaThread* thread = lua->FindThread(found->second.mThread))
            thread->Release();
    mEntries.erase(found);
}

void cPopupTipRegistry::Clear()
{
    mEntries.clear();
}
