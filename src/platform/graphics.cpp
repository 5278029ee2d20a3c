/*
 * Draws pixels, lines, ellipses, fills, text and image blocks into page 0, an array of one byte
 * per pixel holding a colour from 0 to 15. The shapes share a current point and a draw colour in
 * ctx.platform, which drawPath continues from, while text has its own row and column. Changes to
 * page 0 also raise pageGeneration, the number given to the device along with the page. Only
 * initScreen passes the page to the device; the other functions just change memory. Page 1 holds
 * the one copy that savePage makes and restorePage brings back.
 */
#include "platform/graphics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/rounding.h"

namespace {

bool onScreen(int x, int y) {
    return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
}

Page& page0(Context& ctx) {
    return ctx.platform.pages[0];
}

void changed(Context& ctx) {
    ++ctx.platform.pageGeneration;
}

// Clips each pixel on its own, so callers may pass points off the screen. Masking the colour keeps
// each stored value within the four bits that saveBlock splits into planes: 17 is stored as 1.
void plot(Context& ctx, int x, int y, int colour) {
    if (onScreen(x, y)) page0(ctx)[y * kScreenWidth + x] = static_cast<uint8_t>(colour & 15);
}

// Coordinates far off the screen are held where no arithmetic on them can overflow.
int held(int v) {
    return std::clamp(v, -1000000, 1000000);
}

// Bresenham line, both end points included.
void rawLine(Context& ctx, int x1, int y1, int x2, int y2, int colour) {
    x1 = held(x1), y1 = held(y1), x2 = held(x2), y2 = held(y2);
    int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    // A line far outside the screen is cut to the part that can touch it.
    long long steps = 0;
    const long long maxSteps = 4LL * (kScreenWidth + kScreenHeight) + std::max(dx, -dy);
    for (;;) {
        plot(ctx, x1, y1, colour);
        if ((x1 == x2 && y1 == y2) || ++steps > maxSteps) break;
        // Both tests use the error from before this step, so one step can move in x and y
        // together. From (0,0) to (3,1) the error starts at 2 and the pixels are (0,0), (1,0),
        // (2,1) and (3,1).
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

constexpr double kPi = 3.14159265358979323846;

double normalizeAngle(double a) {
    a = std::fmod(a, 2 * kPi);
    // fmod keeps the sign of its argument, so a negative angle is brought up by one turn: -pi/2
    // becomes 3pi/2.
    if (a < 0) a += 2 * kPi;
    return a;
}

bool angleInArc(double a, double start, double end) {
    const double eps = 1e-9;
    // A start greater than the end means an arc that passes through angle 0: from 5 to 1, the
    // angle 6 is inside and 3 is not.
    if (start <= end) return a >= start - eps && a <= end + eps;
    return a >= start - eps || a <= end + eps;
}

// Plots the outline pixel nearest to the point of the ellipse at angle a, so that an arc holds
// the pixels at its ends even when an end angle falls a little short of that pixel's own angle
// (3.141 for pi). inside(dx, dy) tells the pixels of the digital ellipse around (x0, y0).
template <class Inside>
void plotArcEnd(Context& ctx, int x0, int y0, double rx, double ry, double a, const Inside& inside, int colour) {
    constexpr double kReach = 4000;  // as far from the centre as the outline is drawn
    const double px = rx * std::cos(a), py = -ry * std::sin(a);
    // Written as a negated test so that a NaN also returns here, before lround gets a value it
    // cannot convert.
    if (!(std::fabs(px) <= kReach && std::fabs(py) <= kReach)) return;
    const int cx = static_cast<int>(std::lround(px)), cy = static_cast<int>(std::lround(py));
    bool found = false;
    int bestX = 0, bestY = 0;
    double bestDistance = 0;
    for (int dy = cy - 2; dy <= cy + 2; ++dy)
        for (int dx = cx - 2; dx <= cx + 2; ++dx) {
            if (!inside(dx, dy)) continue;
            // A pixel whose four neighbours are all inside is interior, not outline. drawEllipse
            // uses the same test, so the end pixel chosen here lies on the outline it draws.
            if (inside(dx + 1, dy) && inside(dx - 1, dy) && inside(dx, dy + 1) && inside(dx, dy - 1)) continue;
            const double distance = (dx - px) * (dx - px) + (dy - py) * (dy - py);
            if (found && distance >= bestDistance) continue;
            found = true;
            bestX = dx, bestY = dy, bestDistance = distance;
        }
    if (found) plot(ctx, x0 + bestX, y0 + bestY, colour);
}

}  // namespace

void initScreen(Context& ctx) {
    ctx.platform.pages[0].fill(0);
    ctx.platform.pages[1].fill(0);
    ctx.platform.textRow = 1;
    ctx.platform.textColumn = 1;
    ctx.platform.currentX = 0;
    ctx.platform.currentY = 0;
    // The generation goes up before showPage below, so the device receives the blank page under a
    // new number.
    changed(ctx);
    // Resetting the pointing device leaves the pointer hidden, as after one hide.
    ctx.platform.pointerShowCount = -1;
    ctx.device.setPointerVisible(false);
    ctx.device.showPage(ctx.platform.pages[0], ctx.platform.pageGeneration);
}

void clearScreen(Context& ctx) {
    page0(ctx).fill(0);
    ctx.platform.textRow = 1;
    ctx.platform.textColumn = 1;
    changed(ctx);
}

void setPixel(Context& ctx, int x, int y, int colour) {
    plot(ctx, x, y, colour);
    // A point off the screen plots nothing but still becomes the current point, so a path can
    // begin outside and run into view. The colour set here is the one drawPath draws with.
    ctx.platform.currentX = held(x);
    ctx.platform.currentY = held(y);
    ctx.platform.drawColour = colour & 15;
    changed(ctx);
}

void drawLine(Context& ctx, int x1, int y1, int x2, int y2, int colour) {
    // The draw colour stays as it was; only the current point moves, to the far end of the line.
    rawLine(ctx, x1, y1, x2, y2, colour);
    ctx.platform.currentX = held(x2);
    ctx.platform.currentY = held(y2);
    changed(ctx);
}

void drawLineTo(Context& ctx, int x2, int y2, int colour) {
    drawLine(ctx, ctx.platform.currentX, ctx.platform.currentY, x2, y2, colour);
}

void fillBox(Context& ctx, int x1, int y1, int x2, int y2, int colour) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // Clipping first lets the loops write to the page without a test per pixel. A box wholly off
    // the screen ends with its low bound above its high one, so the loops do nothing.
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, kScreenWidth - 1);
    y2 = std::min(y2, kScreenHeight - 1);
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) page0(ctx)[y * kScreenWidth + x] = static_cast<uint8_t>(colour & 15);
    changed(ctx);
}

