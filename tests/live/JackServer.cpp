#include "JackServer.h"

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fstream>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace hextune::testing
{

JackServer::JackServer (std::string serverName, int inputs, int outputs, int sampleRate, int period)
    : name (std::move (serverName))
{
    running = start (inputs, outputs, sampleRate, period);

    // JACK keeps a registry of at most eight servers in shared memory and frees the entry of a killed
    // server only when a server of the same name starts again. When no jackd is alive at all, every
    // entry is stale and the registry can go.
    if (!running && !anyJackdAlive())
    {
        unlink ("/dev/shm/jack-shm-registry");
        running = start (inputs, outputs, sampleRate, period);
    }
}

bool JackServer::start (int inputs, int outputs, int sampleRate, int period)
{
    std::vector<std::string> args{ "jackd", "-n", name,
                                   // Synchronous: a late client delays the cycle instead of losing it, so a
                                   // busy machine cannot damage the audio the test feeds.
                                   "-S", "-d", "dummy", "-C", std::to_string (inputs), "-P",
                                   std::to_string (outputs), "-r", std::to_string (sampleRate), "-p",
                                   std::to_string (period) };
    std::vector<char*> argv;

    for (auto& a : args)
        argv.push_back (a.data());

    argv.push_back (nullptr);
    const pid_t parent = getpid();

    pid = fork();

    if (pid == 0)
    {
        // Only async-signal-safe calls until exec: the parent has threads.
        prctl (PR_SET_PDEATHSIG, SIGTERM);

        if (getppid() != parent)
            _exit (127);

        const int devNull = open ("/dev/null", O_WRONLY);

        if (devNull >= 0)
        {
            dup2 (devNull, STDOUT_FILENO);
            dup2 (devNull, STDERR_FILENO);
        }

        execvp (argv[0], argv.data());
        _exit (127);
    }

    if (pid > 0 && waitUntilReady (10000))
        return true;

    stop();
    return false;
}

bool JackServer::anyJackdAlive()
{
    if (DIR* proc = opendir ("/proc"))
    {
        bool found = false;

        while (dirent* entry = readdir (proc))
        {
            const std::string commPath = std::string ("/proc/") + entry->d_name + "/comm";
            std::ifstream comm (commPath);
            std::string command;

            if (comm && std::getline (comm, command) && command == "jackd")
            {
                found = true;
                break;
            }
        }

        closedir (proc);
        return found;
    }

    return true;
}

JackServer::~JackServer()
{
    stop();
}

bool JackServer::waitUntilReady (int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (std::chrono::steady_clock::now() < deadline)
    {
        int status = 0;

        if (waitpid (pid, &status, WNOHANG) == pid)
        {
            pid = -1;
            return false;
        }

        jack_status_t jackStatus{};

        if (auto* probe =
                jack_client_open ("hextune_probe", (jack_options_t) (JackNoStartServer | JackServerName),
                                  &jackStatus, name.c_str()))
        {
            jack_client_close (probe);
            return true;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }

    return false;
}

void JackServer::stop()
{
    running = false;

    if (pid <= 0)
        return;

    kill (pid, SIGTERM);

    // A server that exits by itself also frees its shared-memory registration; only one that hangs is
    // killed outright.
    for (int i = 0; i < 500; ++i)
    {
        int status = 0;

        if (waitpid (pid, &status, WNOHANG) == pid)
        {
            pid = -1;
            return;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    kill (pid, SIGKILL);
    waitpid (pid, nullptr, 0);
    pid = -1;
}

std::string JackServer::uniqueName (const std::string& prefix)
{
    // Names repeat from run to run on purpose: a server that starts under the name of one that was
    // killed reclaims that one's registry entry.
    static std::atomic<int> counter{ 0 };
    return prefix + "-" + std::to_string (counter++);
}

} // namespace hextune::testing
