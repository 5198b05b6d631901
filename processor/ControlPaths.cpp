/*
 * Builds the control path strings once and hands out const references to them, so a caller can
 * look a control up without creating a string.
 */
#include "processor/ControlPaths.h"

namespace ControlPaths
{
namespace
{
std::array<StringPaths, 6> makeStringPaths()
{
    std::array<StringPaths, 6> paths;
    for (size_t i = 0; i < paths.size(); ++i)
    {
        // Paths count strings from one: index 0 gives "/Hextune/Inputs/In_1/Analysis/".
        const auto prefix = "/Hextune/Inputs/In_" + std::to_string (i + 1) + "/Analysis/";
        // The order must match the members of StringPaths; all are strings, so a swap would still
        // compile.
        paths[i] = { prefix + "Amplitude", prefix + "freq",
                     prefix + "coherence", prefix + "Envelope_Sensitivity",
                     prefix + "amp2",      prefix + "amp3" };
    }
    return paths;
}

// Namespace-scope, so they are built before main and never on the audio thread.
const std::array<StringPaths, 6> stringPaths = makeStringPaths();
const std::string lowVelocityCutPath = "/Hextune/Low_Velocity_Cut";
const std::string pressurePath = "/Hextune/Pressure";
const std::string brightnessPath = "/Hextune/Brightness";
} // namespace

const std::array<StringPaths, 6>& strings()
{
    return stringPaths;
}

const std::string& lowVelocityCut()
{
    return lowVelocityCutPath;
}

const std::string& pressure()
{
    return pressurePath;
}

const std::string& brightness()
{
    return brightnessPath;
}
} // namespace ControlPaths
