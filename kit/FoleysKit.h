#pragma once

// Everything a program needs from the GUI kit.
#include "resources/EmbeddedResources.h"
#include "kit/GuiItem.h"
#include "kit/MagicGUIBuilder.h"
#include "kit/MagicGUIState.h"
#include "kit/MagicLevelSource.h"
#include "kit/MagicPluginEditor.h"
#include "kit/MagicProcessor.h"
#include "kit/MagicProcessorState.h"
#include "kit/SliderItem.h"
#include "kit/Stylesheet.h"
#include "kit/View.h"
