#pragma once
// cEditorRequestMessage: the request the App sends to open the editor on an asset, and
// SendEditorRequest, which completes the request and hands it to the editor.

#include "Core/AxlKernel/messaging/MessageRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstddef>
#include <cstdint>
#include <string>

// An object the request holds a reference to.
class IEditorRequestObject
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;

protected:
    ~IEditorRequestObject() = default;
};

class cEditorRequestMessage : public Zo::Messaging::MessageRC
{
public:
    // The kind id that SendEditorRequest works out from the asset.
    static constexpr uint32_t kKindFromAsset = 0xFFFFFFFFu;
    static constexpr size_t kFallbackKeyWords = 4;
    static constexpr size_t kOptionCount = 12;
    static constexpr size_t kObjectCount = 2;

    // Defaults below; the mode id is the current mode of the App's mode manager (0 without one).
    cEditorRequestMessage();
    ~cEditorRequestMessage() override;
    cEditorRequestMessage(const cEditorRequestMessage&) = delete;
    cEditorRequestMessage& operator=(const cEditorRequestMessage&) = delete;

    // Takes a reference on the object (null empties the slot) and releases the one held before;
    // false for an index out of range.
    bool SetObject(size_t index, IEditorRequestObject* object);
    IEditorRequestObject* GetObject(size_t index) const { return index < kObjectCount ? mpObjects[index] : nullptr; }

    bool HasFallbackKey() const;

    int32_t mKindId = int32_t(kKindFromAsset);
    Zo::ResourceKey mAssetKey{};
    uint32_t mModeId = 0;
    uint32_t mReserved0 = 0;
    // All zero: SendEditorRequest puts the program's default key here.
    uint32_t mFallbackKey[kFallbackKeyWords] = {};
    uint8_t mOptions[kOptionCount] = {0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 1};
    std::u16string mText;
    uint8_t mOptionsB[2] = {0, 0};
    uint32_t mReserved1 = 0;
    uint8_t mOptionsC[3] = {0, 1, 1};

private:
    IEditorRequestObject* mpObjects[kObjectCount] = {};
};

// The message id under which the request is sent to the editor.
inline constexpr uint32_t kMsgEditorRequest = 0xB03BC30Cu;
// The basic message posted after the request; it is delivered to the completion function.
inline constexpr uint32_t kMsgEditorRequestDone = 0x00E11332u;
// The cursor shown while the editor opens.
inline constexpr uint32_t kEditorRequestCursor = 4099;

// The key put into a request whose fallback key is all zero. Built-in: all zero (no key);
// the program installs its own with SetDefaultEditorFallbackKey.
inline constexpr uint32_t kDefaultEditorFallbackKey[cEditorRequestMessage::kFallbackKeyWords] = {0, 0, 0, 0};
void SetDefaultEditorFallbackKey(const uint32_t (&key)[cEditorRequestMessage::kFallbackKeyWords]);
void GetDefaultEditorFallbackKey(uint32_t (&key)[cEditorRequestMessage::kFallbackKeyWords]);

// The function that receives the posted kMsgEditorRequestDone message (with the server's
// reference codes when the server counts references). Null restores the built-in one, which
// does nothing.
void SetEditorRequestCompletion(Zo::Messaging::HandlerFunction function, void* context);

// Stamps the current mode id, fills the fallback key and the kind id where they are left
// open, sends the request at once through the message manager (App service slot 1), posts
// kMsgEditorRequestDone to the completion function (at once when the server keeps no
// references) and shows the cursor kEditorRequestCursor when a cursor manager is installed.
// False, with nothing sent, for a null request or without a message manager. The request is
// held for the call: one that nobody else holds a reference to is freed on return.
bool SendEditorRequest(cEditorRequestMessage* request);
