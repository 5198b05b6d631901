/*
 * Keeps a GUI's named objects and actions in ordered maps, so the id lists come out sorted.
 * Objects of unrelated types sit behind one holder base, through which prepareToPlay() reaches
 * them; a holder whose type has no such method ignores the call.
 */
#include "kit/MagicGUIState.h"

namespace foleys
{

MagicGUIState::MagicGUIState() = default;

MagicGUIState::~MagicGUIState() = default;

void MagicGUIState::setGuiValueTree (const juce::ValueTree& tree)
{
    guiTree = tree;
}

juce::StringArray MagicGUIState::getObjectIds() const
{
    juce::StringArray ids;
    for (const auto& entry : objects)
        ids.add (entry.first);
    return ids;
}

void MagicGUIState::addTrigger (const juce::Identifier& id, std::function<void()> action)
{
    triggers[id.toString()] = std::move (action);
}

std::function<void()> MagicGUIState::getTrigger (const juce::Identifier& id) const
{
    auto found = triggers.find (id.toString());
    // An unknown id gives an empty function, which the caller has to test before calling it.
    if (found == triggers.end())
        return {};
    return found->second;
}

bool MagicGUIState::runTrigger (const juce::Identifier& id) const
{
    auto found = triggers.find (id.toString());
    // An id stored with an empty action counts as absent.
    if (found == triggers.end() || !found->second)
        return false;

    // A copy, so an action that replaces its own trigger does not destroy the running callable.
    auto action = found->second;
    action();
    return true;
}

juce::StringArray MagicGUIState::getTriggerIds() const
{
    juce::StringArray ids;
    for (const auto& entry : triggers)
        ids.add (entry.first);
    return ids;
}

void MagicGUIState::prepareToPlay (double sampleRate, int blockSize)
{
    for (auto& entry : objects)
        entry.second->prepare (sampleRate, blockSize);
}

} // namespace foleys
