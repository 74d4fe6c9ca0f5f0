#pragma once
// The online object as a fake transport: family messages are delivered as bytes to the
// callback registered under the family's transport id, registrations and sends are recorded,
// and the session's connection is scripted. The online platform records the games it was
// asked to leave, and plays the online service's side of the sign-in as scripted.

#include "app/shell/states/tests/support/CallLog.h"
#include "src/Message.h"
#include "src/TransportMessageCallback.h"
#include "src/online/ILoginUI.h"
#include "src/online/IOnlinePlatform.h"
#include "src/online/IOrvelOnline.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class cFakeTransport final : public IOrvelOnline
{
public:
    struct Sent
    {
        uint32_t mFamily;
        std::vector<uint8_t> mBytes;
        int32_t mPriority;
        int32_t mReliability;
        int32_t mChannel;
    };

    explicit cFakeTransport(cCallLog& log) : mLog(log) {}

    bool HasTransportDispatcher() override { return mHasTransport; }
    bool IsConnectedToGameServer() override { return mHasTransport && mConnected; }
    uint8_t GetLocalPlayerIndex() override { return mLocalIndex; }
    // The transport id of a family is the family number plus 100.
    bool GetTransportId(uint32_t family, uint8_t& transportId) override
    {
        if (family > 150)
            return false;
        transportId = uint8_t(family + 100);
        return true;
    }
    bool RegisterMessageHandler(uint8_t transportId, nOrvelNet::cTransportMessageCallback* callback) override
    {
        mLog.Add("transport.register " + std::to_string(transportId));
        return mCallbacks.emplace(transportId, callback).second;
    }
    bool UnregisterMessageHandler(uint8_t transportId) override
    {
        mLog.Add("transport.unregister " + std::to_string(transportId));
        return mCallbacks.erase(transportId) == 1;
    }
    nOrvelNet::cMessage* CreateMessage(uint32_t family, uint32_t size) override
    {
        auto* message = new nOrvelNet::cMessage(family, size);
        message->AddRef();
        return message;
    }
    bool Send(nOrvelNet::cMessage* message, int32_t priority, int32_t reliability, int32_t channel) override
    {
        mSent.push_back({message->GetMessageId(),
                         std::vector<uint8_t>(message->GetStart(), message->GetStart() + message->GetLength()),
                         priority, reliability, channel});
        mLog.Add("transport.send " + std::to_string(message->GetMessageId()));
        return true;
    }
    void CloseClientSession() override { mLog.Add("transport.close"); }

    // Delivers the bytes as a message of the family; false when no callback takes its id.
    bool Deliver(uint32_t family, const std::vector<uint8_t>& bytes)
    {
        uint8_t id = 0;
        if (!GetTransportId(family, id))
            return false;
        auto found = mCallbacks.find(id);
        if (found == mCallbacks.end())
            return false;
        auto* message = new nOrvelNet::cMessage(family, bytes.data(), uint32_t(bytes.size()));
        message->AddRef();
        found->second->HandleTransportMessage(message);
        message->Release();
        return true;
    }

    bool mHasTransport = true;
    bool mConnected = true;
    uint8_t mLocalIndex = 0;
    std::map<uint8_t, nOrvelNet::cTransportMessageCallback*> mCallbacks;
    std::vector<Sent> mSent;

private:
    cCallLog& mLog;
};

class cFakeOnlinePlatform final : public nOrvelNet::IOnlinePlatform, public nOrvelNet::ILoginService
{
public:
    explicit cFakeOnlinePlatform(cCallLog& log) : mLog(log) {}
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; }
    void LeaveGame(int32_t destination) override { mLog.Add("platform.leave " + std::to_string(destination)); }

    int32_t mRefCount = 1;

    // Sign-in. Connect (or Init) starts the connection, which is made mFramesToConnect calls of
    // Frame later. Once connected and given a screen, Frame tells it the login service is
    // ready; a Login is answered, on the next Frame, with the scripted error text when one is
    // queued (the screen is told), else with the player logged in.
    bool Init() override
    {
        mLog.Add("platform.init");
        mHasHub = true;
        mConnecting = true;
        return true;
    }
    bool HasHub() override { return mHasHub; }
    void Connect() override
    {
        mLog.Add("platform.connect");
        mConnecting = true;
    }
    bool IsConnected() const override { return mConnected; }
    bool IsLoggedIn() override { return mLoggedIn; }
    bool JoinGame(uint32_t gameId) override
    {
        mLog.Add("platform.join " + std::to_string(gameId));
        return mJoinAccepted;
    }
    void StartLogin(nOrvelNet::ILoginUI* screen) override
    {
        mLog.Add("platform.startLogin");
        mpScreen = screen;
        mLoginInProgress = true;
        mServiceAnnounced = false;
    }
    void CancelLogin() override
    {
        mLog.Add("platform.cancelLogin");
        mLoginInProgress = false;
    }
    void EndLogin() override
    {
        mLog.Add("platform.endLogin");
        mpScreen = nullptr;
    }
    bool IsLoginInProgress() override { return mLoginInProgress; }
    void Login(const std::string& name, const std::string& password) override
    {
        mLog.Add("login.login " + name);
        mPasswords.push_back(password);
        mLoginPending = true;
    }
    void RestartLogin() override
    {
        mLog.Add("login.restart");
        mServiceAnnounced = false;
    }
    void AcceptTermsOfService() override { mLog.Add("login.acceptToS"); }

    void Frame()
    {
        if (mConnecting && !mConnected && mFramesToConnect-- <= 0)
            mConnected = true;
        if (!mConnected || !mpScreen)
            return;
        if (!mServiceAnnounced && mAnnounceService)
        {
            mServiceAnnounced = true;
            mpScreen->OnLoginServiceReady(this);
        }
        else if (mLoginPending)
        {
            mLoginPending = false;
            if (!mErrors.empty())
            {
                const std::u16string text = mErrors.front();
                mErrors.erase(mErrors.begin());
                mpScreen->ShowLoginError(text);
            }
            else
            {
                mLoggedIn = true;
                mLoginInProgress = false;
            }
        }
    }

    int32_t mFramesToConnect = 0;
    bool mAnnounceService = true;
    bool mHasHub = false;
    bool mConnecting = false;
    bool mConnected = false;
    bool mLoggedIn = false;
    bool mLoginInProgress = false;
    bool mJoinAccepted = true;
    nOrvelNet::ILoginUI* mpScreen = nullptr;
    std::vector<std::u16string> mErrors;
    std::vector<std::string> mPasswords;

private:
    cCallLog& mLog;
    bool mServiceAnnounced = false;
    bool mLoginPending = false;
};
