#pragma once

#include "kit/MagicGUIBuilder.h"

#include <utility>
#include <vector>

namespace foleys
{

// One element of the GUI tree on screen. It draws the element's decoration (background colour,
// gradient, image, border and caption, in that order) and places the component that does the
// element's work in what is left: the bounds less margin, border, caption strip and padding.
class GuiItem : public juce::Component,
                public juce::Value::Listener,
                public juce::ValueTree::Listener,
                public juce::DragAndDropTarget
{
public:
    GuiItem (MagicGUIBuilder& builder, juce::ValueTree node);
    ~GuiItem() override;

    // The component this item shows inside its decoration; null for an item that only decorates.
    virtual juce::Component* getWrappedComponent() = 0;
    // Applies the element's own properties to the wrapped component; called after the decoration.
    virtual void update() = 0;

    // Containers make their children's items here.
    virtual void createSubComponents() {}
    virtual bool isContainer() const { return false; }
    // The host parameter the item is attached to, or an empty text.
    virtual juce::String getControlledParameterID() const { return {}; }

    // Reads the decoration and the element's properties again and lays the item out.
    void updateInternal();

    // The element's property as the style sheet resolves it (own value, node, classes, type).
    juce::var getProperty (const juce::Identifier& name) const;
    juce::Colour getColourProperty (const juce::Identifier& name, juce::Colour fallback = {}) const;

    // The place of the wrapped component or of a container's children.
    juce::Rectangle<int> getClientBounds() const;
    // How a flex container treats this item: it may grow and shrink within its size bounds.
    juce::FlexItem getFlexItem();

    const juce::ValueTree& getNode() const { return configNode; }
    MagicGUIBuilder& getBuilder() { return magicBuilder; }
    MagicGUIState& getMagicState() { return magicBuilder.getMagicState(); }

    void paint (juce::Graphics& g) override;
    void resized() override;

    // DragAndDropTarget: items take no drops of their own.
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    // Value::Listener
    void valueChanged (juce::Value& value) override;
    // ValueTree::Listener: an edited element shows its change at once.
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    // Size bounds of an item; an empty text is the same as no value.
    struct SizeLimits
    {
        float minWidth = 0.0f, maxWidth = -1.0f, minHeight = 0.0f, maxHeight = -1.0f;
    };
    const SizeLimits& getSizeLimits() const { return limits; }
    const juce::Image& getBackgroundImage() const { return backgroundImage; }

    // A "linear-gradient(angle, p% colour, ...)" text as colour stops; an angle of 0 runs upwards.
    struct Gradient
    {
        float angleDegrees = 0.0f;
        std::vector<std::pair<float, juce::Colour>> stops;

        bool isValid() const { return stops.size() >= 2; }
        juce::ColourGradient createGradient (juce::Rectangle<float> area) const;
    };
    static Gradient parseGradient (const juce::String& text, const class Stylesheet& stylesheet);

protected:
    // Property to colour id of the wrapped component, applied when the property resolves.
    void setColourTranslation (std::vector<std::pair<juce::Identifier, int>> translation);

    MagicGUIBuilder& magicBuilder;
    juce::ValueTree configNode;

private:
    void readDecoration();

    std::vector<std::pair<juce::Identifier, int>> colourTranslation;

    float margin = 0.0f, padding = 0.0f, border = 0.0f, radius = 0.0f;
    juce::Colour backgroundColour, borderColour, captionColour;
    juce::Image backgroundImage;
    juce::RectanglePlacement imagePlacement{ juce::RectanglePlacement::centred };
    float backgroundAlpha = 1.0f;
    Gradient gradient;
    juce::String caption;
    float captionSize = 20.0f;
    SizeLimits limits;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GuiItem)
};

} // namespace foleys
