#pragma once

#include "processor/FaustJuce.h"

#include <limits>
#include <memory>

// The chain of Faust adapters that fits the analysis DSP to a device layout. It owns the bare DSP
// apart from the chain, so the next layout can take the bare DSP back and adapt it afresh instead
// of wrapping the old adapters (which would keep feeding silence to inputs the device now has).
class AdaptedDsp : public decorator_dsp
{
public:
    explicit AdaptedDsp (std::unique_ptr<base_dsp> bareDsp);
    ~AdaptedDsp() override;

    // Converts the caller's samples of type External to the DSP's Internal ones.
    template <typename Internal, typename External> void addSampleAdapter()
    {
        fDSP = new dsp_sample_adapter<Internal, External> (fDSP);
        // The sample adapter's own buffers are this long.
        maxBlockSize = juce::jmin (maxBlockSize, 4096);
    }

    // Lets the DSP run on fewer channels than it declares: missing inputs read silence, missing
    // outputs go to scratch buffers of bufferSize samples. Channels beyond the DSP's own are not
    // handed to it.
    void addChannelAdapter (int hardwareInputs, int hardwareOutputs, int bufferSize);

    // The longest block one compute call may take.
    int getMaxBlockSize() const { return maxBlockSize; }

    // Deletes the adapters and hands back the bare DSP; this object is empty afterwards.
    std::unique_ptr<base_dsp> releaseBareDsp();

private:
    std::unique_ptr<base_dsp> bare;
    int maxBlockSize = std::numeric_limits<int>::max();

    JUCE_DECLARE_NON_COPYABLE (AdaptedDsp)
};
