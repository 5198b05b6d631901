#pragma once

#include <string>
#include <sys/types.h>

namespace hextune::testing
{

// A jackd on the dummy driver under a name of its own, so parallel tests never share a server. The server
// is stopped by its process id when this object goes, also when a test fails half-way; if the test
// process dies, the kernel takes the server down with it.
class JackServer
{
public:
    JackServer (std::string serverName, int inputs, int outputs, int sampleRate, int period);
    ~JackServer();

    JackServer (const JackServer&) = delete;
    JackServer& operator= (const JackServer&) = delete;

    // True once the server accepts clients; false if it died or did not answer in time.
    bool isRunning() const { return running; }
    const std::string& getName() const { return name; }
    pid_t getPid() const { return pid; }

    void stop();

    // A server name for the given test: each test uses its own prefix, so parallel tests never share one.
    static std::string uniqueName (const std::string& prefix);

private:
    bool start (int inputs, int outputs, int sampleRate, int period);
    bool waitUntilReady (int timeoutMs);
    static bool anyJackdAlive();

    std::string name;
    pid_t pid = -1;
    bool running = false;
};

} // namespace hextune::testing
