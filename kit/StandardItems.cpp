#include "kit/MagicGUIBuilder.h"

namespace foleys
{

void MagicGUIBuilder::registerJUCEFactories()
{
    // The standard item types follow with the items themselves.
}

} // namespace foleys
