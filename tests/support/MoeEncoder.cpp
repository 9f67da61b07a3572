// SPDX-License-Identifier: MIT
#include "MoeEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace moetest {

// Makes test pictures from a texture and packs them as MOE data: width and height in 4 bytes, low
// byte first, then the codes. The encoder treats the pixels as one flat sequence, picks a run or a
// copy at each position and hands the finished stream over to get its header. Pictures depend on
// the order of draws from the caller's generator, so adding or moving a draw changes the ones made
// after it.
Bytes MoeFile(std::uint16_t width, std::uint16_t height, const Bytes& stream) {
    Bytes file(4 + stream.size());
    file[0] = static_cast<std::uint8_t>(width);
    file[1] = static_cast<std::uint8_t>(width >> 8);
    file[2] = static_cast<std::uint8_t>(height);
    file[3] = static_cast<std::uint8_t>(height >> 8);
    std::copy(stream.begin(), stream.end(), file.begin() + 4);
    return file;
}

Bytes EncodeMoe(const Picture& picture) {
    const std::size_t count = picture.pixels.size() / 3;
    const std::uint8_t* px = picture.pixels.data();
    auto same = [&](std::size_t a, std::size_t b) {
        return std::memcmp(px + 3 * a, px + 3 * b, 3) == 0;
    };

    Bytes stream;
    std::size_t i = 0;
    // Each pass emits one code and moves i past the pixels it covers. Pixels A A B C C become 2 A,
    // 0x81 B, 2 C.
    while (i < count) {
        std::size_t run = 1;
        while (i + run < count && run < 128 && same(i, i + run)) {
            ++run;
        }
        if (run >= 2) {
            // A run's control byte is its length, 2 to 128; copies start at 0x81, so the two never
            // overlap.
            stream.push_back(static_cast<std::uint8_t>(run));
            stream.insert(stream.end(), px + 3 * i, px + 3 * i + 3);
            i += run;
            continue;
        }
        std::size_t literal = 1;
        // The copy ends before a pixel that equals its successor, leaving that pair to a run code.
        // The last pixel has no successor and is taken. 127 is the limit because 0x80 + 127 = 0xFF
        // fills the control byte.
        while (i + literal < count && literal < 127 &&
               !(i + literal + 1 < count && same(i + literal, i + literal + 1))) {
            ++literal;
        }
        stream.push_back(static_cast<std::uint8_t>(0x80 + literal));
        stream.insert(stream.end(), px + 3 * i, px + 3 * (i + literal));
        i += literal;
    }
    return MoeFile(static_cast<std::uint16_t>(picture.width),
                   static_cast<std::uint16_t>(picture.height), stream);
}

namespace {

// Something like a game's illustration: a sky gradient that changes per row, solid
// shapes with dark outlines and anti-aliased edges, and one patch of fine detail.
void PaintIllustration(std::uint8_t* p, int x, int y, int width, int height, std::mt19937& random) {
    struct Shape {
        double cx, cy, rx, ry;
        std::uint8_t colour[3];
    };
    static const Shape shapes[] = {
        {0.50, 0.70, 0.30, 0.35, {0x90, 0xB0, 0xF0}}, {0.50, 0.30, 0.16, 0.20, {0xA8, 0xC8, 0xF8}},
        {0.20, 0.85, 0.12, 0.10, {0x30, 0x60, 0x20}}, {0.80, 0.80, 0.10, 0.18, {0x20, 0x20, 0x80}},
        {0.44, 0.27, 0.02, 0.03, {0x40, 0x20, 0x10}}, {0.56, 0.27, 0.02, 0.03, {0x40, 0x20, 0x10}},
    };
    p[0] = static_cast<std::uint8_t>(0xF0 - y / 4);
    p[1] = static_cast<std::uint8_t>(0xC0 - y / 6);
    p[2] = static_cast<std::uint8_t>(0x80 + y / 8);
    const double fx = (x + 0.5) / width, fy = (y + 0.5) / height;
    for (const Shape& s : shapes) {
        const double dx = (fx - s.cx) / s.rx, dy = (fy - s.cy) / s.ry;
        const double d = std::sqrt(dx * dx + dy * dy);
        // Approximate depth inside the ellipse in pixels: d is 1 on its edge, and the smaller
        // radius sets the scale. At 640 × 480 the first shape has min(192, 168) = 168, so d = 0.99
        // lies 1.68 pixels in, on the outline.
        const double pixels = (1.0 - d) * std::min(s.rx * width, s.ry * height);
        if (pixels <= 0) {
            continue;
        }
        // A 2-pixel outline, then the fill; the outer edge blends into what lies below.
        const double coverage = std::min(pixels, 1.0);
        for (int c = 0; c < 3; ++c) {
            const double inner = pixels < 3 ? 0x18 : s.colour[c];
            p[c] = static_cast<std::uint8_t>(p[c] * (1 - coverage) + inner * coverage);
        }
    }
    // Painted last, so the patch covers the shapes too. At 640 × 480 it spans x 214 to 319 and y
    // 49 to 119.
    if (x > width / 3 && x < width / 2 && y > height / 10 && y < height / 4) {
        std::uniform_int_distribution<int> detail(0, 0x3F);
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<std::uint8_t>(0x40 + detail(random));
    }
}

}  // namespace

Picture MakePicture(int width, int height, Texture texture, std::mt19937& random) {
    Picture picture{width, height, Bytes(static_cast<std::size_t>(3 * width * height))};
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(1, 400);
    std::uint8_t colour[3] = {};
    std::uint8_t colours[16][3];
    // Drawn only for the textures that use the palette; the others take nothing from the generator
    // here.
    if (texture == Texture::Speckled || texture == Texture::Flat) {
        for (auto& flat : colours) {
            for (auto& c : flat)
                c = static_cast<std::uint8_t>(byte(random));
        }
    }
    std::uniform_int_distribution<int> percent(0, 99), shade(-6, 6);
    int left = 0;
    for (int i = 0; i < width * height; ++i) {
        std::uint8_t* p = &picture.pixels[3 * static_cast<std::size_t>(i)];
        const int x = i % width;
        const int y = i / width;
        switch (texture) {
            case Texture::Runs:
                // The pixel that draws a length is painted as well, so a draw of 3 colours 4
                // pixels. Runs carry on across row ends.
                if (left-- <= 0) {
                    left = length(random);
                    for (auto& c : colour)
                        c = static_cast<std::uint8_t>(byte(random));
                }
                std::memcpy(p, colour, 3);
                break;
            case Texture::Noise:
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<std::uint8_t>(byte(random));
                break;
            case Texture::Mixed:
                PaintIllustration(p, x, y, width, height, random);
                break;
            case Texture::Speckled:
            case Texture::Flat: {
                // Areas are 80 × 60 pixels. The next area to the right is one palette entry on and
                // the one below three, so neighbours use different entries.
                const std::uint8_t* flat = colours[(x / 80 + (y / 60) * 3) % 16];
                // The texture is tested first, so Flat makes no draw per pixel.
                const bool speck = texture == Texture::Speckled && percent(random) < 15;
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<std::uint8_t>(flat[c] + (speck ? shade(random) | 1 : 0));
                break;
            }
        }
    }
    return picture;
}

}  // namespace moetest
