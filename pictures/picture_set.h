#pragma once
// The program's 35 pictures: each is drawn on a page of the screen it is made for, at the place
// where that screen puts it, and cut out of it as one block.

#include <cstdint>
#include <vector>

#include "platform/context.h"

struct PictureDesign {
    int slot;
    int x, y, width, height;  // its place on the screen it is drawn for
    int background;           // that screen's background colour
    void (*draw)(Context& ctx);
};

// The design of slot n (1..35), nullptr for any other n.
const PictureDesign* pictureDesign(int n);

// The image file of slot n: header and block, cut from the page with saveBlock.
std::vector<uint8_t> makeImageFile(int n);
// The page on which slot n was drawn (for previews).
Page drawnPage(int n);
