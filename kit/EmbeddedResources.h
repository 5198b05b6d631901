#pragma once

// The program's compiled-in files (layout and images). The definition is generated at build time
// next to the resources; the kit only looks names up.
namespace EmbeddedResources
{
// Answers the bytes of the named resource and its size, or null (size 0) when no such name exists.
const char* findEmbeddedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
} // namespace EmbeddedResources
