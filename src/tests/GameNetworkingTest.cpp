// What the game client uses of the game networking layer: the online client's face (with a
// recording double), the online platform's registration, the two game-server messages, the
// do-nothing mesh adapter and the rooms manager's pseudo-room key.
#include "src/online/ClientNetworkAdapter.h"
#include "src/online/GameServerMessages.h"
#include "src/online/OnlinePlatform.h"
#include "src/online/OrvelOnline.h"
#include "src/online/VardaRoomsManager.h"
#include "src/tests/support/NamedOnlinePlatform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace nOrvelNet;

namespace {

using Bytes = std::vector<uint8_t>;

// Records what the game client asks of the online object and what it delivers.
class cRecordingOrvelOnline final : public cOrvelOnline
{
public:
    uint8_t GetLocalPlayerIndex() const override { return mLocal; }
    bool IsOffline() const override { return mOffline; }
    bool HasReceivedObject(uint32_t networkId) const override
    {
        for (uint32_t id : mReceived)
            if (id == networkId)
                return true;
        return false;
    }
    void ClearReceivedObjects() override
    {
        // Emptying the list makes HasReceivedObject answer false for ids it held a moment ago.
        mReceived.clear();
        mLog += "clear;";
    }
    void ReinitializeForReplay() override { mLog += "replay;"; }
    void CloseSession() override { mLog += "close;"; }
    void DeliverModifierEntry(uint32_t id, uint32_t slot, uint32_t key, uint32_t stacks) override
    {
        mLog += "modifier:" + std::to_string(id) + "," + std::to_string(slot) + "," + std::to_string(key) + "," +
                std::to_string(stacks) + ";";
    }
    void DeliverAnimationState(uint32_t id, uint32_t state, uint32_t start) override
    {
        mLog += "animation:" + std::to_string(id) + "," + std::to_string(state) + "," + std::to_string(start) + ";";
    }
    void DeliverAbilityEvent(uint32_t kind, uint32_t key, uint32_t time) override
    {
        // Only kinds that share a bit with the mask are logged: in the first test 16 passes and 32
        // leaves no entry.
        if (kind & kAbilityEventKinds)
            mLog += "ability:" + std::to_string(kind) + "," + std::to_string(key) + "," + std::to_string(time) + ";";
    }

