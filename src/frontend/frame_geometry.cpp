/*
 * Places the 4:3 picture in a window and scales the page into it. fitPicture gives the rectangle
 * in which the two point conversions work. For drawing, enlargement picks whole factors from a
 * place's size, scaleTaps turns each factor into a table for one direction, and scalePage mixes
 * colours by the two tables. outputSpan finds the output pixels that depend on a range of page
 * pixels, so that a part can be drawn alone.
 */
#include "frontend/frame_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/page.h"

// The tighter side decides: in 1920x1080 it is the height, giving 1440x1080 at x = 240. An area
// without width or height gives an empty rectangle, which pagePointAt tests for before it divides.
FrameRect fitPicture(int width, int height) {
    FrameRect r;
    if (width <= 0 || height <= 0) return r;
    if (width >= height * kPictureAspect) {
        r.h = height;
        r.w = std::max(1, static_cast<int>(std::lround(height * kPictureAspect)));
    } else {
        r.w = width;
        r.h = std::max(1, static_cast<int>(std::lround(width / kPictureAspect)));
    }
    r.w = std::min(r.w, width);
    r.h = std::min(r.h, height);
    r.x = (width - r.w) / 2;
    r.y = (height - r.h) / 2;
    return r;
}

void pagePointAt(const FrameRect& rect, int x, int y, int& pageX, int& pageY) {
    if (rect.w <= 0 || rect.h <= 0) {
        pageX = pageY = 0;
        return;
    }
    // A point stands for the square around its centre.
    const double px = std::floor((x + 0.5 - rect.x) * kScreenWidth / rect.w);
    const double py = std::floor((y + 0.5 - rect.y) * kScreenHeight / rect.h);
    pageX = static_cast<int>(std::clamp(px, 0.0, kScreenWidth - 1.0));
    pageY = static_cast<int>(std::clamp(py, 0.0, kScreenHeight - 1.0));
}

// Aiming at the pixel's centre lets pagePointAt find the same pixel again while the picture is no
// smaller than the page: at 1440 points from x = 240, column 320 goes to 961 and back to 320.
void areaPointOf(const FrameRect& rect, int pageX, int pageY, int& x, int& y) {
    pageX = std::clamp(pageX, 0, kScreenWidth - 1);
    pageY = std::clamp(pageY, 0, kScreenHeight - 1);
    x = rect.x + static_cast<int>(std::floor((pageX + 0.5) * rect.w / kScreenWidth));
    y = rect.y + static_cast<int>(std::floor((pageY + 0.5) * rect.h / kScreenHeight));
}

void initialWindowSize(int usableWidth, int usableHeight, int& width, int& height) {
    // Leave room for the desktop's panels and the window's frame.
    const double roomW = usableWidth * 0.92, roomH = usableHeight * 0.92;
    for (double scale : {2.0, 1.5, 1.0}) {
        if (640 * scale <= roomW && 480 * scale <= roomH) {
            width = static_cast<int>(640 * scale);
            height = static_cast<int>(480 * scale);
            return;
        }
    }
    const FrameRect fit = fitPicture(static_cast<int>(roomW), static_cast<int>(roomH));
    width = std::max(320, fit.w);
    height = std::max(240, fit.h);
}

// Rounds up, so that up to the cap of 8 smoothing only ever shrinks: 1440x1080 gives 3 and 4. If
// just one direction needs enlarging, the other keeps factor 1 and is smoothed too.
void enlargement(int w, int h, int& factorX, int& factorY) {
    factorX = std::clamp((w + kScreenWidth - 1) / kScreenWidth, 1, 8);
    factorY = std::clamp((h + kScreenHeight - 1) / kScreenHeight, 1, 8);
    if (factorX == 1 && factorY == 1) factorX = factorY = 0;
}

