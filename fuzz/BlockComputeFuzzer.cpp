// Block computation under arbitrary block lengths, sample rates and samples (NaN, infinities, denormals
// included): nothing may read or write past a channel, and the pass-through channels stay untouched.
#include "FuzzEntryPoints.h"
#include "dsp/mydsp.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace
{
struct Reader
{
    const uint8_t* data;
    size_t size;

    bool empty() const { return size == 0; }

    uint32_t take (int bytes)
    {
        uint32_t v = 0;

        for (int i = 0; i < bytes && size > 0; ++i, ++data, --size)
            v |= uint32_t (*data) << (8 * i);

        return v;
    }
};

float sampleFrom (uint32_t bits)
{
    switch (bits & 0xF)
    {
        case 0:
            return std::numeric_limits<float>::quiet_NaN();
        case 1:
            return std::numeric_limits<float>::infinity();
        case 2:
            return -std::numeric_limits<float>::infinity();
        case 3:
            return std::numeric_limits<float>::denorm_min() * float (bits >> 8);
        case 4:
            return 1.0f;
        default:
            return float (int16_t (bits >> 8)) / 32768.0f;
    }
}

constexpr int sampleRates[] = { 1, 8000, 22050, 44100, 48000, 96000, 192000, 384000, 1000000 };
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The control map reports missing paths on standard error; the fuzzer's own output needs it quiet.
    stderr = std::fopen ("/dev/null", "w");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    Reader in{ data, size };
    auto analysis = std::make_unique<mydsp>();
    analysis->instanceResetUserInterface();
    analysis->instanceConstants (sampleRates[in.take (1) % std::size (sampleRates)]);
    analysis->instanceClear();

    // Bounded work per input keeps the fuzzer fast enough to explore.
    int budget = 1 << 16;

    for (int block = 0; block < 64 && !in.empty() && budget > 0; ++block)
    {
        const uint32_t header = in.take (2);

        if ((header & 0xF000) == 0xF000)
        {
            // A prepare between two blocks, at another rate.
            analysis->instanceConstants (sampleRates[header % std::size (sampleRates)]);
            analysis->instanceClear();
            continue;
        }

        const int count = int (header % 9000);
        budget -= count;
        std::vector<std::vector<float>> channels (8, std::vector<float> (size_t (count)));

        for (int i = 0; i < count; ++i)
        {
            const uint32_t bits = in.empty() ? 0x500u : in.take (3);

            for (int c = 0; c < 8; ++c)
                channels[size_t (c)][size_t (i)] = sampleFrom (bits ^ (uint32_t (c) * 0x9E37u));
        }

        const std::vector<std::vector<float>> original = channels;
        float* pointers[8];

        for (int c = 0; c < 8; ++c)
            pointers[c] = channels[size_t (c)].data();

        analysis->compute (-1.0, count, pointers, pointers);

        for (int c = 0; c < 2 && count > 0; ++c)
            if (std::memcmp (channels[size_t (c)].data(), original[size_t (c)].data(),
                             sizeof (float) * size_t (count)) != 0)
                std::abort();
    }

    return 0;
}
