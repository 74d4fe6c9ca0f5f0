/*
 * Builds two outgoing messages as byte vectors and hands them to a transport. Each Encode function
 * writes the id byte and then the fields in wire order, so the order of the appends is the layout.
 * The Send functions encode first and pass the result on with fixed priority and reliability.
 */
#include "src/online/GameServerMessages.h"

#include "src/online/GameServerMessageIds.h"
#include "src/online/IOrvelOnline.h"

namespace nOrvelNet {

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    // Lowest byte first: 0x11223344 is appended as 44 33 22 11.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(value >> shift));
}

} // namespace

std::vector<uint8_t> EncodeActionCommand(const sActionHeader& header, uint32_t networkId, const void* payload,
                                         size_t payloadLength)
{
    std::vector<uint8_t> out;
    out.reserve(1 + kActionHeaderSize + payloadLength);
    out.push_back(uint8_t(kGmsActionCommandMsgs));
    out.push_back(header.mType);
    out.push_back(header.mSequence);
    // Two zero bytes fill the header to its full size: 1 + 1 + 2 + 4 + 4 + 7 * 4 = 40. Without
    // them every later field would shift.
    out.push_back(0);
    out.push_back(0);
    PutU32(out, header.mCreatureState);
    PutU32(out, networkId);
    for (uint32_t word : header.mTransform)
        PutU32(out, word);
    // A null payload is left out even when its length is not zero, so the message then ends after
    // the header.
    if (payload && payloadLength)
        out.insert(out.end(), static_cast<const uint8_t*>(payload), static_cast<const uint8_t*>(payload) + payloadLength);
    return out;
}

std::vector<uint8_t> EncodePlayerStatusUpdate(uint8_t playerIndex, uint32_t status, uint32_t value)
{
    std::vector<uint8_t> out;
    out.reserve(1 + kPlayerStatusSize);
    out.push_back(uint8_t(kGmsPlayerStatusUpdate));
    out.push_back(playerIndex);
    PutU32(out, status);
    PutU32(out, value);
    return out;
}

void SendActionCommand(IGameServerTransport& transport, const sActionHeader& header, uint32_t networkId,
                       const void* payload, size_t payloadLength)
{
    const std::vector<uint8_t> bytes = EncodeActionCommand(header, networkId, payload, payloadLength);
    // The bytes belong to this call's local vector, so a transport that needs them after Send
    // returns must copy them.
    transport.Send(bytes.data(), bytes.size(), kSendPriorityMedium, kSendReliableOrdered);
}

void SendPlayerStatusUpdate(IGameServerTransport& transport, uint8_t playerIndex, uint32_t status, uint32_t value)
{
    // Encodes to 10 bytes: the id, the player index and two 4-byte words.
    const std::vector<uint8_t> bytes = EncodePlayerStatusUpdate(playerIndex, status, value);
    transport.Send(bytes.data(), bytes.size(), kSendPriorityMedium, kSendReliableOrdered);
}

} // namespace nOrvelNet
