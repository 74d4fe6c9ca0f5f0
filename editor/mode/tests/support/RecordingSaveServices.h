/*
 * Replaces the save services with an in-memory double, so saving, baking, exporting and thumbnail
 * requests can be checked without files or a renderer. Calls append text to mLog, and their
 * results come from the mb... switches, which a test sets before running the code. The write
 * methods funnel through Write, which also tracks the stored keys in mRecords. Bake set calls move
 * a few flags that the later queries read back. Frame updates, callouts, buttons and status texts
 * go to lists of their own, so they don't disturb positions in the save log.
 */
#pragma once
// Save services for the editor mode's tests: every call of interest is logged as one line, in
// order; databases are two markers; the answers of the bake sets, the key service, the screen
// and the renderer are plain fields. Records "written" are kept by key so that removal shows.

#include "editor/mode/IEditorSaveServices.h"

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace editormodetest {

// The text is instance, type, group, each padded to eight hex digits, so equal texts mean equal
// values in those three fields. This makes it usable as the key of mHolders and mRecords as well
// as in log lines. Instance 0x5000 begins "00005000.".
inline std::string KeyText(const Zo::ResourceKey& key)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%08x.%08x.%08x", key.mInstance, key.mType, key.mGroup);
    return buffer;
}

inline std::string Narrow16(const std::u16string& text)
{
    std::string out;
    // Works per UTF-16 unit: a character outside ASCII becomes '?', and one stored as a surrogate
    // pair becomes two.
    for (char16_t c : text)
        out.push_back(c < 0x80 ? char(c) : '?');
    return out;
}

class cRecordingSaveServices final : public IEditorSaveServices
{
public:
    // Two databases, told apart by address only.
    IDatabase* DatabaseA() { return reinterpret_cast<IDatabase*>(&mDatabaseA); }
    IDatabase* DatabaseB() { return reinterpret_cast<IDatabase*>(&mDatabaseB); }
    std::string Name(IDatabase* database)
    {
        // A null pointer or any database other than the two markers shows as "-" in the log.
        return database == DatabaseA() ? "A" : database == DatabaseB() ? "B" : "-";
    }
    bool Logged(const std::string& line) const
    {
        // Compares whole lines; use Find when only the beginning is known.
        for (const std::string& each : mLog)
            if (each == line)
                return true;
        return false;
    }
    // The position of the first line that starts with the text (-1 for none).
    int Find(const std::string& start) const
    {
        // Two results can be compared to check the order of steps. Rule out -1 first, since a
        // missing line would otherwise look earlier than the rest.
        for (size_t i = 0; i < mLog.size(); ++i)
            if (mLog[i].rfind(start, 0) == 0)
                return int(i);
        return -1;
    }

