#include "app/kernel/AppServiceTables.h"

#include <gtest/gtest.h>

namespace {

TEST(AppServiceTables, EverySlotPublishesItsObject)
{
    int objects[40];
    auto* message = reinterpret_cast<Zo::Messaging::MessageServer*>(&objects[0]);
    SetMessageManager(message);
    SetResourceManager(reinterpret_cast<ResourceManager*>(&objects[1]));
    SetInputDeviceManager(&objects[2]);
    SetMainWindow(&objects[3]);
    SetCheatManager(reinterpret_cast<CheatManager*>(&objects[5]));
    SetPropertyManager(reinterpret_cast<IPropertyManager*>(&objects[6]));
    SetAppFramework(&objects[7]);
    SetModeManager(&objects[8]);
    SetAppStateManager(&objects[9]);
    SetConfigManager(reinterpret_cast<ConfigManager*>(&objects[10]));
    SetGraphicsSystem(reinterpret_cast<cGraphicsSystem*>(&objects[11]));
    SetRenderer(&objects[12]);
    SetShaderDataRegistry(&objects[13]);
    SetTextureManager(&objects[14]);
    SetMaterialManager(&objects[15]);
    SetModelManager(&objects[16]);
    SetLightingManager(&objects[17]);
    SetRenderTargetManager(&objects[18]);
    SetThumbnailRenderer(&objects[19]);
    SetGlyphRenderer(&objects[21]);
    SetEffectsManager(reinterpret_cast<EffectsManager*>(&objects[23]));
    SetPlexaGraphicsHost(reinterpret_cast<Plexa::IGraphicsHost*>(&objects[25]));
    SetEffectsRenderer(&objects[26]);
    SetLocaleManager(&objects[27]);
    SetStringManager(reinterpret_cast<cStringManager*>(&objects[28]));
    SetResourceKeyGenerator(&objects[29]);
    SetAsyncRequestManager(&objects[31]);
    SetDeferredCallQueue(&objects[32]);

    EXPECT_EQ(GetMessageManager(), message);
    EXPECT_EQ(static_cast<void*>(GetResourceManager()), &objects[1]);
    EXPECT_EQ(GetInputDeviceManager(), &objects[2]);
    EXPECT_EQ(GetMainWindow(), &objects[3]);
    EXPECT_EQ(static_cast<void*>(GetCheatManager()), &objects[5]);
    EXPECT_EQ(static_cast<void*>(GetPropertyManager()), &objects[6]);
    EXPECT_EQ(GetAppFramework(), &objects[7]);
    EXPECT_EQ(GetModeManager(), &objects[8]);
    EXPECT_EQ(GetAppStateManager(), &objects[9]);
    EXPECT_EQ(static_cast<void*>(GetConfigManager()), &objects[10]);
    EXPECT_EQ(static_cast<void*>(GetGraphicsSystem()), &objects[11]);
    EXPECT_EQ(GetRenderer(), &objects[12]);
    EXPECT_EQ(GetShaderDataRegistry(), &objects[13]);
    EXPECT_EQ(GetTextureManager(), &objects[14]);
    EXPECT_EQ(GetMaterialManager(), &objects[15]);
    EXPECT_EQ(GetModelManager(), &objects[16]);
    EXPECT_EQ(GetLightingManager(), &objects[17]);
    EXPECT_EQ(GetRenderTargetManager(), &objects[18]);
    EXPECT_EQ(GetThumbnailRenderer(), &objects[19]);
    EXPECT_EQ(GetGlyphRenderer(), &objects[21]);
    EXPECT_EQ(static_cast<void*>(GetEffectsManager()), &objects[23]);
    EXPECT_EQ(static_cast<void*>(GetPlexaGraphicsHost()), &objects[25]);
    EXPECT_EQ(GetEffectsRenderer(), &objects[26]);
    EXPECT_EQ(GetLocaleManager(), &objects[27]);
    EXPECT_EQ(static_cast<void*>(GetStringManager()), &objects[28]);
    EXPECT_EQ(GetResourceKeyGenerator(), &objects[29]);
    EXPECT_EQ(GetAsyncRequestManager(), &objects[31]);
    EXPECT_EQ(GetDeferredCallQueue(), &objects[32]);

    // Slots without a getter are read from the table itself.
    SetHTTPServer(reinterpret_cast<HTTPServer*>(&objects[4]));
    SetAppPropertyList(reinterpret_cast<cDirectPropertyList*>(&objects[35]));
    SetPreferences(reinterpret_cast<cPropertyList*>(&objects[36]));
    SetCommandLine(reinterpret_cast<CommandLine*>(&objects[37]));
    EXPECT_EQ(static_cast<void*>(gAppServiceTable.mHTTPServer), &objects[4]);
    EXPECT_EQ(static_cast<void*>(gAppServiceTable.mAppPropertyList), &objects[35]);
    EXPECT_EQ(static_cast<void*>(gAppServiceTable.mPreferences), &objects[36]);
    EXPECT_EQ(static_cast<void*>(gAppServiceTable.mCommandLine), &objects[37]);

    SetClassRegistry(&objects[0]);
    SetWindowManager(reinterpret_cast<Zo::AxlWin::WindowManager*>(&objects[1]));
    SetCursorManager(&objects[2]);
    SetHintManager(reinterpret_cast<HintManager*>(&objects[3]));
    SetLayerManager(reinterpret_cast<LayerManager*>(&objects[4]));
    SetCalloutManager(&objects[5]);
    SetSoundSystem(&objects[6]);
    SetMovieManager(&objects[7]);
    SetCreatureAnimManager(&objects[8]);
    SetSeedvaultClient(&objects[9]);
    EXPECT_EQ(GetClassRegistry(), &objects[0]);
    EXPECT_EQ(static_cast<void*>(GetWindowManager()), &objects[1]);
    EXPECT_EQ(GetCursorManager(), &objects[2]);
    EXPECT_EQ(static_cast<void*>(GetHintManager()), &objects[3]);
    EXPECT_EQ(static_cast<void*>(GetLayerManager()), &objects[4]);
    EXPECT_EQ(GetCalloutManager(), &objects[5]);
    EXPECT_EQ(GetSoundSystem(), &objects[6]);
    EXPECT_EQ(GetMovieManager(), &objects[7]);
    EXPECT_EQ(GetCreatureAnimManager(), &objects[8]);
    EXPECT_EQ(GetSeedvaultClient(), &objects[9]);

    // The plug-in record copies the sixteen services in its order; reserved positions are null.
    AppPluginServices services;
    FillAppPluginServices(services);
    EXPECT_EQ(services.mClassRegistry, &objects[0]);
    EXPECT_EQ(services.mMessageManager, message);
    EXPECT_EQ(static_cast<void*>(services.mWindowManager), &objects[1]);
    EXPECT_EQ(services.mModeManager, &objects[8]);
    EXPECT_EQ(services.mRenderer, &objects[12]);
    EXPECT_EQ(services.mModelManager, &objects[16]);
    EXPECT_EQ(services.mLightingManager, &objects[17]);
    EXPECT_EQ(static_cast<void*>(services.mEffectsManager), &objects[23]);
    EXPECT_EQ(services.mCreatureAnimManager, &objects[8]);
    EXPECT_EQ(services.mSoundSystem, &objects[6]);
    EXPECT_EQ(static_cast<void*>(services.mPropertyManager), &objects[6]);
    EXPECT_EQ(services.mThumbnailRenderer, &objects[19]);
    EXPECT_EQ(services.mReservedUISlotA, nullptr);
    EXPECT_EQ(services.mReservedUISlotB, nullptr);
    EXPECT_EQ(services.mReservedUISlotC, nullptr);
    EXPECT_EQ(services.mReservedUISlotD, nullptr);

    gAppServiceTable = AppServiceTable();
    gUIServiceTable = UIServiceTable();
    EXPECT_EQ(GetMessageManager(), nullptr);
    EXPECT_EQ(GetSeedvaultClient(), nullptr);
}

TEST(AppServiceTables, ReservedSlotsStayEmpty)
{
    EXPECT_EQ(GetReservedSlotA(), nullptr);
    EXPECT_EQ(GetReservedSlotB(), nullptr);
    EXPECT_EQ(GetReservedSlotC(), nullptr);
    EXPECT_EQ(GetReservedSlotD(), nullptr);
    EXPECT_EQ(GetReservedUISlotA(), nullptr);
    EXPECT_EQ(GetReservedUISlotB(), nullptr);
    EXPECT_EQ(GetReservedUISlotC(), nullptr);
    EXPECT_EQ(GetReservedUISlotD(), nullptr);
}

TEST(AppServiceTables, VersionText)
{
    EXPECT_STREQ(GetAppVersionText(), "0.0.0.0");
    SetAppVersionText("5.2.0.44");
    EXPECT_STREQ(GetAppVersionText(), "5.2.0.44");
    SetAppVersionText("0.0.0.0");
}

} // namespace