    // Starts as the no-player value, which the first test reads back as 255.
    uint8_t mLocal = kNoLocalPlayer;
    bool mOffline = false;
    std::vector<uint32_t> mReceived;
    std::string mLog;
};

// Keeps the latest Send only. Each call overwrites the bytes and both settings, so a test has to
// check them before it sends again.
class cRecordingTransport final : public IGameServerTransport
{
public:
    void Send(const uint8_t* bytes, size_t length, int32_t priority, int32_t reliability) override
    {
        // Copies the bytes, so the checks after the call don't depend on the sender's buffer still
        // existing.
        mBytes.assign(bytes, bytes + length);
        mPriority = priority;
        mReliability = reliability;
    }
    Bytes mBytes;
    int32_t mPriority = 0;
    int32_t mReliability = 0;
};


TEST(GameNetworking, OnlineObjectStartsWithoutALocalPlayerAndRecordsDeliveries)
{
    cRecordingOrvelOnline online;
    // The calls go through the base class, as the game client's would, while the recorded fields
    // are reached through the derived object.
    cOrvelOnline& face = online;
    EXPECT_EQ(face.GetLocalPlayerIndex(), 255);
    online.mReceived = {7, 9};
    EXPECT_TRUE(face.HasReceivedObject(9));
    face.ClearReceivedObjects();
    EXPECT_FALSE(face.HasReceivedObject(9));
    face.DeliverAbilityEvent(16, 3, 100);
    face.DeliverAbilityEvent(32, 3, 100);
    face.DeliverAnimationState(5, 0xABC, 20);
    face.CloseSession();
    // One string checks content and order together: 0xABC appears in decimal as 2748, and the
    // event of kind 32 is absent.
    EXPECT_EQ(online.mLog, "clear;ability:16,3,100;animation:5,2748,20;close;");
}

TEST(GameNetworking, OnlinePlatformIsNullUntilOneRegisters)
{
    // The registration is shared by the whole process, so this holds only while no earlier test
    // has left a platform registered.
    EXPECT_EQ(GetOnlinePlatform(), nullptr);
    cNamedPlatform platform;
    RegisterOnlinePlatform(&platform);
    ASSERT_EQ(GetOnlinePlatform(), &platform);
    EXPECT_STREQ(GetOnlinePlatform()->GetPersonaName(1), "Wren");
    // The platform lives on this stack frame, so it is unregistered before the test returns;
    // otherwise the registration would point at a dead object.
    RegisterOnlinePlatform(nullptr);
    EXPECT_EQ(GetOnlinePlatform(), nullptr);
}

TEST(GameNetworking, ActionCommandCarriesTheNetworkIdInPlaceOfTheHandle)
{
    sActionHeader header;
    header.mType = 0x05;
    header.mSequence = 0x2A;
    header.mCreatureState = 0x11223344;
    header.mCreatureHandle = 0xDEADBEEF; // never on the wire
    // Each word has different first and last bytes, so a wrong word order or byte order shows up:
    // i = 1 gives 0x02000001, which is sent as 01 00 00 02.
    for (uint32_t i = 0; i < 7; ++i)
        header.mTransform[i] = 0x01000000u * (i + 1) + i;
    const uint8_t payload[3] = {0xA1, 0xB2, 0xC3};
    cRecordingTransport transport;
    // The network id is passed beside the header, not in it, and takes the four bytes between the
    // creature state and the transform.
    SendActionCommand(transport, header, 0x00000507, payload, sizeof payload);
    const Bytes expected = {
        28,                                                 // message id
        0x05, 0x2A, 0x00, 0x00,                             // type, sequence, two zero bytes
        0x44, 0x33, 0x22, 0x11,                             // creature state
        0x07, 0x05, 0x00, 0x00,                             // network id
        0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x02,     // transform words 0 and 1
        0x02, 0x00, 0x00, 0x03, 0x03, 0x00, 0x00, 0x04,     // 2 and 3
        0x04, 0x00, 0x00, 0x05, 0x05, 0x00, 0x00, 0x06,     // 4 and 5
        0x06, 0x00, 0x00, 0x07,                             // 6
        0xA1, 0xB2, 0xC3,                                   // payload
    };
    EXPECT_EQ(transport.mBytes, expected);
    // The list above holds 44 bytes: 1 for the id, 40 of header and 3 of payload, so
    // kActionHeaderSize has to be 40.
    EXPECT_EQ(transport.mBytes.size(), 1 + kActionHeaderSize + 3);
    EXPECT_EQ(transport.mPriority, 1);
    EXPECT_EQ(transport.mReliability, 3);
}

TEST(GameNetworking, PlayerStatusUpdateIsNineBytesAfterItsId)
{
    cRecordingTransport transport;
    SendPlayerStatusUpdate(transport, 3, 0x0000ABCD, 0x80000001);
    // After the id 9 come one byte for the 3 and two little-endian 32-bit words: 0x0000ABCD
    // becomes CD AB 00 00, and 0x80000001 keeps its top bit in the last byte.
    const Bytes expected = {9, 0x03, 0xCD, 0xAB, 0x00, 0x00, 0x01, 0x00, 0x00, 0x80};
    EXPECT_EQ(transport.mBytes, expected);
}

TEST(GameNetworking, MeshAdapterDoesNothingAndTheRoomsKeyIsEmpty)
{
    cClientNetworkAdapter adapter;
    const uint32_t reliable = 1;
    // These three calls return nothing to check; the test passes when they come back normally with
    // null targets.
    adapter.sendToEndpoint(nullptr, "x", 1, &reliable);
    adapter.sendToMesh(nullptr, "x", 1, &reliable);
    adapter.setupReplay(nullptr);

    // Four different letters show which bytes the call changed and which it left alone.
    char key[4] = {'a', 'b', 'c', 'd'};
    cVardaRoomsManager::PseudoRoomKey(nullptr, key, sizeof key);
    EXPECT_EQ(key[0], '\0');
    EXPECT_EQ(key[1], 'b'); // a single NUL, nothing more
    // With size 0 not even the terminator fits, so the z placed here must survive the next call.
    key[0] = 'z';
    cVardaRoomsManager::PseudoRoomKey(nullptr, key, 0);
    EXPECT_EQ(key[0], 'z');
}

} // namespace
