#pragma once

#include <array>
#include <string>

// Control paths the processor reads and writes by name. Built once at start-up as std::strings:
// MapUI looks paths up by std::string, and a lookup from a literal would build (and allocate) a
// new string on the audio thread at every read.
namespace ControlPaths
{
struct StringPaths
{
    std::string amplitude;
    std::string freq;
    std::string coherence;
    std::string envelopeSensitivity;
    std::string amp2;
    std::string amp3;
};

// Indexed by string number minus one.
const std::array<StringPaths, 6>& strings();

const std::string& lowVelocityCut();
const std::string& pressure();
const std::string& brightness();
} // namespace ControlPaths