void drawEllipse(Context& ctx, double cx, double cy, double radius, int colour) {
    drawEllipse(ctx, cx, cy, radius, colour, 0.0, 2 * kPi, kDefaultAspect);
}

// The outline is the boundary of the digital ellipse: the pixels inside it that have a
// 4-neighbour outside. Such an outline is closed, so a flood fill from inside stays inside.
void drawEllipse(Context& ctx, double cx, double cy, double radius, int colour, double startAngle, double endAngle,
                 double aspect) {
    const int x0 = nearest(cx), y0 = nearest(cy);
    radius = std::fabs(radius);
    // The negated test sends zero, negative and NaN aspects to the default. The radius is the
    // longer half-axis: radius 40 gives 40 across and 20 down at aspect 0.5, but 20 across and 40
    // down at aspect 2.
    if (!(aspect > 0)) aspect = kDefaultAspect;
    double rx = radius, ry = radius * aspect;
    if (aspect > 1) {
        ry = radius;
        rx = radius / aspect;
    }
    const bool fullOutline = startAngle == 0.0 && endAngle == 2 * kPi;
    // A negative angle asks for a line from the centre to that end of the arc, and its absolute
    // value is the angle. Plain 0 cannot carry the sign, but -2pi normalizes to 0 and does ask for
    // the line.
    const bool startRadius = startAngle < 0, endRadius = endAngle < 0;
    const double a0 = fullOutline ? 0.0 : normalizeAngle(std::fabs(startAngle));
    const double a1 = fullOutline ? 2 * kPi : normalizeAngle(std::fabs(endAngle));
    auto inside = [&](int dx, int dy) {
        // A zero radius would divide by zero. Here only offset 0 counts as inside on that axis, so
        // an ellipse of radius 0 is the single centre pixel.
        const double u = rx > 0 ? dx / rx : (dx == 0 ? 0.0 : 2.0);
        const double v = ry > 0 ? dy / ry : (dy == 0 ? 0.0 : 2.0);
        return u * u + v * v <= 1.0 + 1e-12;
    };
    // Bounds limited to what can reach the screen.
    const int rxi = static_cast<int>(std::min(rx, 4000.0)) + 1;
    const int ryi = static_cast<int>(std::min(ry, 4000.0)) + 1;
    // The loops cover at most the screen and one pixel around it, however large the ellipse is.
    const int dxLo = std::max(-rxi, -x0 - 1), dxHi = std::min(rxi, kScreenWidth - x0);
    const int dyLo = std::max(-ryi, -y0 - 1), dyHi = std::min(ryi, kScreenHeight - y0);
    for (int dy = dyLo; dy <= dyHi; ++dy) {
        for (int dx = dxLo; dx <= dxHi; ++dx) {
            if (!inside(dx, dy)) continue;
            if (inside(dx + 1, dy) && inside(dx - 1, dy) && inside(dx, dy + 1) && inside(dx, dy - 1)) continue;
            if (!fullOutline) {
                if (dx == 0 && dy == 0) {
                    // The centre of a degenerate ellipse belongs to every arc.
                } else {
                    // The offsets are scaled by the opposite radii, so the angle is the one on the
                    // circle before it is flattened, as in plotArcEnd. With radii 40 and 20, the
                    // pixel 28 right and 14 up gives 560 and 560, which is 45 degrees. The small
                    // floor on ry keeps left and right apart when the ellipse is flat.
                    const double a = normalizeAngle(
                        std::atan2(-static_cast<double>(dy) * rx, static_cast<double>(dx) * std::max(ry, 1e-9)));
                    if (!angleInArc(a, a0, a1)) continue;
                }
            }
            plot(ctx, x0 + dx, y0 + dy, colour);
        }
    }
    if (!fullOutline) {
        plotArcEnd(ctx, x0, y0, rx, ry, a0, inside, colour);
        plotArcEnd(ctx, x0, y0, rx, ry, a1, inside, colour);
    }
    auto radiusTo = [&](double a) {
        const int ex = nearest(cx + rx * std::cos(a)), ey = nearest(cy - ry * std::sin(a));
        rawLine(ctx, x0, y0, ex, ey, colour);
        ctx.platform.currentX = ex;
        ctx.platform.currentY = ey;
    };
    // When both lines are drawn, the current point ends at the end of the second; with neither, it
    // goes to the centre below.
    if (startRadius) radiusTo(a0);
    if (endRadius) radiusTo(a1);
    if (!startRadius && !endRadius) {
        ctx.platform.currentX = x0;
        ctx.platform.currentY = y0;
    }
    changed(ctx);
}

