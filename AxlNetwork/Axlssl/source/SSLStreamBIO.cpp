/*
 * Presents an IStream to OpenSSL as a BIO, so that its PEM readers can work on files from the
 * program's own file system. OpenSSLFileBIO turns an fopen mode into access and disposition, opens
 * the stream and wraps it. The stream pointer is the BIO's data; the shutdown and init flags
 * together decide in DropStream whether the stream is closed and released or merely forgotten.
 */
#include "AxlNetwork/Axlssl/source/SSLStreamBIO.h"

#include "AxlNetwork/Axlssl/source/ISSLFileSystem.h"

#include "Core/AxlKernel/io/IStream.h"

#include <openssl/bio.h>
#include <openssl/err.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace {

Zo::IO::IStream* StreamOf(BIO* bio)
{
    return static_cast<Zo::IO::IStream*>(BIO_get_data(bio));
}

int Create(BIO* bio)
{
    // With no stream and both flags at 0, a BIO freed before it is given a stream has nothing to
    // close.
    BIO_set_data(bio, nullptr);
    BIO_set_init(bio, 0);
    BIO_set_shutdown(bio, 0);
    return 1;
}

void DropStream(BIO* bio)
{
    Zo::IO::IStream* stream = StreamOf(bio);
    // A stream attached with BIO_NOCLOSE belongs to the caller, so it is neither closed nor
    // released.
    if (stream && BIO_get_shutdown(bio) && BIO_get_init(bio))
    {
        stream->Close();
        stream->Release();
    }
    BIO_set_data(bio, nullptr);
    BIO_set_init(bio, 0);
}

int Destroy(BIO* bio)
{
    if (!bio)
        return 0;
    DropStream(bio);
    return 1;
}

int Read(BIO* bio, char* out, int length)
{
    Zo::IO::IStream* stream = StreamOf(bio);
    if (!stream || !out || length <= 0)
        return 0;
    const uint32_t got = stream->Read(out, static_cast<uint32_t>(length));
    // Tested before the cast, so that an error gives -1 while a plain 0 stays the end of the data.
    if (got == Zo::IO::kSizeTypeError)
    {
        ERR_raise(ERR_LIB_BIO, ERR_R_SYS_LIB);
        return -1;
    }
    return static_cast<int>(got);
}

int Write(BIO* bio, const char* data, int length)
{
    Zo::IO::IStream* stream = StreamOf(bio);
    if (!stream || !data || length <= 0)
        return 0;
    // The stream reports only success or failure, so a write counts as the whole length or as 0.
    return stream->Write(data, static_cast<uint32_t>(length)) ? length : 0;
}

int Puts(BIO* bio, const char* text)
{
    return Write(bio, text, static_cast<int>(strlen(text)));
}

int Gets(BIO* bio, char* out, int size)
{
    Zo::IO::IStream* stream = StreamOf(bio);
    if (!stream || !out || size <= 0)
        return 0;
    int count = 0;
    // One place is kept for the terminating zero: with size 5 at most four characters are read.
    while (count < size - 1)
    {
        char byte;
        if (stream->Read(&byte, 1) != 1)
            break;
        out[count++] = byte;
        // The byte that ends the line is kept: "ab\n" gives 3. A byte of 0x80 or more ends it too.
        if (byte == '\n' || (static_cast<unsigned char>(byte) & 0x80))
            break;
    }
    out[count] = 0;
    return count;
}

