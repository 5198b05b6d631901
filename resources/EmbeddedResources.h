#pragma once

// The images and the layout document, compiled into the program (the table is generated at build
// time from the files in resources/). The data is static and read-only; nothing is ever freed.
namespace EmbeddedResources
{
// Returns the named resource's bytes and sets dataSizeInBytes, or returns nullptr and sets it to 0.
// Only the name's hash is compared, so the lookup costs one pass over the name.
const char* findEmbeddedResource (const char* resourceNameUTF8, int& dataSizeInBytes);

// The nine names in table order, for the kit's property choices.
extern const char* const embeddedResourceNames[];

constexpr int embeddedResourceCount = 9;
} // namespace EmbeddedResources
