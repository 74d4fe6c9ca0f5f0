#pragma once
// What a name source sends when its name (0x7AA519DC) or its second text (0x14418C3F)
// changed: the source and the new text. Lives on the sender's stack during the send.

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <string>

class IEditorNameSource;

inline constexpr uint32_t kMsgNameSourceName = 0x7AA519DC;
inline constexpr uint32_t kMsgNameSourceSecondText = 0x14418C3F;

class cNameSourceMessage final : public Zo::Messaging::IMessageRC
{
public:
    cNameSourceMessage(IEditorNameSource* source, std::u16string text) : mpSource(source), mText(std::move(text)) {}
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }

    IEditorNameSource* mpSource;
    std::u16string mText;
};

// The creation whose name the name box shows and edits.
class IEditorNameSource
{
public:
    virtual void SetName(const std::u16string& name) = 0;
    virtual std::u16string GetName() = 0;
    virtual void SetSecondText(const std::u16string& text) = 0;
    virtual std::u16string GetSecondText() = 0;

protected:
    ~IEditorNameSource() = default;
};
