#include "Core/AxlKernel/net/BuildURL.h"

bool BuildURL(std::string& out, const char* host, uint16_t port, const char* portText, const char* path,
              const char* parameters, const char* query, const char* fragment, const char* user,
              const char* password)
{
    out.clear();
    if (!host)
        return false;
    out = "http://";
    if (user)
    {
        out += user;
        if (password)
        {
            out += ':';
            out += password;
        }
        out += '@';
    }
    out += host;
    if (portText)
    {
        out += ':';
        out += portText;
    }
    else if (port != 0)
    {
        out += ':';
        out += std::to_string(port);
    }
    if (path)
        out += path;
    if (parameters)
    {
        out += ';';
        out += parameters;
    }
    if (query)
    {
        out += '?';
        out += query;
    }
    if (fragment)
    {
        out += '#';
        out += fragment;
    }
    return true;
}
