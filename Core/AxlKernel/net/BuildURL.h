#pragma once
// The web addresses of the embedded HTTP server.

#include <cstdint>
#include <string>

// "http://[user[:password]@]host[:port]path[;parameters][?query][#fragment]" into out. The
// port is written as portText when that is given, else as the decimal port when it is not 0;
// every other part only when given (not null). Parts are taken as they stand (nothing is
// escaped). False, with out emptied, when there is no host.
bool BuildURL(std::string& out, const char* host, uint16_t port, const char* portText, const char* path,
              const char* parameters, const char* query, const char* fragment, const char* user,
              const char* password);