void floodFill(Context& ctx, int x, int y, int fillColour, int borderColour) {
    fillColour &= 15;
    borderColour &= 15;
    if (!onScreen(x, y)) return;
    Page& page = page0(ctx);
    std::vector<uint8_t> seen(page.size(), 0);
    std::vector<int> stack;
    stack.push_back(y * kScreenWidth + x);
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        // Only the border colour stops the fill; other colours, the fill colour included, are
        // painted over and passed. The seen marks are therefore what ends the loop when fill and
        // border differ. A pixel may be pushed several times, so the check is made when it is
        // popped. Starting on a border pixel fills nothing.
        if (seen[i] || page[i] == borderColour) continue;
        seen[i] = 1;
        page[i] = static_cast<uint8_t>(fillColour);
        const int px = i % kScreenWidth, py = i / kScreenWidth;
        // The column tests keep a step left or right from running into the neighbouring row of the
        // flat array.
        if (px > 0) stack.push_back(i - 1);
        if (px < kScreenWidth - 1) stack.push_back(i + 1);
        if (py > 0) stack.push_back(i - kScreenWidth);
        if (py < kScreenHeight - 1) stack.push_back(i + kScreenWidth);
    }
    changed(ctx);
}

void drawPath(Context& ctx, std::string_view path) {
    size_t i = 0;
    while (i < path.size()) {
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(path[i++])));
        long n = 0;
        bool digits = false;
        while (i < path.size() && std::isdigit(static_cast<unsigned char>(path[i]))) {
            // The cap keeps a long run of digits from overflowing and lets the value fit an int.
            n = std::min(n * 10 + (path[i] - '0'), 100000L);
            digits = true;
            ++i;
        }
        // A letter without a number moves one pixel, while an explicit 0 stays 0. From (0,0),
        // "R10D5" draws to (10,0) and then to (10,5), since each stroke starts where the last one
        // ended.
        if (!digits) n = 1;
        int tx = ctx.platform.currentX, ty = ctx.platform.currentY;
        const int len = static_cast<int>(n);
        switch (letter) {
            case 'R': tx += len; break;
            case 'L': tx -= len; break;
            case 'D': ty += len; break;
            case 'U': ty -= len; break;
            default: continue;  // not a move
        }
        drawLine(ctx, ctx.platform.currentX, ctx.platform.currentY, tx, ty, ctx.platform.drawColour);
    }
}

