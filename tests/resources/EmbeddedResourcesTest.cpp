/*
 * Checks the resources compiled into the program against the source files they came from and
 * against fixed facts about their content. Lookups go through findEmbeddedResource, which gives a
 * pointer and a size, or null and 0 for an unknown name. The first tests cover names, order and
 * raw bytes; the later ones read the PNG headers and chunks directly and also decode the images
 * through JUCE. Replacing an image or adding a resource means updating the tables here as well.
 */
#include <JuceHeader.h>

#include "resources/EmbeddedResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
struct ResourceFile
{
    const char* name;
    const char* file;
};

// Table order, which is also the order of embeddedResourceNames.
const ResourceFile resourceFiles[] = {
    { "brick_png", "brick.png" },
    { "eggshell_png", "eggshell.png" },
    { "Hextune_png", "Hextune.png" },
    { "gunmetal_png", "gunmetal.png" },
    { "icon_512x5122x_png", "icon_512x5122x.png" },
    { "knob_turq2_png", "knob_turq2.png" },
    { "magic_xml", "magic.xml" },
    { "polaroid_png", "polaroid.png" },
    { "switch_png", "switch.png" },
};

// HEXTUNE_RESOURCE_DIR comes from the build. A missing file leaves the block empty, which the
// caller's size assertion turns into a failure instead of a comparison of nothing with nothing.
juce::MemoryBlock readSourceFile (const char* file)
{
    juce::MemoryBlock block;
    juce::File (HEXTUNE_RESOURCE_DIR).getChildFile (file).loadFileAsData (block);
    return block;
}

// Copies the resource into a block of its own. EXPECT is used because a fatal assertion cannot
// return from a function that has a result; the empty block keeps the test running after a failed
// lookup.
juce::MemoryBlock lookUp (const char* name)
{
    int size = -1;
    const auto* data = EmbeddedResources::findEmbeddedResource (name, size);
    EXPECT_NE (data, nullptr) << name;
    if (data == nullptr)
        return {};
    return { data, static_cast<size_t> (size) };
}
} // namespace

TEST (EmbeddedResources, EveryNameHoldsTheBytesOfItsFile)
{
    for (const auto& resource : resourceFiles)
    {
        SCOPED_TRACE (resource.name);
        auto expected = readSourceFile (resource.file);
        ASSERT_GT (expected.getSize(), 0u);

        // The layout is stored with one terminating zero byte, which the size counts.
        if (std::string (resource.name) == "magic_xml")
            expected.append ("", 1);

        const auto found = lookUp (resource.name);
        EXPECT_EQ (found.getSize(), expected.getSize());
        EXPECT_TRUE (found == expected);
    }
}

// The processor decodes the layout as UTF-8 without checking it: it must stay plain ASCII text.
TEST (EmbeddedResources, LayoutIsAsciiEndingWithOneZeroByte)
{
    int size = 0;
    const auto* data = EmbeddedResources::findEmbeddedResource ("magic_xml", size);
    ASSERT_NE (data, nullptr);
    ASSERT_GT (size, 1);
    EXPECT_EQ (data[size - 1], 0);
    // The first zero lies at the very end, so together with the check above there is exactly one.
    EXPECT_EQ (std::char_traits<char>::length (data), static_cast<size_t> (size - 1));
    // Where char is signed, bytes from 0x80 up are negative and fail the first comparison; where
    // it is unsigned, they fail the second.
    EXPECT_TRUE (std::all_of (data, data + size - 1, [] (char c) { return c > 0 && c < 0x7f; }));
}

