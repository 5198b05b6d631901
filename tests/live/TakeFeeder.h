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
// as a pickup interface would. Before start() and after the take it plays silence.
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

    // Names of the clients other than ours and the server's own that have a port "in_1".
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
    std::atomic<bool> playing{ false };
    std::atomic<int> position{ 0 };
};

} // namespace hextune::testing
