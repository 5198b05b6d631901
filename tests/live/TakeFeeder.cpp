/*
 * Opens a client on a named JACK server, registers one output per take channel and two inputs, and
 * plays the take from JACK's process callback. The constructor registers the ports before
 * activation because the callback walks the port vectors without a lock. After that the
 * controlling thread and the JACK thread exchange playback state and counters through atomics.
 * Connections are made after construction, once the ports exist and the client is active.
 */
#include "TakeFeeder.h"

#include <jack/jack.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace hextune::testing
{

TakeFeeder::TakeFeeder (const std::string& serverName, const HexaphonicTake& takeToPlay)
    : take (takeToPlay)
{
    jack_status_t status{};
    // JackNoStartServer makes the call fail when no server is running instead of launching one,
    // and JackServerName makes JACK read the extra server name argument.
    client = jack_client_open ("hextune_take", (jack_options_t) (JackNoStartServer | JackServerName), &status,
                               serverName.c_str());

    if (client == nullptr)
        return;

    for (size_t c = 0; c < take.channels.size(); ++c)
    {
        const auto portName = "out_" + std::to_string (c + 1);
        ports.push_back (
            jack_port_register (client, portName.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0));
    }

    for (int c = 1; c <= 2; ++c)
    {
        const auto portName = "in_" + std::to_string (c);
        returnPorts.push_back (
            jack_port_register (client, portName.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));
    }

    // Has to precede activation. From jack_activate on, process may run on the JACK thread, so the
    // port vectors must not change any more.
    jack_set_process_callback (client, processCallback, this);

    if (jack_activate (client) != 0)
    {
        jack_client_close (client);
        client = nullptr;
    }
}

TakeFeeder::~TakeFeeder()
{
    if (client != nullptr)
    {
        // Stops the callback before the take and the port vectors it reads are destroyed.
        jack_deactivate (client);
        jack_client_close (client);
    }
}

int TakeFeeder::connectTo (const std::string& clientName)
{
    int connected = 0;

    for (size_t c = 0; c < ports.size(); ++c)
    {
        const auto destination = clientName + ":in_" + std::to_string (c + 1);
        const int result = jack_connect (client, jack_port_name (ports[c]), destination.c_str());

        // EEXIST means the connection was already there, so calling this twice still reports the
        // full count.
        if (result == 0 || result == EEXIST)
            ++connected;
    }

    return connected;
}

int TakeFeeder::listenTo (const std::string& clientName)
{
    int connected = 0;

    for (size_t c = 0; c < returnPorts.size(); ++c)
    {
        const auto source = clientName + ":out_" + std::to_string (c + 1);
        const int result = jack_connect (client, source.c_str(), jack_port_name (returnPorts[c]));

        if (result == 0 || result == EEXIST)
            ++connected;
    }

    return connected;
}

std::vector<std::string> TakeFeeder::findClientsWithInputs() const
{
    std::vector<std::string> names;

    if (client == nullptr)
        return names;

    // The name is a regular expression; the closing $ keeps in_10 from matching. JACK returns null
    // when nothing matches, otherwise an array that the caller must release with jack_free.
    if (const char** found = jack_get_ports (client, ":in_1$", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput))
    {
        for (const char** p = found; *p != nullptr; ++p)
        {
            const std::string full (*p);
            const auto name = full.substr (0, full.find (':'));
            if (name != jack_get_client_name (client))
                names.push_back (name);
        }

        jack_free (found);
    }

    return names;
}

double TakeFeeder::getSampleRate() const
{
    return client != nullptr ? (double) jack_get_sample_rate (client) : 0.0;
}

int TakeFeeder::processCallback (unsigned int frames, void* self)
{
    static_cast<TakeFeeder*> (self)->process (frames);
    return 0;
}

void TakeFeeder::process (unsigned int frames)
{
    // The wrap happens at the start of a cycle, so the cycle holding the end of the take is filled
    // up with silence before the take begins again.
    if (looping.load() && position.load() >= take.length)
        position.store (0);

    // While stopped, start equals the take length, which leaves nothing available and yields pure
    // silence. While playing, a take of 1000 samples at position 900 with 256 frames gives 100
    // samples and 156 zeros.
    const int start = playing.load() ? position.load() : take.length;
    const int available = std::clamp (take.length - start, 0, (int) frames);

    for (size_t c = 0; c < ports.size(); ++c)
    {
        auto* out = static_cast<float*> (jack_port_get_buffer (ports[c], frames));

        if (available > 0)
            std::memcpy (out, take.channels[c].data() + start, sizeof (float) * (size_t) available);

        std::fill (out + available, out + frames, 0.0f);
    }

    // The check on available also covers a start() that arrives in the middle of a cycle: start
    // then holds the take length, and storing it would skip the whole take.
    if (playing.load() && available > 0)
        position.store (start + available);

    if (!returnPorts.empty())
    {
        const auto* in = static_cast<const float*> (jack_port_get_buffer (returnPorts[0], frames));
        float peak = 0.0f;
        for (unsigned int i = 0; i < frames; ++i)
            peak = std::max (peak, std::abs (in[i]));
        if (peak > 0.01f)
            cyclesWithReturn.fetch_add (1);
    }

    cycles.fetch_add (1);
}

} // namespace hextune::testing
