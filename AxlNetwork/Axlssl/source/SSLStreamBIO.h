#pragma once
// OpenSSL BIOs over the program's streams: a BIO method that reads and writes a
// Zo::IO::IStream, and file BIOs opened by name through an ISSLFileSystem. A file the file
// system cannot open leaves the OpenSSL error data "pFileSystem->OpenFile('<name>','<mode>')".

#include <cstdint>

typedef struct bio_st BIO;
typedef struct bio_method_st BIO_METHOD;
class ISSLFileSystem;
namespace Zo::IO {
class IStream;
}

// The method (made once per process).
const BIO_METHOD* SSLStreamBIOMethod();
// A BIO over stream; with closeStream the BIO holds a reference and closes and releases
// the stream when freed. Null on failure.
BIO* NewSSLStreamBIO(Zo::IO::IStream* stream, bool closeStream);
// Opens name with the access and disposition of an fopen mode ("r", "r+", "w", "w+", "a",
// "a+"); any other mode records a bad-mode error and asks the file system with access 0.
BIO* OpenSSLFileBIO(ISSLFileSystem* fileSystem, const char* name, const char* mode);
// The access and disposition of a mode; false (0, 0) for a mode outside the list.
bool SSLFileModeAccess(const char* mode, int32_t& access, int32_t& disposition);
