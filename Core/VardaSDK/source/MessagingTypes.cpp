/*
 * Expands the TDF definition macro for the client message, server message and send response types.
 */
#include "Core/VardaSDK/include/VardaSDK/MessagingTypes.h"

namespace Varda {
namespace Messaging {

VARDA_TDF_DEFINE(ClientMessage, VARDA_CLIENT_MESSAGE)
VARDA_TDF_DEFINE(ServerMessage, VARDA_SERVER_MESSAGE)
VARDA_TDF_DEFINE(SendMessageResponse, VARDA_SEND_MESSAGE_RESPONSE)

} // namespace Messaging
} // namespace Varda