std::vector<ScaleTap> scaleTaps(int pagePixels, int outPixels, int factor) {
    std::vector<ScaleTap> taps(static_cast<size_t>(std::max(0, outPixels)));
    if (outPixels <= 0) return taps;
    const int enlarged = pagePixels * std::max(factor, 1);
    for (int i = 0; i < outPixels; ++i) {
        ScaleTap& t = taps[static_cast<size_t>(i)];
        if (factor <= 0) {
            t.a = t.b = std::min(pagePixels - 1, static_cast<int>((i + 0.5) * pagePixels / outPixels));
            continue;
        }
        // The sample's place in the enlarged picture, between the centres of two of its pixels.
        const double u = std::max(0.0, (i + 0.5) * enlarged / outPixels - 0.5);
        // For 640 page pixels, 1440 outputs and factor 3, output 2 lies at 2.5 * 1920 / 1440 - 0.5
        // = 2.83, between enlarged pixels 2 and 3: page pixels 0 and 1, the second weighing 213.
        const int j = std::min(enlarged - 1, static_cast<int>(std::floor(u)));
        const int k = std::min(enlarged - 1, j + 1);
        t.a = j / factor;
        t.b = k / factor;
        t.weightB = t.a == t.b ? 0 : static_cast<int>(std::lround((u - j) * 256));
        // A weight rounded up to 256 means the second pixel alone. With a and b equal wherever
        // nothing is mixed, outputSpan does not count a page pixel that adds nothing.
        if (t.weightB == 256) t.a = t.b, t.weightB = 0;
        if (t.weightB == 0) t.b = t.a;
    }
    return taps;
}

// Starts from an inverted range: if no tap reaches the page pixels, from stays at the table's size
// and to at 0, which scalePage takes as nothing to draw.
void outputSpan(const std::vector<ScaleTap>& taps, int first, int last, int& from, int& to) {
    from = static_cast<int>(taps.size());
    to = 0;
    for (size_t i = 0; i < taps.size(); ++i) {
        const ScaleTap& t = taps[i];
        if ((t.a >= first && t.a <= last) || (t.b >= first && t.b <= last)) {
            from = std::min(from, static_cast<int>(i));
            to = static_cast<int>(i) + 1;
        }
    }
}

namespace {

// Red and blue share one multiplication: the weights add up to 256, so blue cannot carry into red
// and the sum fits 32 bits. The masks then drop the fractions shifted into the channel below.
uint32_t mix(uint32_t p, uint32_t q, int weightQ) {
    if (weightQ == 0 || p == q) return p;
    const uint32_t rb = ((p & 0xFF00FFu) * static_cast<uint32_t>(256 - weightQ) +
                         (q & 0xFF00FFu) * static_cast<uint32_t>(weightQ)) >>
                        8;
    const uint32_t g = ((p & 0x00FF00u) * static_cast<uint32_t>(256 - weightQ) +
                        (q & 0x00FF00u) * static_cast<uint32_t>(weightQ)) >>
                       8;
    return 0xFF000000u | (rb & 0xFF00FFu) | (g & 0x00FF00u);
}

}  // namespace

void scalePage(const Page& page, const std::array<uint32_t, 16>& colours, const std::vector<ScaleTap>& tapsX,
               const std::vector<ScaleTap>& tapsY, int x0, int x1, int y0, int y1, uint32_t* out, int pitch) {
    const int width = x1 - x0;
    if (width <= 0 || y1 <= y0) return;
    // Each page row is smoothed across once, into one of two lines; an output row mixes the two
    // lines of its page rows. Going down, a row's lower page row is the next one's upper.
    std::vector<uint32_t> upper(static_cast<size_t>(width)), lower(static_cast<size_t>(width));
    int upperRow = -1, lowerRow = -1;
    auto smoothAcross = [&](int pageRow, std::vector<uint32_t>& line) {
        const uint8_t* row = page.data() + static_cast<size_t>(pageRow) * kScreenWidth;
        for (int x = x0; x < x1; ++x) {
            const ScaleTap& tx = tapsX[static_cast<size_t>(x)];
            line[static_cast<size_t>(x - x0)] = mix(colours[row[tx.a] & 15], colours[row[tx.b] & 15], tx.weightB);
        }
    };
    for (int y = y0; y < y1; ++y) {
        const ScaleTap& ty = tapsY[static_cast<size_t>(y)];
        if (upperRow != ty.a) {
            // The row numbers are swapped with the lines, so each still names what its line holds.
            // Going from page rows 5 and 6 to 6 and 7, only row 7 is smoothed.
            if (lowerRow == ty.a) {
                std::swap(upper, lower);
                std::swap(upperRow, lowerRow);
            } else {
                smoothAcross(ty.a, upper);
                upperRow = ty.a;
            }
        }
        uint32_t* o = out + static_cast<ptrdiff_t>(y - y0) * pitch;
        if (ty.weightB == 0) {
            std::memcpy(o, upper.data(), static_cast<size_t>(width) * sizeof(uint32_t));
            continue;
        }
        if (lowerRow != ty.b) {
            smoothAcross(ty.b, lower);
            lowerRow = ty.b;
        }
        for (int i = 0; i < width; ++i)
            o[i] = mix(upper[static_cast<size_t>(i)], lower[static_cast<size_t>(i)], ty.weightB);
    }
}
