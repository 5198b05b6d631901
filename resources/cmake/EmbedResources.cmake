# Writes OUTPUT, a C++ file holding each of RESOURCE_FILES (a "|"-separated list inside
# RESOURCE_DIR) as a byte array, and the lookup that finds them by name. A name is the file name
# with its "." turned into "_"; "magic.xml" gets a terminating zero byte, which its size counts,
# so the layout can be read as a C string.
string(REPLACE "|" ";" files "${RESOURCE_FILES}")
string(REPEAT "0x..," 32 line_of_bytes)

set(arrays "")
set(names "")
set(cases "")
foreach(file IN LISTS files)
  string(REPLACE "." "_" name "${file}")
  file(READ "${RESOURCE_DIR}/${file}" hex HEX)
  if(file STREQUAL "magic.xml")
    string(APPEND hex "00")
  endif()
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  # 32 bytes a line keeps the generated file readable and the compiler's lines short.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(${line_of_bytes})" "\\1\n" bytes "${bytes}")
  string(APPEND arrays "static const unsigned char ${name}[] = {\n${bytes}\n};\n\n")
  string(APPEND names "    \"${name}\",\n")
  string(APPEND cases "        case nameHash (\"${name}\"): dataSizeInBytes = ${size}; return reinterpret_cast<const char*> (${name});\n")
endforeach()

file(WRITE "${OUTPUT}.tmp" "// Generated from the files in resources/ at build time; do not edit.
#include \"resources/EmbeddedResources.h\"

#include <cstdint>

namespace EmbeddedResources
{
namespace
{
${arrays}
// h = 31 h + b over the name's bytes, each read as a signed char.
constexpr std::uint32_t nameHash (const char* name)
{
    std::uint32_t hash = 0;
    for (; *name != 0; ++name)
        hash = 31u * hash + static_cast<std::uint32_t> (static_cast<signed char> (*name));
    return hash;
}
} // namespace

const char* findEmbeddedResource (const char* resourceNameUTF8, int& dataSizeInBytes)
{
    // Only the hash decides; the switch would not compile if two names shared one.
    if (resourceNameUTF8 != nullptr)
    {
        switch (nameHash (resourceNameUTF8))
        {
${cases}            default: break;
        }
    }

    dataSizeInBytes = 0;
    return nullptr;
}

const char* const embeddedResourceNames[] = {
${names}};
} // namespace EmbeddedResources
")
# Only replace the file when it changed, so an unchanged table is not compiled again.
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
