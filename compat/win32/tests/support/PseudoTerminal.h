#pragma once
// A pseudo-terminal for the console tests: what the program writes to its terminal side (a
// console, to the layer) is read back from the other side; and the colour sequences of the
// outside reference, tput.

#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string>
#include <termios.h>
#include <unistd.h>

// A pseudo-terminal in raw mode: the layer writes to its terminal side, the test reads the
// other side.
class cPseudoTerminal
{
public:
    cPseudoTerminal()
    {
        mMaster = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (mMaster < 0 || ::grantpt(mMaster) != 0 || ::unlockpt(mMaster) != 0)
            return;
        mSlave = ::open(::ptsname(mMaster), O_RDWR | O_NOCTTY);
        termios mode{};
        if (mSlave >= 0 && ::tcgetattr(mSlave, &mode) == 0)
        {
            ::cfmakeraw(&mode);
            ::tcsetattr(mSlave, TCSANOW, &mode);
        }
    }
    ~cPseudoTerminal()
    {
        if (mSlave >= 0)
            ::close(mSlave);
        if (mMaster >= 0)
            ::close(mMaster);
    }
    int Slave() const { return mSlave; }
    // Reads until the bytes expected have arrived (or nothing more comes within a second).
    std::string Read(size_t expected)
    {
        std::string out;
        while (out.size() < expected)
        {
            pollfd wait{mMaster, POLLIN, 0};
            if (::poll(&wait, 1, 1000) <= 0)
                break;
            char buffer[256];
            const ssize_t n = ::read(mMaster, buffer, sizeof buffer);
            if (n <= 0)
                break;
            out.append(buffer, size_t(n));
        }
        return out;
    }

private:
    int mMaster = -1;
    int mSlave = -1;
};

// What tput writes for "setaf n" on an xterm with 256 colours.
inline std::string TputColour(int colour)
{
    const std::string command = "TERM=xterm-256color tput setaf " + std::to_string(colour);
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return "(no tput)";
    std::string out;
    char buffer[64];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    ::pclose(pipe);
    return out;
}