// Names must match exactly: these differ from real ones by case, a missing ending, a file
// extension or a trailing space. The size starts at 1234 to show that a failed lookup really
// writes 0.
TEST (EmbeddedResources, UnknownNamesGiveNothing)
{
    const char* const unknown[] = { "",       "Brick_png",  "hextune_png",     "magic_XML",   "switch_pnG",
                                    "switch", "switch.png", "knob_turq2_png ", "\xe2\x82\xac" };

    for (const auto* name : unknown)
    {
        SCOPED_TRACE (name);
        int size = 1234;
        EXPECT_EQ (EmbeddedResources::findEmbeddedResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
    }
}

TEST (EmbeddedResources, NamesAreListedInTableOrder)
{
    // Fatal, because the loop below uses the same index for the nine entries of resourceFiles.
    ASSERT_EQ (EmbeddedResources::embeddedResourceCount, 9);

    for (int i = 0; i < EmbeddedResources::embeddedResourceCount; ++i)
        EXPECT_STREQ (EmbeddedResources::embeddedResourceNames[i], resourceFiles[i].name) << i;
}

namespace
{
struct ImageFacts
{
    const char* name;
    // The height is that of the whole strip: the knob's 15360 rows are 128 frames of 120, the
    // switch's 40 rows are 2 frames of 20.
    int width, height, frames;
    int bitDepth, colourType; // as the PNG header states them: 3 = palette, 6 = RGBA
};

const ImageFacts imageFacts[] = {
    { "brick_png", 800, 70, 1, 2, 3 },
    { "eggshell_png", 800, 329, 1, 8, 3 },
    { "Hextune_png", 610, 174, 1, 8, 6 },
    { "gunmetal_png", 800, 71, 1, 8, 3 },
    { "icon_512x5122x_png", 1024, 1024, 1, 8, 6 },
    { "knob_turq2_png", 120, 15360, 128, 8, 6 },
    { "polaroid_png", 800, 71, 1, 8, 6 },
    { "switch_png", 60, 40, 2, 8, 6 },
};

// Gives an invalid image both for an unknown name and for bytes that no image format accepts, so
// callers test isValid() before using the pixels.
juce::Image decode (const char* name)
{
    int size = 0;
    const auto* data = EmbeddedResources::findEmbeddedResource (name, size);
    return data == nullptr ? juce::Image() : juce::ImageCache::getFromMemory (data, size);
}

// PNG stores its numbers with the highest byte first: 00 00 03 20 is 3 * 256 + 32 = 800. The bytes
// are widened before the shift because a value of 0x80 or more moved up by 24 would not fit a
// signed int.
std::uint32_t readBigEndian (const unsigned char* p)
{
    return (std::uint32_t (p[0]) << 24) | (std::uint32_t (p[1]) << 16) | (std::uint32_t (p[2]) << 8) | p[3];
}

// Frames are stacked from top to bottom, so row y of frame a is image row a * frameHeight + y;
// frame 3 of the knob starts at row 360. One differing pixel is enough to stop.
bool framesDiffer (const juce::Image& strip, int frameHeight, int a, int b)
{
    for (int y = 0; y < frameHeight; ++y)
        for (int x = 0; x < strip.getWidth(); ++x)
            if (strip.getPixelAt (x, a * frameHeight + y) != strip.getPixelAt (x, b * frameHeight + y))
                return true;
    return false;
}
} // namespace

TEST (EmbeddedResources, ImagesDecodeToTheirSizesAndFormats)
{
    for (const auto& facts : imageFacts)
    {
        SCOPED_TRACE (facts.name);
        int size = 0;
        const auto* data = reinterpret_cast<const unsigned char*> (
            EmbeddedResources::findEmbeddedResource (facts.name, size));
        ASSERT_NE (data, nullptr);
        // The signature takes 8 bytes and the IHDR chunk 25 (length 4, type 4, data 13, checksum
        // 4), so the header fields read below lie within the data.
        ASSERT_GT (size, 33);

        // Signature, then IHDR: width, height, bit depth, colour type.
        EXPECT_EQ (std::memcmp (data, "\x89PNG\r\n\x1a\n", 8), 0);
        // Bytes 8 to 11 hold the chunk's length, so its type starts at 12 and its data at 16.
        EXPECT_EQ (std::memcmp (data + 12, "IHDR", 4), 0);
        EXPECT_EQ (readBigEndian (data + 16), std::uint32_t (facts.width));
        EXPECT_EQ (readBigEndian (data + 20), std::uint32_t (facts.height));
        EXPECT_EQ (data[24], facts.bitDepth);
        EXPECT_EQ (data[25], facts.colourType);

        const auto image = decode (facts.name);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), facts.width);
        EXPECT_EQ (image.getHeight(), facts.height);
        // This holds for the palette images too, whose transparency is kept in a separate tRNS
        // chunk and not in the colour entries.
        EXPECT_TRUE (image.hasAlphaChannel());
    }
}

