#include "editor/AboutWindow.h"

FaustPlugInAudioProcessor::AboutWindow::AboutWindow (const juce::String& title)
    : juce::DocumentWindow (title, juce::Colours::black, juce::DocumentWindow::allButtons, true)
{
    companyText = std::make_unique<TextComponent> ("Made in the Hextune workshop");
    // Written as UTF-8 bytes so the copyright sign does not depend on the source file's encoding.
    versionText = std::make_unique<TextComponent> (juce::String::fromUTF8 ("v0.1.3 \xc2\xa9 2026"));
    authorText = std::make_unique<TextComponent> ("Program by the Hextune developers");

    centreWithSize (300, 200);

    // The lines sit on the window itself, not in its content component, so nothing else moves them.
    // Component's own call: a debug build's ResizableWindow hides it to warn against exactly this.
    Component::addAndMakeVisible (*companyText);
    Component::addAndMakeVisible (*versionText);
    Component::addAndMakeVisible (*authorText);

    juce::FlexBox lines;
    lines.flexDirection = juce::FlexBox::Direction::column;
    lines.flexWrap = juce::FlexBox::Wrap::noWrap;
    lines.alignContent = juce::FlexBox::AlignContent::stretch;
    lines.alignItems = juce::FlexBox::AlignItems::center;
    lines.justifyContent = juce::FlexBox::JustifyContent::center;

    for (auto* line : { companyText.get(), versionText.get(), authorText.get() })
        lines.items.add (
            juce::FlexItem (*line).withWidth (300.0f).withHeight (25.0f).withFlex (0.0f, 1.0f, 0.0f));

    lines.performLayout (getLocalBounds().toFloat());

    setVisible (true);
}

FaustPlugInAudioProcessor::AboutWindow::~AboutWindow()
{
    authorText.reset();
    versionText.reset();
    companyText.reset();
}

void FaustPlugInAudioProcessor::AboutWindow::resized() {}

void FaustPlugInAudioProcessor::AboutWindow::closeButtonPressed()
{
    delete this;
}
