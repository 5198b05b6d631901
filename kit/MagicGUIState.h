#pragma once

#include <JuceHeader.h>

#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>

namespace foleys
{

// The state a GUI is built from: the GUI tree, named objects the items draw (level sources and the
// like) and named actions that buttons run.
class MagicGUIState
{
public:
    MagicGUIState();
    virtual ~MagicGUIState();

    // The tree holds "Styles" and a "View" hierarchy; the builder reads it when an editor is made.
    juce::ValueTree& getGuiTree() { return guiTree; }
    const juce::ValueTree& getGuiTree() const { return guiTree; }
    void setGuiValueTree (const juce::ValueTree& tree);

    // Creates an object owned by this state under id. An existing object of that id is replaced.
    template <typename T, typename... Args> T* createAndAddObject (const juce::Identifier& id, Args&&... args)
    {
        auto holder = std::make_unique<Holder<T>> (std::forward<Args> (args)...);
        auto* object = holder->object.get();
        objects[id.toString()] = std::move (holder);
        return object;
    }

    // The object registered under id if it is of type T, else null.
    template <typename T> T* getObjectWithType (const juce::Identifier& id) const
    {
        auto found = objects.find (id.toString());
        if (found == objects.end())
            return nullptr;

        if (auto* holder = dynamic_cast<Holder<T>*> (found->second.get()))
            return holder->object.get();

        return nullptr;
    }

    juce::StringArray getObjectIds() const;

    // A trigger of the same name is replaced, so a hook run for every new editor stays idempotent.
    void addTrigger (const juce::Identifier& id, std::function<void()> action);
    std::function<void()> getTrigger (const juce::Identifier& id) const;
    // Runs the named action; false when there is none.
    bool runTrigger (const juce::Identifier& id) const;
    juce::StringArray getTriggerIds() const;

    virtual juce::AudioProcessor* getProcessor() { return nullptr; }

    // The notes that on-screen keyboards and drum pads play; the processor may read it per block.
    juce::MidiKeyboardState& getKeyboardState() { return keyboardState; }

    // Lets every registered object that needs the audio format prepare itself.
    virtual void prepareToPlay (double sampleRate, int blockSize);

private:
    struct HolderBase
    {
        virtual ~HolderBase() = default;
        virtual void prepare (double sampleRate, int blockSize) = 0;
    };

    template <typename T, typename = void> struct HasPrepare : std::false_type
    {
    };

    template <typename T>
    struct HasPrepare<T, std::void_t<decltype (std::declval<T&>().prepareToPlay (0.0, 0))>> : std::true_type
    {
    };

    template <typename T> struct Holder : HolderBase
    {
        template <typename... Args>
        explicit Holder (Args&&... args)
            : object (std::make_unique<T> (std::forward<Args> (args)...))
        {
        }

        void prepare (double sampleRate, int blockSize) override
        {
            if constexpr (HasPrepare<T>::value)
                object->prepareToPlay (sampleRate, blockSize);
            else
                juce::ignoreUnused (sampleRate, blockSize);
        }

        std::unique_ptr<T> object;
    };

    juce::ValueTree guiTree;
    juce::MidiKeyboardState keyboardState;
    std::map<juce::String, std::unique_ptr<HolderBase>> objects;
    std::map<juce::String, std::function<void()>> triggers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MagicGUIState)
};

} // namespace foleys
