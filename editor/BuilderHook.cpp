#include "processor/FaustPlugInAudioProcessor.h"

#include "kit/MagicGUIBuilder.h"

void FaustPlugInAudioProcessor::initialiseBuilder (foleys::MagicGUIBuilder& builder)
{
    builder.registerJUCEFactories();
    builder.registerJUCELookAndFeels();
}
