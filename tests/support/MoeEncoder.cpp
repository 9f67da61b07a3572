#include "MoeEncoder.h"

#include <algorithm>
#include <cstring>

namespace moetest {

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
    while (i < count) {
        std::size_t run = 1;
        while (i + run < count && run < 128 && same(i, i + run)) {
            ++run;
        }
        if (run >= 2) {
            stream.push_back(static_cast<std::uint8_t>(run));
            stream.insert(stream.end(), px + 3 * i, px + 3 * i + 3);
            i += run;
            continue;
        }
        std::size_t literal = 1;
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

Picture MakePicture(int width, int height, Texture texture, std::mt19937& random) {
    Picture picture{width, height, Bytes(static_cast<std::size_t>(3 * width * height))};
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(1, 400);
    std::uint8_t colour[3] = {};
    int left = 0;
    for (int i = 0; i < width * height; ++i) {
        std::uint8_t* p = &picture.pixels[3 * static_cast<std::size_t>(i)];
        const int x = i % width;
        const int y = i / width;
        switch (texture) {
            case Texture::Runs:
                if (left-- <= 0) {
                    left = length(random);
                    for (auto& c : colour) c = static_cast<std::uint8_t>(byte(random));
                }
                std::memcpy(p, colour, 3);
                break;
            case Texture::Noise:
                for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(byte(random));
                break;
            case Texture::Mixed:
                // Flat bands across the picture, a gradient in its middle third and a
                // sprinkling of single odd pixels everywhere.
                if (y * 3 / std::max(height, 1) == 1) {
                    p[0] = static_cast<std::uint8_t>(x);
                    p[1] = static_cast<std::uint8_t>(y);
                    p[2] = static_cast<std::uint8_t>(x + y);
                } else {
                    p[0] = static_cast<std::uint8_t>(40 * (x / 50));
                    p[1] = static_cast<std::uint8_t>(30 * (y / 40));
                    p[2] = 0x80;
                }
                if (byte(random) < 8) {
                    for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(byte(random));
                }
                break;
        }
    }
    return picture;
}

}  // namespace moetest
