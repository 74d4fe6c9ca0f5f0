#pragma once
// The App's registry of named message ids: scripts and the console name a message ("ButtonClick")
// and the registry gives its id. A named message carries its arguments as texts and a reply
// that the handler fills (cNamedMessageCall); the sender sends it at once and reads the reply.
// Main thread only.

#include "Core/AxlKernel/messaging/MessageRC.h"

#include <cstdint>
#include <string>
#include <vector>

struct cNamedMessage
{
    uint32_t mId = 0;
    const char16_t* mpName = nullptr;
};

// The scripted button click: one argument, the control id (decimal, "0x" hexadecimal or octal).
inline constexpr cNamedMessage kNamedMessageButtonClick = {0x2703C9B, u"ButtonClick"};

// Registers the name (compared without regard to ASCII case) for the id; false for a null or
// empty name or a name already registered for another id. Flag 1 marks a registration the
// owner removes again; it is kept with the entry.
bool RegisterNamedMessage(const cNamedMessage& message, uint32_t flag);
// Removes the entry of the name and id; false when there is none.
bool UnregisterNamedMessage(const cNamedMessage& message, uint32_t flag);
// The id of the name, or 0 when none is registered.
uint32_t FindNamedMessage(const char16_t* name);
size_t GetNamedMessageCount();

// The message record of a named message: the arguments and the reply (-1 until a handler
// answers). It lives on the sender's stack for one synchronous send.
class cNamedMessageCall final : public Zo::Messaging::IMessageRC
{
public:
    explicit cNamedMessageCall(std::vector<std::string> arguments) : mArguments(std::move(arguments)) {}
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }

    const std::vector<std::string>& GetArguments() const { return mArguments; }
    void SetReply(int32_t result) { mReply = result; }
    int32_t GetReply() const { return mReply; }

private:
    std::vector<std::string> mArguments;
    int32_t mReply = -1;
};
