#pragma once
// The messages a model sends at once through the message manager when its name or its
// description changes: the model and its new text (valid while the message is handled).

#include "Core/AxlKernel/messaging/MessageRC.h"

#include <cstdint>

class cEditorModel;

inline constexpr uint32_t kMsgModelNameChanged = 0x7AA519DCu;
inline constexpr uint32_t kMsgModelDescriptionChanged = 0x14418C3Fu;

class cEditorModelTextMessage : public Zo::Messaging::MessageRC
{
public:
    cEditorModelTextMessage(cEditorModel* model, const char16_t* text) : mpModel(model), mpText(text) {}

    cEditorModel* GetModel() const { return mpModel; }
    const char16_t* GetText() const { return mpText; }
    uint32_t GetReserved() const { return mReserved; }

private:
    cEditorModel* mpModel;
    const char16_t* mpText;
    uint32_t mReserved = 0;
};
