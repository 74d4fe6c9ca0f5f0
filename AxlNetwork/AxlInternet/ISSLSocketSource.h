#pragma once
// Where the HTTP client gets its TLS stream sockets: the SSL manager registers itself here
// when it becomes the process-wide instance.

class IStreamSocket;

class ISSLSocketSource
{
public:
    // A new TLS stream socket with one reference, or null.
    virtual IStreamSocket* CreateSSLSocket() = 0;

protected:
    virtual ~ISSLSocketSource() = default;
};

ISSLSocketSource* GetSSLSocketSource();
// Stores source (may be null) and returns the previous one.
ISSLSocketSource* SetSSLSocketSource(ISSLSocketSource* source);
