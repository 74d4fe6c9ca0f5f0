/*
 * Answers from the message id alone; the message body is never read.
 */
#include "graphics/renderers/stats/StatTrackingListener.h"

bool cStatTrackingListener::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC*)
{
    return messageId == kStatisticsMessages[0] || messageId == kStatisticsMessages[1];
}
