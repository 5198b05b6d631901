#pragma once

#include <JuceHeader.h>

#include "resources/EmbeddedResources.h"

#include <gtest/gtest.h>

// The embedded layout document as the processor parses it: the text without its closing zero.
inline juce::ValueTree parseEmbeddedLayout()
{
    int size = 0;
    const auto* data = EmbeddedResources::findEmbeddedResource ("magic_xml", size);
    if (data == nullptr)
        return {};
    return juce::ValueTree::fromXml (juce::String::fromUTF8 (data, size - 1));
}

class LayoutDocument : public ::testing::Test
{
protected:
    void SetUp() override
    {
        layout = parseEmbeddedLayout();
        ASSERT_TRUE (layout.isValid());
        root = layout.getChildWithName ("View");
        ASSERT_TRUE (root.isValid());
    }

    juce::ValueTree layout, root;
};
