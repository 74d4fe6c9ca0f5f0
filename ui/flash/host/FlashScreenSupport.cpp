/*
 * Passes screens to the game UI manager and events to the telemetry sender, doing nothing when the
 * service is null, and builds the argument list of a movie invoke. The builder methods append one
 * value each and return the list, so calls chain in argument order and end in InvokeOn.
 */
#include "ui/flash/host/FlashScreenSupport.h"

#include "app/kernel/NeighbourServices.h"
#include "ui/flash/FlashScreenServices.h"
#include "ui/flash/IGameUIManager.h"
#include "web/IWebServices.h"

cFlashUI* GetScreenFlashUI()
{
    IGameUIManager* manager = gFlashScreenServices.mGameUI;
    return manager ? manager->GetFlashUI() : nullptr;
}

void AddScreenToGameUI(IFlashScreen* screen)
{
    if (IGameUIManager* manager = gFlashScreenServices.mGameUI)
        manager->AddScreen(screen);
}

void RemoveScreenFromGameUI(IFlashScreen* screen)
{
    if (IGameUIManager* manager = gFlashScreenServices.mGameUI)
        manager->RemoveScreen(screen);
}

void LogScreenTelemetry(const char* name, const char* data)
{
    IWebServices* web = gNeighbourServices.mWebServices;
    ITelemetry* telemetry = web ? web->GetTelemetry() : nullptr;
    if (telemetry && data)
        telemetry->LogEventWithData(name, data);
    else if (telemetry)
        telemetry->LogEvent(name);
}

cFlashArguments& cFlashArguments::Undefined()
{
    mValues.emplace_back();
    return *this;
}

cFlashArguments& cFlashArguments::Null()
{
    mValues.push_back(FlashValue::Null());
    return *this;
}

cFlashArguments& cFlashArguments::Bool(bool value)
{
    mValues.emplace_back(value);
    return *this;
}

cFlashArguments& cFlashArguments::Number(double value)
{
    mValues.emplace_back(value);
    return *this;
}

cFlashArguments& cFlashArguments::Text(const std::string& text)
{
    // The value points into the stored copy, so that copy must not move. A deque's push_back
    // leaves the existing strings where they are; a vector would relocate short texts, whose
    // characters can live inside the string object, and leave earlier values dangling.
    mTexts.push_back(text);
    mValues.emplace_back(mTexts.back().c_str());
    return *this;
}

cFlashArguments& cFlashArguments::TextW(const std::u16string& text)
{
    mTextsW.push_back(text);
    mValues.emplace_back(mTextsW.back().c_str());
    return *this;
}

cFlashArguments& cFlashArguments::Value(const FlashValue& value)
{
    mValues.push_back(value);
    return *this;
}

bool cFlashArguments::InvokeOn(const FlashValue& target, const char* function, FlashValue* result) const
{
    return target.Invoke(function, result, mValues.empty() ? nullptr : mValues.data(), Count());
}