long Control(BIO* bio, int command, long number, void* pointer)
{
    Zo::IO::IStream* stream = StreamOf(bio);
    switch (command)
    {
    case BIO_CTRL_RESET:
    case BIO_C_FILE_SEEK:
        // BIO_reset passes number 0, so a reset is a seek to the start; as with OpenSSL's file
        // BIO, 0 is success and -1 failure.
        return stream && stream->SetPosition(static_cast<int32_t>(number)) ? 0 : -1;
    case BIO_CTRL_EOF:
        return !stream || stream->GetAvailable() == 0 ? 1 : 0;
    case BIO_C_FILE_TELL:
    case BIO_CTRL_INFO:
        return stream ? stream->GetPosition() : -1;
    case BIO_CTRL_GET_CLOSE:
        return BIO_get_shutdown(bio);
    case BIO_CTRL_SET_CLOSE:
        BIO_set_shutdown(bio, static_cast<int>(number));
        return 1;
    case BIO_CTRL_FLUSH:
        if (stream)
            stream->Flush();
        return 1;
    case BIO_CTRL_DUP:
        return 1;
    case BIO_C_SET_FILE_PTR:
        // Has to run before the new flag is stored, because the old stream is dropped under its
        // own close flag.
        DropStream(bio);
        BIO_set_data(bio, pointer);
        BIO_set_shutdown(bio, static_cast<int>(number & BIO_CLOSE));
        BIO_set_init(bio, 1);
        return 1;
    case BIO_C_GET_FILE_PTR:
        // The pointer is lent; no reference is added.
        if (pointer)
            *static_cast<void**>(pointer) = stream;
        return 1;
    default:
        return 0;
    }
}

} // namespace

const BIO_METHOD* SSLStreamBIOMethod()
{
    static BIO_METHOD* method = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        method = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "Axl stream");
        if (!method)
            return;
        BIO_meth_set_write(method, Write);
        BIO_meth_set_read(method, Read);
        BIO_meth_set_puts(method, Puts);
        BIO_meth_set_gets(method, Gets);
        BIO_meth_set_ctrl(method, Control);
        BIO_meth_set_create(method, Create);
        BIO_meth_set_destroy(method, Destroy);
    });
    return method;
}

BIO* NewSSLStreamBIO(Zo::IO::IStream* stream, bool closeStream)
{
    const BIO_METHOD* method = SSLStreamBIOMethod();
    if (!method || !stream)
        return nullptr;
    BIO* bio = BIO_new(method);
    if (!bio)
        return nullptr;
    // Balances the Release in DropStream; the caller's own reference is untouched.
    if (closeStream)
        stream->AddRef();
    BIO_ctrl(bio, BIO_C_SET_FILE_PTR, closeStream ? BIO_CLOSE : BIO_NOCLOSE, stream);
    return bio;
}

bool SSLFileModeAccess(const char* mode, int32_t& access, int32_t& disposition)
{
    static const struct
    {
        const char* mMode;
        int32_t mAccess;
        int32_t mDisposition;
    } kModes[] = {{"a+", 3, 4}, {"a", 2, 4}, {"r+", 3, 3}, {"w", 2, 2}, {"w+", 3, 2}, {"r", 1, 3}};
    // The match is exact: "r+" gives access 3 and disposition 3, while "rb" is refused.
    for (const auto& m : kModes)
    {
        if (mode && strcmp(mode, m.mMode) == 0)
        {
            access = m.mAccess;
            disposition = m.mDisposition;
            return true;
        }
    }
    access = disposition = 0;
    return false;
}

BIO* OpenSSLFileBIO(ISSLFileSystem* fileSystem, const char* name, const char* mode)
{
    int32_t access = 0, disposition = 0;
    // The open is still tried with access 0. DiskSSLFileSystem refuses that, so a bad mode leaves
    // two queued errors, the mode first and then the failed open.
    if (!SSLFileModeAccess(mode, access, disposition))
        ERR_raise(ERR_LIB_BIO, BIO_R_BAD_FOPEN_MODE);
    Zo::IO::IStream* stream = fileSystem && name ? fileSystem->OpenFile(name, access, disposition) : nullptr;
    if (!stream)
    {
        ERR_raise_data(ERR_LIB_SYS, ENOENT, "pFileSystem->OpenFile('%s','%s')", name ? name : "",
                       mode ? mode : "");
        return nullptr;
    }
    BIO* bio = NewSSLStreamBIO(stream, true);
    // Without a BIO nothing would close the stream later, so it is closed before the reference
    // from OpenFile goes back.
    if (!bio)
        stream->Close();
    stream->Release(); // the BIO holds its own reference
    return bio;
}
