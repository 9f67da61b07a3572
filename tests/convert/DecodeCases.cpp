// SPDX-License-Identifier: MIT
#include "DecodeCases.h"

namespace decodecases {

namespace {

// For files that must leave the canvas as it started: every byte stays 0.
void NothingPainted(Canvas&) {}

}  // namespace

// A case added here also runs in the other tests that loop over this table: the one that cuts each
// file at every byte position, so long files cost time, the one that inserts zeros, and the
// encoder's round trip. Offsets are written out as numbers, row × 1,920 + 3 × column, so that the
// expected canvas does not depend on any decoder.
std::vector<DecodeCase> Cases() {
    std::vector<DecodeCase> c;
    c.push_back({"2x2 run covers both rows", StreamBuilder().Run(4, A).File(2, 2), [](Canvas& e) {
                     for (std::size_t at : {0, 3, 1920, 1923})
                         e.Put(at, A);
                 }});
    c.push_back({"2x2 run, later codes never read", StreamBuilder().Run(4, A).Run(5, B).File(2, 2),
                 [](Canvas& e) {
                     for (std::size_t at : {0, 3, 1920, 1923})
                         e.Put(at, A);
                 }});
    c.push_back({"2x2 copy covers both rows", StreamBuilder().Copy(4, 1).File(2, 2), [](Canvas& e) {
                     e.Put(0, P(1));
                     e.Put(3, P(2));
                     e.Put(1920, P(3));
                     e.Put(1923, P(4));
                 }});
    // The zero-length run still takes four bytes, its control byte and one pixel. If only the
    // control byte were passed over, 0x77 would be read as the next code.
    c.push_back({"empty run code skips its pixel",
                 StreamBuilder().Raw({0x00, 0x77, 0x88, 0x99}).Run(2, A).File(2, 1),
                 [](Canvas& e) { e.Fill(0, 6, A); }});
    // Control byte 0x80 is the last run; 0x81 is already a copy of one pixel.
    c.push_back({"longest run is 128", StreamBuilder().Run(128, A).File(128, 1),
                 [](Canvas& e) { e.Fill(0, 384, A); }});
    // The control byte is 0x80 + 127 = 0xFF, the largest a byte holds.
    c.push_back({"longest copy is 127", StreamBuilder().Copy(127, 0).File(127, 1), [](Canvas& e) {
                     for (int i = 0; i < 127; ++i)
                         e.Put(3 * i, P(i));
                 }});
    c.push_back(
        {"1x1 copy", StreamBuilder().Copy(1, 7).File(1, 1), [](Canvas& e) { e.Put(0, P(7)); }});
    // The run paints three pixels of row 0 and two of row 1. The copy puts one pixel at 1926,
    // which ends row 1, and its other three at 3840.
    c.push_back(
        {"3x3 codes cross rows", StreamBuilder().Run(5, A).Copy(4, 1).File(3, 3), [](Canvas& e) {
             e.Fill(0, 9, A);
             e.Fill(1920, 1926, A);
             e.Put(1926, P(1));
             e.Put(3840, P(2));
             e.Put(3843, P(3));
             e.Put(3846, P(4));
         }});
    // The end is looked for between codes, not inside one: the first B completes the row, and the
    // other two still land at the start of the next canvas row.
    c.push_back({"last code runs on below the picture",
                 StreamBuilder().Run(2, A).Run(3, B).File(3, 1), [](Canvas& e) {
                     e.Fill(0, 6, A);
                     e.Put(6, B);
                     e.Put(1920, B);
                     e.Put(1923, B);
                 }});
    // A row exactly one block wide: a short code that ends the row must end it (and the
    // picture) like any other, so the code after it is never read.
    c.push_back({"16x1 copy fills the row, the next code is never read",
                 StreamBuilder().Copy(16, 1).Run(1, B).File(16, 1), [](Canvas& e) {
                     for (int i = 0; i < 16; ++i)
                         e.Put(3 * i, P(1 + i));
                 }});
    c.push_back({"16x1 run fills the row, the next code is never read",
                 StreamBuilder().Run(16, A).Copy(16, 1).File(16, 1),
                 [](Canvas& e) { e.Fill(0, 48, A); }});
    c.push_back({"16x2 short codes end each row where it ends",
                 StreamBuilder().Run(16, A).Copy(16, 1).Run(3, B).File(16, 2), [](Canvas& e) {
                     e.Fill(0, 48, A);
                     for (int i = 0; i < 16; ++i)
                         e.Put(1920 + 3 * i, P(1 + i));
                 }});
    c.push_back({"code after the picture's end is never read",
                 StreamBuilder().Run(2, A).Run(5, B).File(2, 1),
                 [](Canvas& e) { e.Fill(0, 6, A); }});
    // 2,400 × 128 = 307,200 pixels, exactly 640 × 480.
    c.push_back({"640x480 fills every byte", StreamBuilder().Runs(2400, 128, A).File(640, 480),
                 [](Canvas& e) { e.Fill(0, kCanvasBytes, A); }});
    // Read as signed 16-bit numbers these are 0, -32768 and -1, so none is a positive height.
    for (std::uint16_t height : {0x0000, 0x8000, 0xFFFF}) {
        c.push_back({"height " + std::to_string(height) + " decodes nothing",
                     StreamBuilder().Runs(10, 128, A).File(640, height), NothingPainted});
    }
    // 2,399 × 128 + 126 = 307,198 pixels end at byte 921,594, which leaves room for two of the
    // last run's five.
    c.push_back({"640x481 run stops at the canvas end",
                 StreamBuilder().Runs(2399, 128, A).Run(126, A).Run(5, B).File(640, 481),
                 [](Canvas& e) {
                     e.Fill(0, 921594, A);
                     e.Put(921594, B);
                     e.Put(921597, B);
                 }});
    c.push_back({"640x481 copy stops at the canvas end",
                 StreamBuilder().Runs(2399, 128, A).Run(126, A).Copy(5, 1).File(640, 481),
                 [](Canvas& e) {
                     e.Fill(0, 921594, A);
                     e.Put(921594, P(1));
                     e.Put(921597, P(2));
                 }});
    {
        // The first row's columns 640 to 699 land at 1920 to 2099, then the second row starts at
        // 1920 and paints over them. The second row's own overflow stays, from 3840 up to 4020.
        StreamBuilder s;
        for (int i = 0; i < 14; ++i)
            s.Copy(100, 100 * i);
        c.push_back({"700x2 overflow is overwritten by the next row", s.Run(5, B).File(700, 2),
                     [](Canvas& e) {
                         for (int x = 0; x < 640; ++x)
                             e.Put(3 * x, P(x));
                         for (int x = 0; x < 700; ++x)
                             e.Put(1920 + 3 * x, P(700 + x));
                     }});
    }
    {
        // The last copy holds pixels 600 to 699. Pixel 648 ends the row at byte 1947, the position
        // goes back to 1920, and the remaining 51 pixels cover the nine that overflowed.
        StreamBuilder s;
        for (int i = 0; i < 5; ++i)
            s.Copy(120, 120 * i);
        c.push_back({"649x1 row end moves back inside a code",
                     s.Copy(100, 600).Run(5, B).File(649, 1), [](Canvas& e) {
                         for (int x = 0; x < 640; ++x)
                             e.Put(3 * x, P(x));
                         for (int i = 0; i < 51; ++i)
                             e.Put(1920 + 3 * i, P(649 + i));
                     }});
    }
    {
        // 1,270 + 10 = 1,280 pixels reach byte 3840, which is 2 × 1,920. Decoding stops there,
        // between two codes, although the first row of 1,300 is not complete.
        StreamBuilder s;
        for (int i = 0; i < 10; ++i)
            s.Copy(127, 127 * i);
        c.push_back({"1300x2 ends inside the first picture row",
                     s.Copy(10, 1270).Runs(3, 128, B).File(1300, 2), [](Canvas& e) {
                         for (int x = 0; x < 1280; ++x)
                             e.Put(3 * x, P(x));
                     }});
    }
    c.push_back({"1000x1 ends after column 639",
                 StreamBuilder().Runs(5, 128, A).Runs(3, 128, B).File(1000, 1),
                 [](Canvas& e) { e.Fill(0, 1920, A); }});
    // A row end moves the position by 1,920 - 3 × width, here from 196,608 to 198,528. The 4,224
    // pixels left then reach 211,200, which is 110 × 1,920, and the B runs stay unread.
    c.push_back({"width 0 ends its row after 65,536 pixels",
                 StreamBuilder().Runs(545, 128, A).Runs(3, 128, B).File(0, 110), [](Canvas& e) {
                     e.Fill(0, 196608, A);
                     e.Fill(198528, 211200, A);
                 }});
    // The width counts as -1 in the row step, so the position moves by 1,923, from 196,605 to
    // 198,528. One more pixel is left than with width 0, hence the end at 211,203.
    c.push_back({"width 0xFFFF ends its row after 65,535 pixels",
                 StreamBuilder().Runs(545, 128, A).Runs(3, 128, B).File(0xFFFF, 110),
                 [](Canvas& e) {
                     e.Fill(0, 196605, A);
                     e.Fill(198528, 211203, A);
                 }});
    c.push_back({"width 0x8000 never ends a row",
                 StreamBuilder().Runs(10, 128, A).Runs(3, 128, B).File(0x8000, 2),
                 [](Canvas& e) { e.Fill(0, 3840, A); }});
    // The height's end, 0x7FFF × 1,920, lies far beyond the canvas, so the canvas end is what
    // stops this one.
    c.push_back({"width 0x8000 runs to the canvas end",
                 StreamBuilder().Runs(2400, 128, A).Runs(3, 128, B).File(0x8000, 0x7FFF),
                 [](Canvas& e) { e.Fill(0, kCanvasBytes, A); }});

    // Files that end before decoding does: nothing outside them is read, every whole
    // pixel before the cut is put out, a cut pixel is not.
    for (std::size_t keep : {0, 1, 2, 3, 4}) {
        c.push_back({"header cut to " + std::to_string(keep) + " bytes",
                     StreamBuilder().Run(4, A).Cut(2, 2, keep), NothingPainted});
    }
    // Four header bytes and the control byte come first, so 5, 6 and 7 keep none, one and two
    // bytes of the run's pixel.
    for (std::size_t keep : {5, 6, 7}) {
        c.push_back({"run pixel cut to " + std::to_string(keep - 5) + " bytes",
                     StreamBuilder().Run(4, A).Cut(2, 2, keep), NothingPainted});
    }
    // 12 = 4 header bytes, 1 control byte, two whole pixels and one byte of the third.
    c.push_back({"copy cut inside its third pixel", StreamBuilder().Copy(4, 1).Cut(2, 2, 12),
                 [](Canvas& e) {
                     e.Put(0, P(1));
                     e.Put(3, P(2));
                 }});
    c.push_back({"copy cut before its first pixel", StreamBuilder().Copy(4, 1).Cut(2, 2, 5),
                 NothingPainted});
    c.push_back({"stream ends between codes", StreamBuilder().Run(2, A).File(2, 2),
                 [](Canvas& e) { e.Fill(0, 6, A); }});
    // The sum is header, run, copy control byte, two whole pixels and two bytes of a third.
    c.push_back({"cut copy after a run crossing rows",
                 StreamBuilder().Run(5, A).Copy(4, 1).Cut(3, 3, 4 + 4 + 1 + 6 + 2), [](Canvas& e) {
                     e.Fill(0, 9, A);
                     e.Fill(1920, 1926, A);
                     e.Put(1926, P(1));
                     e.Put(3840, P(2));
                 }});
    return c;
}

}  // namespace decodecases
