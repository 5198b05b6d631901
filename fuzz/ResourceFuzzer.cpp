// Arbitrary names through the resource lookup: a found block must be readable over its whole size.
#include "FuzzEntryPoints.h"
#include "resources/EmbeddedResources.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const std::string name (reinterpret_cast<const char*> (data), size);
    int found = -1;
    const char* bytes = EmbeddedResources::findEmbeddedResource (name.c_str(), found);

    if (bytes == nullptr)
    {
        if (found != 0)
            std::abort();
        return 0;
    }

    if (found <= 0)
        std::abort();

    // Touch every byte, so a size larger than the block shows as an overflow of the global.
    unsigned sum = 0;
    for (int i = 0; i < found; i += 64)
        sum += (unsigned char) bytes[i];
    sum += (unsigned char) bytes[found - 1];
    return sum == 0xFFFFFFFFu ? 1 : 0;
}