void fillShape(Context& ctx, int x, int y, int colour, std::string_view path) {
    // Sets both the start point and the draw colour for drawPath. The path has to close around the
    // pixel one right and one down of the start, where the fill begins; its outline, in the same
    // colour, is the border that holds the fill.
    setPixel(ctx, x, y, colour);
    drawPath(ctx, path);
    floodFill(ctx, x + 1, y + 1, colour, colour);
}

std::string rectanglePath(int width, int height) {
    const std::string w = std::to_string(width), h = std::to_string(height);
    // The sizes are distances, not pixel counts: width 10 and height 5 give "R10D5L10U5", which
    // covers 11 by 6 pixels and ends at its start.
    return "R" + w + "D" + h + "L" + w + "U" + h;
}

void drawRectangle(Context& ctx, int left, int top, int width, int height, int colour) {
    setPixel(ctx, left, top, colour);
    drawPath(ctx, rectanglePath(width, height));
}

void drawOutlinedBox(Context& ctx, int left, int top, int width, int height, int fillColour, int outlineColour) {
    fillShape(ctx, left, top, fillColour, rectanglePath(width, height));
    // The outline lies one pixel inside the filled box, leaving a rim of the fill colour around
    // it. The draw colour is left as the outline colour.
    drawRectangle(ctx, left + 1, top + 1, width - 2, height - 2, outlineColour);
}

void setTextColour(Context& ctx, int colour) {
    ctx.platform.textColour = colour & 15;
}

void printText(Context& ctx, std::string_view utf8) {
    for (unsigned char ch : toShownCp437(utf8)) {
        // The line end waits for the next character, so text that fills column 80 leaves the
        // column at 81 and the row unchanged. On row 25 further text starts again at column 1 of
        // that row, over what is there.
        if (ctx.platform.textColumn > 80) printLineEnd(ctx);
        const int x0 = (ctx.platform.textColumn - 1) * kCellWidth;
        const int y0 = (ctx.platform.textRow - 1) * kCellHeight;
        const unsigned char* rows = glyphRows(ch);
        // The whole cell is written, with colour 0 where the glyph has no dot, so new text erases
        // what was under it.
        for (int r = 0; r < kCellHeight; ++r)
            for (int c = 0; c < kCellWidth; ++c)
                plot(ctx, x0 + c, y0 + r, (rows[r] & (0x80 >> c)) ? ctx.platform.textColour : 0);
        ++ctx.platform.textColumn;
    }
    changed(ctx);
}

void printAt(Context& ctx, int row, int column, std::string_view text) {
    ctx.platform.textRow = std::clamp(row, 1, 25);
    ctx.platform.textColumn = std::clamp(column, 1, 80);
    printText(ctx, text);
}

// Text never scrolls: a line end on the last row stays on it.
void printLineEnd(Context& ctx) {
    ctx.platform.textColumn = 1;
    if (ctx.platform.textRow < 25) ++ctx.platform.textRow;
}

void saveBlock(Context& ctx, int x1, int y1, int x2, int y2, int start) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::clamp(x1, 0, kScreenWidth - 1);
    x2 = std::clamp(x2, 0, kScreenWidth - 1);
    y1 = std::clamp(y1, 0, kScreenHeight - 1);
    y2 = std::clamp(y2, 0, kScreenHeight - 1);
    const int w = x2 - x1 + 1, h = y2 - y1 + 1, rowBytes = (w + 7) / 8;
    // A four-byte header, then for each row its four colour planes in turn, each padded to whole
    // bytes. A block of 10 by 3 has 2 bytes per plane row and takes 4 + 4 * 3 * 2 = 28 bytes, or
    // 14 words.
    const long long totalBytes = 4 + 4LL * h * rowBytes;
    if (start < 0 || start + (totalBytes + 1) / 2 > kImageBufferWords) return;  // would not fit
    auto& buffer = ctx.state.imageBuffer;
    std::vector<uint8_t> bytes(static_cast<size_t>(totalBytes), 0);
    bytes[0] = static_cast<uint8_t>(w & 0xFF);
    bytes[1] = static_cast<uint8_t>(w >> 8);
    bytes[2] = static_cast<uint8_t>(h & 0xFF);
    bytes[3] = static_cast<uint8_t>(h >> 8);
    const Page& page = ctx.platform.pages[0];
    // Each bit of the colour goes to its own plane, leftmost pixel in bit 7: colour 5 in the first
    // column sets 0x80 in planes 0 and 2.
    for (int r = 0; r < h; ++r)
        for (int plane = 0; plane < 4; ++plane)
            for (int c = 0; c < w; ++c)
                if (page[(y1 + r) * kScreenWidth + x1 + c] & (1 << plane))
                    bytes[4 + (static_cast<size_t>(r) * 4 + plane) * rowBytes + c / 8] |= static_cast<uint8_t>(
                        0x80 >> (c % 8));
    // Low byte first, so width and height land whole in the first two words, where putImage reads
    // them.
    for (size_t i = 0; i < bytes.size(); i += 2)  // the byte count is always even
        buffer[start + i / 2] = static_cast<uint16_t>(bytes[i] | (bytes[i + 1] << 8));
}

