#pragma once
// cEditorUIMessage: the one message by which the editor's tools and the editor mode tell the
// editor's user interface about edits (a part attached, detached, moved, painted...). Every
// event travels under kMsgEditorUI; the event is the message's kind. Counted: a posted message
// lives until the dispatch has delivered it.

#include "Core/AxlKernel/messaging/MessageRC.h"

#include <cstdint>

class cEditorRigblock;

inline constexpr uint32_t kMsgEditorUI = 0xD1511790u;

class cEditorUIMessage : public Zo::Messaging::MessageRC
{
public:
    cEditorUIMessage() = default;
    cEditorUIMessage(const cEditorUIMessage&) = delete;
    cEditorUIMessage& operator=(const cEditorUIMessage&) = delete;

    // Fills the fields and posts the message for the next dispatch; false (nothing posted)
    // without a message server.
    bool Post(uint32_t kind, cEditorRigblock* part, void* model, uint32_t arg, bool flag, float amount, bool flag2,
              int32_t index, float scale);
    // The same, sent at once.
    bool Send(uint32_t kind, cEditorRigblock* part, void* model, uint32_t arg, bool flag, float amount, bool flag2,
              int32_t index, float scale);

    uint32_t mArg = 0;
    cEditorRigblock* mpPart = nullptr; // not owned
    void* mpModel = nullptr;           // not owned
    uint32_t mKind = 0;
    uint8_t mFlag = 0;
    float mAmount = 0.0f;
    uint8_t mFlag2 = 0;
    int32_t mIndex = -1;
    float mScale = 1.0f;

protected:
    ~cEditorUIMessage() override = default;

private:
    void Fill(uint32_t kind, cEditorRigblock* part, void* model, uint32_t arg, bool flag, float amount, bool flag2,
              int32_t index, float scale);
};
