#pragma once
// What every Flash screen needs around its movie: the Flash UI object of the game UI manager,
// the telemetry events of the screens, and the arguments of an invoke built in one place with
// the texts they point at kept alive until the invoke returns.

#include "compat/flashkit/FlashValue.h"

#include <cstdint>
#include <deque>
#include <new>
#include <string>
#include <vector>

class cFlashUI;
class IFlashScreen;

// The game UI manager's Flash UI object; null before it exists.
cFlashUI* GetScreenFlashUI();
// Adds the screen to the game UI manager's list, or takes it out (nothing without a manager).
void AddScreenToGameUI(IFlashScreen* screen);
void RemoveScreenFromGameUI(IFlashScreen* screen);

// A screen made over the game UI manager's Flash UI and added to the manager; null before that
// Flash UI exists or when memory runs out.
template <class tScreen>
tScreen* CreateGameUIScreen()
{
    cFlashUI* ui = GetScreenFlashUI();
    if (!ui)
        return nullptr;
    auto* screen = new (std::nothrow) tScreen(*ui);
    if (screen)
        AddScreenToGameUI(screen);
    return screen;
}
// A telemetry event with its data text (or none when null); nothing without a telemetry sender.
void LogScreenTelemetry(const char* name, const char* data);

// The arguments of one invoke. Texts are copied and stay alive as long as the list.
class cFlashArguments
{
public:
    cFlashArguments& Undefined();
    cFlashArguments& Null();
    cFlashArguments& Bool(bool value);
    cFlashArguments& Number(double value);
    cFlashArguments& Text(const std::string& text);
    cFlashArguments& TextW(const std::u16string& text);
    cFlashArguments& Value(const FlashValue& value);

    const FlashValue* Data() const { return mValues.data(); }
    uint32_t Count() const { return uint32_t(mValues.size()); }
    // Invokes the function on the target with these arguments (and the result when asked).
    bool InvokeOn(const FlashValue& target, const char* function, FlashValue* result = nullptr) const;

private:
    std::vector<FlashValue> mValues;
    std::deque<std::string> mTexts;
    std::deque<std::u16string> mTextsW;
};
