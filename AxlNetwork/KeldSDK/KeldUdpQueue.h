#pragma once
// KeldUdpQueue: a small ring of received datagrams on one datagram socket, filled by
// KeldUdpQueuePump and drained oldest first by KeldUdpQueueRead. The ring holds one
// datagram fewer than it has slots. A source filter (address and port, 0 = any) drops
// datagrams from other senders.

#include <sys/socket.h>

#include <cstdint>

struct KeldUdpQueue;

// A queue for datagrams of up to datagramSize bytes with slotCount slots (at least 2), or
// null without memory. Without a system socket the queue still exists; bind and send fail.
KeldUdpQueue* KeldUdpQueueNew(int datagramSize, int slotCount);
void KeldUdpQueueFree(KeldUdpQueue* queue);
// The socket layer's bind result for the port (0 = any); -1 without a socket.
int KeldUdpQueueBind(KeldUdpQueue* queue, uint16_t port);
// The socket layer's send result; -1 without a socket.
int KeldUdpQueueSend(KeldUdpQueue* queue, const void* data, int length, const sockaddr* destination);
// Moves waiting datagrams into free slots; skipped while another thread holds the queue.
void KeldUdpQueuePump(KeldUdpQueue* queue);
// The oldest datagram's length after copying it (and its source when asked), 0 when the
// queue is empty, -1 when it is larger than the buffer (it stays queued).
int KeldUdpQueueRead(KeldUdpQueue* queue, void* buffer, int size, sockaddr* source);
// Accept only datagrams from this address and port (host order); 0 accepts any.
void KeldUdpQueueFilter(KeldUdpQueue* queue, uint32_t address, uint16_t port);
// The local port the socket is bound to, or -1.
int KeldUdpQueuePort(KeldUdpQueue* queue);
