#include "processor/AdaptedDsp.h"

namespace
{
// The innermost link of the chain: forwards to the bare DSP without owning it, so deleting the
// chain leaves the bare DSP alive.
class DspReference : public decorator_dsp
{
public:
    explicit DspReference (base_dsp* target)
        : decorator_dsp (target)
    {
    }
    ~DspReference() override { fDSP = nullptr; }
};
} // namespace

AdaptedDsp::AdaptedDsp (std::unique_ptr<base_dsp> bareDsp)
    : decorator_dsp (new DspReference (bareDsp.get()))
    , bare (std::move (bareDsp))
{
}

AdaptedDsp::~AdaptedDsp()
{
    // The adapters ask the bare DSP for its channel counts while they are deleted.
    delete fDSP;
    fDSP = nullptr;
}

void AdaptedDsp::addChannelAdapter (int hardwareInputs, int hardwareOutputs, int bufferSize)
{
    // dsp_adapter sizes its pointer arrays by the DSP's own counts but copies one pointer per hardware
    // channel, so a wider side (2 in, 4 out) would write past them: it is handed no more than the DSP has.
    const auto inputs = juce::jlimit (0, fDSP->getNumInputs(), hardwareInputs);
    const auto outputs = juce::jlimit (0, fDSP->getNumOutputs(), hardwareOutputs);
    fDSP = new dsp_adapter (fDSP, inputs, outputs, bufferSize);
    maxBlockSize = juce::jmin (maxBlockSize, bufferSize);
}

std::unique_ptr<base_dsp> AdaptedDsp::releaseBareDsp()
{
    delete fDSP;
    fDSP = nullptr;
    maxBlockSize = std::numeric_limits<int>::max();
    return std::move (bare);
}
