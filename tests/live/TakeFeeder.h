#pragma once

#include "HexaphonicTake.h"

#include <atomic>
#include <string>
#include <vector>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

namespace hextune::testing
{

// Our own JACK client: eight output ports that play a hexaphonic take into another client's eight inputs,
// as a pickup interface would. Before start() and after the take it plays silence. Two input ports listen
// to what the other client sends back on its outputs.
class TakeFeeder
{
public:
    TakeFeeder (const std::string& serverName, const HexaphonicTake& take);
    ~TakeFeeder();

    TakeFeeder (const TakeFeeder&) = delete;
    TakeFeeder& operator= (const TakeFeeder&) = delete;

    bool isOpen() const { return client != nullptr; }

    // Connects output k to "<client>:in_k" for k = 1..8; the number of connections made.
    int connectTo (const std::string& clientName);

    // Connects "<client>:out_1" and "out_2" to our two listening ports; the number of connections made.
    int listenTo (const std::string& clientName);

    // JACK cycles so far, and those in which the first listening port carried signal.
    int64_t getCycles() const { return cycles.load(); }
    int64_t getCyclesWithReturn() const { return cyclesWithReturn.load(); }

    // Plays the take again from the start whenever it ends.
    void setLooping (bool shouldLoop) { looping.store (shouldLoop); }

    // Names of the clients other than ours that have a port "in_1".
    std::vector<std::string> findClientsWithInputs() const;

    void start() { playing.store (true); }
    bool isFinished() const { return position.load() >= take.length; }
    int getPosition() const { return position.load(); }

    // The sample rate the server runs at.
    double getSampleRate() const;

private:
    static int processCallback (unsigned int frames, void* self);
    void process (unsigned int frames);

    const HexaphonicTake take; // a copy: the JACK thread may still read it while the test unwinds
    jack_client_t* client = nullptr;
    std::vector<jack_port_t*> ports;
    std::vector<jack_port_t*> returnPorts;
    std::atomic<int64_t> cycles{ 0 };
    std::atomic<int64_t> cyclesWithReturn{ 0 };
    std::atomic<bool> looping{ false };
    std::atomic<bool> playing{ false };
    std::atomic<int> position{ 0 };
};

} // namespace hextune::testing