// Only neighbouring frames are compared, so the same picture may return further along the strip.
TEST (EmbeddedResources, EveryFilmStripFrameDiffersFromTheNext)
{
    const auto knob = decode ("knob_turq2_png");
    ASSERT_TRUE (knob.isValid());
    // Every frame shows another knob position: a repeated frame would be a dead step of the knob.
    for (int frame = 1; frame < 128; ++frame)
        EXPECT_TRUE (framesDiffer (knob, 120, frame - 1, frame)) << frame;

    const auto switchStrip = decode ("switch_png");
    ASSERT_TRUE (switchStrip.isValid());
    EXPECT_TRUE (framesDiffer (switchStrip, 20, 0, 1));
}

namespace
{
// The bytes of the first chunk of the given type in a PNG, or nothing.
juce::MemoryBlock findChunk (const char* name, const char* type)
{
    int size = 0;
    const auto* data =
        reinterpret_cast<const unsigned char*> (EmbeddedResources::findEmbeddedResource (name, size));
    for (int pos = 8; data != nullptr && pos + 12 <= size;)
    {
        // The stored length counts the data alone; length field, type and checksum add 12 bytes.
        // From the signature's end at 8, an IHDR with 13 data bytes leads to the next chunk at 8 +
        // 12 + 13 = 33. A length with its top bit set turns negative here and ends the walk.
        const auto length = int (readBigEndian (data + pos));
        if (length < 0 || pos + 12 + length > size)
            break;
        if (std::memcmp (data + pos + 4, type, 4) == 0)
            return { data + pos + 8, size_t (length) };
        pos += 12 + length;
    }
    return {};
}
} // namespace

TEST (EmbeddedResources, BackgroundTexturesAreTranslucentAndDark)
{
    struct Texture
    {
        const char* name;
        size_t colours;
        int minAlpha, maxAlpha, maxBrightness;
    };

    for (const auto& texture :
         { Texture{ "brick_png", 4, 11, 61, 57 }, Texture{ "eggshell_png", 33, 0, 32, 0 } })
    {
        SCOPED_TRACE (texture.name);
        const auto palette = findChunk (texture.name, "PLTE");
        const auto alphas = findChunk (texture.name, "tRNS");
        // The palette has three bytes per colour and tRNS one alpha per colour, so brick_png needs
        // 12 and 4. A chunk that was not found comes back empty and fails here, before the loops
        // could pass without checking anything.
        ASSERT_EQ (palette.getSize(), 3 * texture.colours);
        ASSERT_EQ (alphas.getSize(), texture.colours);

        for (size_t i = 0; i < palette.getSize(); ++i)
            EXPECT_LE (int (static_cast<unsigned char> (palette[i])), texture.maxBrightness)
                << "palette byte " << i;
        for (size_t i = 0; i < alphas.getSize(); ++i)
        {
            EXPECT_GE (int (static_cast<unsigned char> (alphas[i])), texture.minAlpha) << "colour " << i;
            EXPECT_LE (int (static_cast<unsigned char> (alphas[i])), texture.maxAlpha) << "colour " << i;
        }

        // And what is drawn: no decoded pixel is more opaque than the palette allows.
        const auto image = decode (texture.name);
        ASSERT_TRUE (image.isValid());
        int highestAlpha = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                highestAlpha = juce::jmax (highestAlpha, int (image.getPixelAt (x, y).getAlpha()));
        // A texture whose pixels were all fully transparent would satisfy the upper limit but show
        // nothing.
        EXPECT_GT (highestAlpha, 0);
        EXPECT_LE (highestAlpha, texture.maxAlpha);
    }
}

// The lookup succeeds for this name, but the bytes are XML text, so decoding must end in an
// invalid image and not in a picture.
TEST (EmbeddedResources, TheLayoutIsNoImage)
{
    EXPECT_FALSE (decode ("magic_xml").isValid());
}
