// SPDX-License-Identifier: MIT
#include "ReferenceDecoder.h"

namespace moetest {

// Reads the header, then expands codes onto a canvas 640 pixels wide, where o is the byte offset
// to write at and k the column within the picture. Decoding ends when the input runs out, the
// canvas is full or the picture's rows are done; pixels already put stay there.
void ReferenceDecodeMoe(std::span<const std::uint8_t> file, DecodeCanvas& canvas) {
    if (file.size() < 4) {
        return;
    }
    // The sizes are signed 16-bit: height bytes 00 80 give -32768, so end is negative and nothing
    // is drawn.
    const auto width = static_cast<std::int16_t>(file[0] | (file[1] << 8));
    const auto height = static_cast<std::int16_t>(file[2] | (file[3] << 8));
    const std::int32_t end = height * 1920;
    if (end <= 0) {
        return;
    }
    std::size_t pos = 4;
    std::int64_t o = 0;
    std::uint16_t k = 0;
    // Puts one pixel out; false once the canvas end stops decoding.
    const auto put = [&](const std::uint8_t* pixel) {
        if (o >= 921600) {
            return false;
        }
        canvas[o] = pixel[0];
        canvas[o + 1] = pixel[1];
        canvas[o + 2] = pixel[2];
        o += 3;
        if (static_cast<std::int16_t>(k) == width - 1) {
            // Skips the rest of the canvas row: width 639 moves o on by 3 bytes.
            o += 3 * (640 - width);
            k = 0;
        } else {
            ++k;
        }
        return true;
    };
    while (pos < file.size()) {
        const unsigned control = file[pos++];
        if (control > 0x80) {
            for (unsigned i = 0; i < control - 0x80; ++i) {
                if (pos + 3 > file.size() || !put(&file[pos])) {
                    return;
                }
                pos += 3;
            }
        } else {
            if (pos + 3 > file.size()) {
                return;
            }
            const std::uint8_t* pixel = &file[pos];
            pos += 3;
            for (unsigned i = 0; i < control; ++i) {
                if (!put(pixel)) {
                    return;
                }
            }
        }
        // Checked only between codes, so one code may write past the picture's last row.
        if (o >= end) {
            return;
        }
    }
}

}  // namespace moetest
