#pragma once
// The part prompts the editor mode shows near the cursor: the copy price while the copy key is
// held, "Make Asymmetric" over a mirrored part, and the sell price of a part marked for selling.
// The editor screen's rollovers implement it.

#include <cstdint>

class IEditorPrompts
{
public:
    enum Kind : int32_t
    {
        kCopy,
        kAsymmetry,
        kSell,
    };
    virtual bool IsShown(int32_t kind) = 0;
    // The price the prompt shows (0 for one without a price).
    virtual int32_t GetShownPrice(int32_t kind) = 0;
    virtual void Show(int32_t kind, const char16_t* text, int32_t price, bool affordable) = 0;
    virtual void Hide(int32_t kind) = 0;

protected:
    ~IEditorPrompts() = default;
};