void putImage(Context& ctx, int x, int y, int start, PutMode mode) {
    x = held(x);
    y = held(y);
    if (start < 0 || start + 2 > kImageBufferWords) return;
    const auto& buffer = ctx.state.imageBuffer;
    const int w = buffer[start], h = buffer[start + 1], rowBytes = (w + 7) / 8;
    const long long availableBytes = 2LL * (kImageBufferWords - start) - 4;
    auto byteAt = [&](long long offset) -> uint8_t {  // offset from the first plane byte
        const long long b = 4 + offset;
        const uint16_t word = buffer[start + b / 2];
        return static_cast<uint8_t>((b % 2) ? word >> 8 : word & 0xFF);
    };
    Page& page = page0(ctx);
    for (int r = 0; r < h; ++r) {
        const long long rowStart = 4LL * r * rowBytes;
        if (rowStart + 4LL * rowBytes > availableBytes) break;  // the block would read past the buffer
        const int py = y + r;
        if (py < 0 || py >= kScreenHeight) continue;
        // Columns left or right of the screen are skipped, so the first one drawn may lie in the
        // middle of a byte. With x = -3 drawing starts at column 3, which is why the plane bytes
        // are loaded there as well as at 8, 16 and so on.
        const int cFirst = std::max(0, -x), cEnd = std::min(w, kScreenWidth - x);
        std::array<uint8_t, 4> planes{};  // the four plane bytes of the 8 pixels that c is among
        for (int c = cFirst; c < cEnd; ++c) {
            if (c == cFirst || c % 8 == 0)
                for (int plane = 0; plane < 4; ++plane) planes[plane] = byteAt(rowStart + plane * rowBytes + c / 8);
            const int px = x + c;
            const int bit = 7 - c % 8;
            const int colour = ((planes[0] >> bit) & 1) | (((planes[1] >> bit) & 1) << 1) |
                               (((planes[2] >> bit) & 1) << 2) | (((planes[3] >> bit) & 1) << 3);
            uint8_t& pixel = page[py * kScreenWidth + px];
            switch (mode) {
                case PutMode::Copy: pixel = static_cast<uint8_t>(colour); break;
                case PutMode::InvertedCopy: pixel = static_cast<uint8_t>(15 - colour); break;
                // Putting the same block twice at one place in this mode restores the pixels that
                // were there.
                case PutMode::Xor: pixel = static_cast<uint8_t>(pixel ^ colour); break;
            }
        }
    }
    changed(ctx);
}

void savePage(Context& ctx) {
    // Page 0 does not change, so the generation stays. A second save replaces the first.
    ctx.platform.pages[1] = ctx.platform.pages[0];
}

void restorePage(Context& ctx) {
    // Page 1 keeps its copy, so it can be restored again. The text position, current point and
    // colours are not part of it.
    ctx.platform.pages[0] = ctx.platform.pages[1];
    changed(ctx);
}

void showScore(Context& ctx, int row, int column, int asked) {
    // Appended: GCC 12 takes "literal" + std::string for an overlapping copy (-Wrestrict).
    const std::string text = std::string(" ")
                                 .append(std::to_string(ctx.state.correctCount))
                                 .append("/")
                                 .append(std::to_string(asked))
                                 .append(" ");
    printAt(ctx, row, column, text);
}

int pixelAt(const Context& ctx, int x, int y) {
    // Off the screen the answer is 0, the same as for a pixel of colour 0.
    return onScreen(x, y) ? ctx.platform.pages[0][y * kScreenWidth + x] : 0;
}
