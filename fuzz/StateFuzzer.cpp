// Arbitrary bytes as a saved processor state: the reader must stay inside the data, and whatever it
// stored, the writer still produces the 58 records of the input controls.
#include "FuzzEntryPoints.h"
#include "FuzzSupport.h"
#include "processor/FaustPlugInAudioProcessor.h"

#include <cstdint>
#include <cstdlib>

namespace
{
FaustPlugInAudioProcessor* processor = nullptr;
juce::MemoryBlock initialState;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    processor = &makeFuzzTarget<FaustPlugInAudioProcessor>();
    processor->getStateInformation (initialState);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Each input starts from the same state.
    processor->setStateInformation (initialState.getData(), (int) initialState.getSize());

    // The heap copy lets AddressSanitizer see any read past the end.
    std::unique_ptr<uint8_t[]> bytes (new uint8_t[size]);
    std::copy (data, data + size, bytes.get());
    processor->setStateInformation (bytes.get(), (int) size);

    juce::MemoryBlock written;
    processor->getStateInformation (written);

    if (written.getSize() != initialState.getSize())
        std::abort();

    return 0;
}
