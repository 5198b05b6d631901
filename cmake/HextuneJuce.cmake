# One place for the JUCE definitions every JUCE-facing target shares.
add_library(hextune_juce_options INTERFACE)
target_compile_definitions(hextune_juce_options INTERFACE
  JUCE_USE_FLAC=0
  JUCE_USE_OGGVORBIS=0
  JUCE_JACK=1
  JUCE_ALSA=1
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=0
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_REPORT_APP_USAGE=0
  DONT_SET_USING_JUCE_NAMESPACE=1
  # Parameter ids are control paths, longer than some plug-in formats allow; only the standalone is built.
  JUCE_DISABLE_CAUTIOUS_PARAMETER_ID_CHECKING=1
  JucePlugin_PreferredChannelConfigurations={8,2})
target_include_directories(hextune_juce_options INTERFACE
  "${CMAKE_SOURCE_DIR}"
  # Faust's JUCE adapters include "../JuceLibraryCode/JuceHeader.h" relative to an include folder.
  "${CMAKE_SOURCE_DIR}/JuceLibraryCode"
  "${FAUST_INCLUDE_DIR}")