    IDatabase* DatabaseForGroup(uint32_t group) override
    {
        return group == mSaveGroup && mbHasSaveDatabase ? DatabaseA() : nullptr;
    }
    IDatabase* FindDatabase(const Zo::ResourceKey& key) override
    {
        // Answers from what the test put in mHolders. Write does not add to it, so a record
        // written during a save is not found here unless the test registers its holder.
        const auto it = mHolders.find(KeyText(key));
        return it == mHolders.end() ? nullptr : it->second;
    }
    bool IsRegisteredDatabase(IDatabase* database) override
    {
        return database == DatabaseA() || database == DatabaseB();
    }
    std::u16string GetFolder(IDatabase*) override { return u"/saves"; }
    void PurgeCaches(const EditorKeyFilter& filter) override
    {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "purge %08x %08x %08x %08x", filter.mInstance, filter.mType, filter.mGroup,
                      filter.mMask);
        mLog.push_back(buffer);
    }
    // The filter is ignored and the list is replaced, not appended to: the caller gets exactly
    // mOldKeys.
    void FindKeys(const EditorKeyFilter&, std::vector<Zo::ResourceKey>& out) override { out = mOldKeys; }
    bool DeleteRecord(IDatabase* database, const Zo::ResourceKey& key) override
    {
        mLog.push_back("delete " + Name(database) + " " + KeyText(key));
        // mRecords holds keys without their database, so deleting through either marker removes
        // the key. Deleting a key that is not there still succeeds.
        mRecords.erase(KeyText(key));
        return true;
    }
    void DropPropertyList(const Zo::ResourceKey& key) override { mLog.push_back("drop list " + KeyText(key)); }
    void DropCachedRecord(const Zo::ResourceKey& key) override { mLog.push_back("drop record " + KeyText(key)); }
    void SetFileName(const Zo::ResourceKey& key, const std::u16string& name) override
    {
        mLog.push_back("name " + KeyText(key));
        mFileNames.push_back(Narrow16(name));
    }
    std::u16string GetTypeName(uint32_t type) override
    {
        return type == 0x1A99B06Bu ? u"bem" : type == 0x2F7D0004u ? u"png" : u"";
    }
    void FlushDatabases() override { mLog.push_back("flush"); }

    bool Write(const char* what, const Zo::ResourceKey& key, IDatabase* database, bool ok)
    {
        // Logged before the outcome is considered, so a write set to fail leaves a line in the log
        // but no key in mRecords.
        mLog.push_back(std::string("write ") + what + " " + Name(database) + " " + KeyText(key));
        if (ok)
            mRecords.insert(KeyText(key));
        return ok;
    }
    bool WriteModelRecord(const cEditorModelSnapshot&, const Zo::ResourceKey& key, IDatabase* database) override
    {
        return Write("model", key, database, mbModelWrites);
    }
    bool WriteSkinRecord(const cEditorModelSnapshot&, const Zo::ResourceKey& key, IDatabase* database) override
    {
        return Write("skin", key, database, mbSkinWrites);
    }
    bool WriteMetadata(const EditorCreationMetadata& metadata, IDatabase* database) override
    {
        // Kept even when the write is set to fail, so a test can inspect what the save tried to
        // store.
        mMetadata = metadata;
        return Write("metadata", metadata.mKey, database, mbMetadataWrites);
    }
    bool ReadMetadata(const Zo::ResourceKey& key, EditorCreationMetadata& out) override
    {
        // Governed by this switch alone: WriteMetadata does not turn it on, so a test that wants
        // to read back what was written must set it.
        if (!mbHasMetadata)
            return false;
        out = mMetadata;
        // The same metadata answers for any key, so the requested key is put in to make the result
        // look like that key's own record.
        out.mKey = key;
        return true;
    }
    bool WriteThumbnail(uint32_t texture, const Zo::ResourceKey& key, IDatabase* database) override
    {
        (void)texture;
        return Write("png", key, database, true);
    }

    // Here and in the methods below, a set other than kLive is treated as the pending one.
    bool HasBakeSet(EditorBakeSet set) override { return set == EditorBakeSet::kLive ? mbLiveSet : mbPendingSet; }
    void MakeLiveBakeSet() override
    {
        mLog.push_back("make live");
        mbLiveSet = true;
    }
    // Unlike the live set, making or releasing the pending one leaves no line in the log.
    void MakePendingBakeSet() override { mbPendingSet = true; }
    void ResetBakeSet(EditorBakeSet set) override
    {
        mLog.push_back(set == EditorBakeSet::kLive ? "reset live" : "reset pending");
        // Reset clears the completion mark but keeps the set itself, so HasBakeSet still answers
        // true for a live set that was made.
        if (set == EditorBakeSet::kLive)
            mbLiveComplete = false;
    }
    void ReleaseLiveBakeSet() override
    {
        // A release with no live set adds no line, so the number of "release live" lines equals
        // the number of sets actually let go.
        if (mbLiveSet)
            mLog.push_back("release live");
        mbLiveSet = false;
    }
    void ReleasePendingBakeSet() override { mbPendingSet = false; }
    void InvalidateBakeSet(EditorBakeSet set) override
    {
        mLog.push_back(set == EditorBakeSet::kLive ? "invalidate live" : "invalidate pending");
    }
    void StartBake(EditorBakeSet set, cEditorModel* model, IEditorModelWorld*) override
    {
        // A null model gives "bind live nothing", which lets a test tell unbinding from binding.
        mLog.push_back(std::string(set == EditorBakeSet::kLive ? "bind live" : "bind pending") +
                       (model ? "" : " nothing"));
    }
    void SetBakeParameters(EditorBakeSet set, float first, float second) override
    {
        char line[64];
        std::snprintf(line, sizeof line, "widths %s %.3f %.3f", set == EditorBakeSet::kLive ? "live" : "pending",
                      double(first), double(second));
        mLog.push_back(line);
    }
    void SetComplete(EditorBakeSet set, bool complete) override
    {
        mLog.push_back(std::string("complete ") + (set == EditorBakeSet::kLive ? "live " : "pending ") +
                       (complete ? "1" : "0"));
        // Completion is stored for the live set alone; for the pending set the call is logged and
        // IsComplete keeps answering false.
        if (set == EditorBakeSet::kLive)
            mbLiveComplete = complete;
    }
    bool BakeModel(EditorBakeSet set, cEditorModel*) override
    {
        // Painting does not mark the set complete. That takes SetComplete or a test writing
        // mbLiveComplete.
        mLog.push_back(set == EditorBakeSet::kLive ? "paint live" : "paint pending");
        return true;
    }
    bool IsComplete(EditorBakeSet set) override { return set == EditorBakeSet::kLive && mbLiveComplete; }
    bool IsBaking(EditorBakeSet set) override
    {
        return set == EditorBakeSet::kPending ? mbPendingBaking : mbLiveBaking;
    }
    bool HasSkinResult(EditorBakeSet set) override { return set == EditorBakeSet::kLive ? mbLiveSkin : mbPendingSkin; }
    bool IsSkinResultConsistent(EditorBakeSet) override { return mbConsistent; }
    Skinner::cCreatureSkin* GetSkinResult(EditorBakeSet set) override
    {
        // The pending set yields null here even when HasSkinResult answers true for it. The live
        // set can also yield null if mbLiveSkin is set without mpSkin.
        return set == EditorBakeSet::kLive && mbLiveSkin ? mpSkin : nullptr;
    }
    bool WriteTextures(EditorBakeSet, const std::u16string& folder, const std::u16string& name) override
    {
        mLog.push_back("textures " + Narrow16(folder) + " " + Narrow16(name));
        return true;
    }
    void RebuildSkin(EditorBakeSet) override { mLog.push_back("rebuild"); }
    // The frames' updates and applied results, kept apart from the save's log.
    void UpdateBakeSet(EditorBakeSet set, uint8_t highlightB, uint8_t highlightA) override
    {
        // to_string prints the bytes as numbers, B before A: values 3 and 0 on the live set give
        // "update live 3 0".
        mFrameLog.push_back(std::string(set == EditorBakeSet::kLive ? "update live " : "update pending ") +
                            std::to_string(highlightB) + " " + std::to_string(highlightA));
    }
    void ApplyBakeResult(EditorBakeSet set) override
    {
        mFrameLog.push_back(set == EditorBakeSet::kLive ? "apply live" : "apply pending");
    }
    std::vector<std::string> mFrameLog;
    bool ExportXsf(cEditorModel*, bool, const std::u16string& folder, const std::u16string& file) override
    {
        mLog.push_back("xsf " + Narrow16(folder) + " " + Narrow16(file));
        return true;
    }
    bool ExportCollada(cEditorModel*, bool, const std::u16string& folder, const std::u16string& file) override
    {
        mLog.push_back("dae " + Narrow16(folder) + " " + Narrow16(file));
        return mbColladaWorks;
    }
    bool ExportBakedTextures(cEditorModel*, const std::u16string& folder, const std::u16string& file,
                             const Zo::ResourceKey& key) override
    {
        mLog.push_back("baked " + Narrow16(folder) + " " + Narrow16(file) + " " + KeyText(key));
        return true;
    }
    bool QueueBake(const Zo::ResourceKey& key, const EditorBakeRequest& request) override
    {
        char buffer[96];
        // The key text takes 26 characters, and with three ten-digit numbers the line is 73
        // characters, within the buffer.
        std::snprintf(buffer, sizeof buffer, "bake %s %08x %u %u %u", KeyText(key).c_str(), request.mRequestId,
                      request.mFieldA, request.mFieldB, request.mWord);
        mLog.push_back(buffer);
        return true;
    }

    bool NewModelKey(uint32_t type, uint32_t group, Zo::ResourceKey& out) override
    {
        mLog.push_back("new key");
        // Filled in even when mbKeys makes the call fail, and mNextInstance does not advance. Two
        // calls in a row give the same instance, 0x5000 by default, until the test changes it.
        out = {mNextInstance, type, group};
        return mbKeys;
    }
    bool HasThumbnailService() override { return true; }
    void ForgetKey(const Zo::ResourceKey& key) override { mLog.push_back("forget " + KeyText(key)); }
    std::u16string GetUserFolderForType(uint32_t) override { return mUserFolder; }

    bool QueueThumbnail(const EditorThumbnailRequest& request) override
    {
        // The request is recorded before the answer, so refused requests can be counted as well.
        mThumbnails.push_back(request);
        return mbRenders;
    }
    bool RenderGifTile(const std::vector<float>&, const float*, float, uint32_t tile, const std::vector<uint32_t>&,
                       uint32_t doneMessage) override
    {
        mTiles.push_back(tile);
        // Holds the message of the latest tile request, while mTiles keeps all the tile numbers in
        // order.
        mGifDoneMessage = doneMessage;
        return mbRenders;
    }
    bool WriteGif(int32_t tileSize, const std::string& name, const std::vector<int32_t>& order, int32_t frameCount,
                  float frameDelay) override
    {
        // The line carries the length of the order; its contents and the other arguments are kept
        // in fields, where the latest call wins.
        mLog.push_back("gif " + name + " " + std::to_string(frameCount) + " " + std::to_string(order.size()));
        mGifTileSize = tileSize;
        mGifOrder = order;
        mGifFrames = frameCount;
        mGifDelay = frameDelay;
        return true;
    }
    int32_t mGifTileSize = 0;
    std::vector<int32_t> mGifOrder;
    int32_t mGifFrames = 0;
    float mGifDelay = 0;

    bool HasScreen() override { return mbScreen; }
    bool IsScreenEnabled() override { return mbScreenEnabled; }
    // Read back by IsScreenEnabled, so code that disables the screen and later restores it can be
    // checked by the final value.
    void SetScreenEnabled(bool on) override { mbScreenEnabled = on; }
    void ShowStatus(const std::u16string& text) override { mStatus.push_back(Narrow16(text)); }
    void SetUndoButton(bool enabled) override { mButtons.push_back(enabled ? "undo on" : "undo off"); }
    void SetRedoButton(bool enabled) override { mButtons.push_back(enabled ? "redo on" : "redo off"); }
    std::vector<std::string> mButtons;
    std::u16string GetTagText() override { return mTag; }
    void SetTagText(const std::u16string& text) override { mTag = text; }
    // Each text is kept unconverted, so characters outside ASCII can be compared exactly, unlike
    // the narrowed status texts.
    void SetNameText(const std::u16string& text) override { mNameTexts.push_back(text); }
    bool HasCalloutManager() override { return mbCallouts; }
    bool ShowFirstUseCallout(int32_t category) override
    {
        mCalls.push_back("first-use callout " + std::to_string(category));
        return true;
    }
    void RefreshHints(int32_t a, int32_t b) override
    {
        mCalls.push_back("refresh hints " + std::to_string(a) + " " + std::to_string(b));
    }
    int32_t GetHintState() override { return mHintState; }
    void SetHintState(int32_t state) override { mHintState = state; }
    void DismissHint() override { ++mDismissed; }
    void RequestFrame() override { ++mFrameRequests; }

    // The one group DatabaseForGroup answers for; other groups get null, as does this one when
    // mbHasSaveDatabase is off.
    uint32_t mSaveGroup = 0x11;
    bool mbHasSaveDatabase = true;
    // Keyed by KeyText, with unowned pointers as values, normally DatabaseA() or DatabaseB().
    std::map<std::string, IDatabase*> mHolders;
    std::vector<Zo::ResourceKey> mOldKeys;
    // Keys whose write succeeded and that were not deleted since. Model, skin, metadata and png
    // writes share this set.
    std::set<std::string> mRecords;
    std::vector<std::string> mLog;
    std::vector<std::string> mFileNames;
    bool mbModelWrites = true;
    bool mbSkinWrites = true;
    bool mbMetadataWrites = true;
    bool mbHasMetadata = false;
    EditorCreationMetadata mMetadata;
    bool mbLiveSet = false;
    bool mbPendingSet = false;
    bool mbLiveComplete = false;
    bool mbPendingBaking = false;
    bool mbLiveBaking = false;
    bool mbLiveSkin = false;
    // Handed out by GetSkinResult while mbLiveSkin is on, so it must stay valid for as long as the
    // code under test uses it.
    Skinner::cCreatureSkin* mpSkin = nullptr; // not owned: the live set's skin result
    bool mbPendingSkin = false;
    bool mbConsistent = true;
    bool mbColladaWorks = true;
    bool mbKeys = true;
    uint32_t mNextInstance = 0x5000;
    std::u16string mUserFolder = u"/user/";
    std::vector<EditorThumbnailRequest> mThumbnails;
    std::vector<uint32_t> mTiles;
    uint32_t mGifDoneMessage = 0;
    bool mbRenders = true;
    bool mbScreen = true;
    bool mbScreenEnabled = true;
    std::vector<std::string> mStatus;
    std::u16string mTag;
    std::vector<std::u16string> mNameTexts;
    bool mbCallouts = false;
    // The callout and hint calls, in order.
    std::vector<std::string> mCalls;
    int32_t mHintState = 0;
    int32_t mDismissed = 0;
    int32_t mFrameRequests = 0;

private:
    // These bytes exist to have distinct addresses. The pointers made from them may be compared
    // but not dereferenced, since no database object lies behind them.
    char mDatabaseA = 0;
    char mDatabaseB = 0;
};

} // namespace editormodetest
