#pragma once
// The "Socket" BIO (type 0x505): OpenSSL reads and writes a TLS stream socket's bytes through
// the socket's plain receive and send. Its data is the socket; a descriptor value can be
// stored with BIO_set_fd (control 104) and read back with BIO_get_fd (control 105, -1 while
// none was given). Freed with its shutdown flag set (the default), it shuts the socket's
// connection down in both directions.

typedef struct bio_st BIO;
typedef struct bio_method_st BIO_METHOD;
class StreamSSLSocket;

// The method (made once per process).
const BIO_METHOD* SSLSocketBIOMethod();
// A BIO over socket (null: a BIO with no socket yet); null on failure.
BIO* NewSSLSocketBIO(StreamSSLSocket* socket);
// The socket a BIO of this method reads and writes (null for none); only for BIOs of this
// method.
StreamSSLSocket* SSLSocketBIOSocket(BIO* bio);
void SetSSLSocketBIOSocket(BIO* bio, StreamSSLSocket* socket);
