// Plays the synthesized hexaphonic take into a running application's JACK inputs, in a loop, and listens
// to its outputs: the pass-through of inputs 1 and 2 shows that the application processes in real time.
// Usage: hextune_take_player SERVER CLIENT SECONDS. Prints "cycles N returned M" at the end.
#include "HexaphonicTake.h"
#include "TakeFeeder.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace hextune::testing;

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf (stderr, "usage: %s SERVER CLIENT SECONDS\n", argv[0]);
        return 2;
    }

    TakeFeeder feeder (argv[1], makeOpenStringTake (48000.0));

    if (!feeder.isOpen() || feeder.getSampleRate() != 48000.0)
    {
        std::fprintf (stderr, "cannot open a 48 kHz JACK client on server %s\n", argv[1]);
        return 1;
    }

    if (feeder.connectTo (argv[2]) != 8 || feeder.listenTo (argv[2]) != 2)
    {
        std::fprintf (stderr, "cannot connect to the eight inputs and two outputs of %s\n", argv[2]);
        return 1;
    }

    feeder.setLooping (true);
    feeder.start();
    std::this_thread::sleep_for (std::chrono::milliseconds ((long) (std::atof (argv[3]) * 1000.0)));
    std::printf ("cycles %lld returned %lld\n", (long long) feeder.getCycles(),
                 (long long) feeder.getCyclesWithReturn());
    return 0;
}
