#include "JackServer.h"

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <csignal>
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
    std::vector<std::string> args{ "jackd",
                                   "-n",
                                   name,
                                   "-d",
                                   "dummy",
                                   "-C",
                                   std::to_string (inputs),
                                   "-P",
                                   std::to_string (outputs),
                                   "-r",
                                   std::to_string (sampleRate),
                                   "-p",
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
        prctl (PR_SET_PDEATHSIG, SIGKILL);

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

    running = pid > 0 && waitUntilReady (10000);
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

    for (int i = 0; i < 100; ++i)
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
    static std::atomic<int> counter{ 0 };
    return prefix + "-" + std::to_string (getpid()) + "-" + std::to_string (counter++);
}

} // namespace hextune::testing
