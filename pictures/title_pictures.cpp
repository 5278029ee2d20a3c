// The title screen: the name KORVEX in bubble letters whose O is Korvi itself, a ribbon for
// the subtitle, Korvi's greeting, and a keyboard across the screen on which Korvi dances. The
// subtitle and the greeting are drawn with XOR over a black screen: their black is clear, and
// the subtitle's yellow turns white over the logo's blue ribbon.
#include <cmath>

#include "pictures/canvas.h"
#include "pictures/drawings.h"
#include "pictures/korvi.h"
#include "platform/graphics.h"

namespace {

// The letters, as strokes in a box 0.7 units wide and 1.3 tall.
std::vector<Shape> letter(char c) {
    constexpr double r = 0.15;
    switch (c) {
        case 'K':
            return {stroke({{0.12, 0.1}, {0.12, 1.2}}, r), stroke({{0.62, 0.1}, {0.16, 0.72}}, r),
                    stroke({{0.3, 0.56}, {0.64, 1.2}}, r)};
        case 'R':
            return {stroke({{0.12, 0.1}, {0.12, 1.2}}, r),
                    stroke(curveThrough({{0.12, 0.12}, {0.42, 0.12}, {0.6, 0.34}, {0.42, 0.6}, {0.14, 0.62}}), r),
                    stroke({{0.34, 0.62}, {0.62, 1.2}}, r)};
        case 'V': return {stroke({{0.06, 0.1}, {0.35, 1.2}, {0.64, 0.1}}, r)};
        case 'E':
            return {stroke({{0.12, 0.1}, {0.12, 1.2}}, r), stroke({{0.12, 0.12}, {0.6, 0.12}}, r),
                    stroke({{0.12, 0.64}, {0.5, 0.64}}, r), stroke({{0.12, 1.18}, {0.6, 1.18}}, r)};
        case 'X': return {stroke({{0.08, 0.1}, {0.62, 1.2}}, r), stroke({{0.62, 0.1}, {0.08, 1.2}}, r)};
        default: return {};
    }
}

Shape united(const std::vector<Shape>& parts) {
    Shape s = parts.front();
    for (size_t i = 1; i < parts.size(); ++i) s = unite(s, parts[i]);
    return s;
}

void drawLetter(Context& ctx, char c, double x, double y, double scale, int colour) {
    View view;
    view.ox = x;
    view.oy = y;
    view.scale = scale;
    const Shape s = united(letter(c));
    paint(ctx, view.moved(0.06, 0.05), s, 8, 8, 2, 2);  // its shadow
    paint(ctx, view, s, colour, 15, 2, 1);
    // A shine on each letter.
    paint(ctx, view, intersect(s, box(-1, -1, 2, 0.35)), colour);
}

}  // namespace

void drawTitleLogo(Context& ctx) {
    constexpr double kScale = 60, kTop = 27, kAdvance = 52;
    constexpr struct {
        char c;
        int colour;
    } kLetters[] = {{'K', 12}, {'O', 0}, {'R', 10}, {'V', 11}, {'E', 14}, {'X', 13}};
    double x = 30;
    for (const auto& l : kLetters) {
        if (l.c == 'O') {
            Korvi k;
            k.x = x + 30;
            k.y = kTop + 0.65 * kScale * 0.729 + 2;
            k.size = 32;
            k.outline = 15;
            k.crestColour = 15;
            k.crestTop = -1.8;
            k.leftWing = 30;
            k.rightWing = 30;
            k.beak = Beak::Singing;
            drawKorvi(ctx, k);
            x += kAdvance + 24;
            continue;
        }
        drawLetter(ctx, l.c, x, kTop, kScale, l.colour);
        x += kAdvance;
    }
    // The ribbon under the name, for the subtitle.
    View view;
    paint(ctx, view,
          polygon({{104, 106 / view.aspect},
                   {385, 106 / view.aspect},
                   {377, 123 / view.aspect},
                   {385, 140 / view.aspect},
                   {104, 140 / view.aspect},
                   {112, 123 / view.aspect}}),
          1, 9, 1, 1);
    drawFloatingNote(ctx, 18, 64, 26, 14, false, 0, 15);
    drawFloatingNote(ctx, 352, 30, 20, 10, true, 0, 15);
    drawFloatingNote(ctx, 46, 128, 22, 13, false, 0, 15);
}

namespace {

void drawSubtitle(Context& ctx, const char* text) {
    const int w = textWidth(text, 1, true);
    drawText(ctx, 100 + 145 - w / 2, 116, text, 14, 1, 1, true);
}

// Korvi's greeting in a speech bubble whose tail points up at Korvi on the keyboard.
void drawGreeting(Context& ctx, const char* text) {
    const int w = textWidth(text, 1, true);
    const int left = 320 - w / 2 - 14, right = 320 + w / 2 + 14;
    View view;
    auto at = [&](double x, double y) { return Point{x, y / view.aspect}; };
    const Shape bubble = unite(
        unite(box(left + 6, 296 / view.aspect, right - 6, 318 / view.aspect),
              unite(circle(left + 8, 307 / view.aspect, 11), circle(right - 8, 307 / view.aspect, 11))),
        polygon({at(right - 40, 298), at(right - 24, 298), at(right - 14, 293)}));
    outlineOnly(ctx, view, bubble, 11, 1, 1);
    drawText(ctx, 320 - w / 2, 300, text, 15, 1, 1, true);
}

}  // namespace

void drawSubtitleFrench(Context& ctx) {
    drawSubtitle(ctx, "Oreille et lecture musicales");
}
void drawSubtitleEnglish(Context& ctx) {
    drawSubtitle(ctx, "Ear training & music reading");
}
void drawGreetingFrench(Context& ctx) {
    drawGreeting(ctx, "Bonjour, je suis Korvi, ton ami musicien !");
}
void drawGreetingEnglish(Context& ctx) {
    drawGreeting(ctx, "Hello, I am Korvi, your music friend!");
}
void drawSubtitleGerman(Context& ctx) {
    drawSubtitle(ctx, "Gehörbildung und Notenlesen");
}
void drawGreetingGerman(Context& ctx) {
    drawGreeting(ctx, "Hallo, ich bin Korvi, dein Musikfreund!");
}
void drawSubtitleSpanish(Context& ctx) {
    drawSubtitle(ctx, "Oído y lectura musical");
}
void drawGreetingSpanish(Context& ctx) {
    drawGreeting(ctx, "¡Hola, soy Korvi, tu amigo músico!");
}
void drawSubtitleItalian(Context& ctx) {
    drawSubtitle(ctx, "Orecchio e lettura musicale");
}
void drawGreetingItalian(Context& ctx) {
    drawGreeting(ctx, "Ciao, sono Korvi, il tuo amico musicista!");
}
void drawSubtitleDutch(Context& ctx) {
    drawSubtitle(ctx, "Gehoortraining en notenlezen");
}
void drawGreetingDutch(Context& ctx) {
    drawGreeting(ctx, "Hallo, ik ben Korvi, je muzikale vriend!");
}

void drawKeyboardBand(Context& ctx) {
    constexpr int kTop = 207, kBottom = 269, kKey = 20;
    // Korvi dances on the keys, above the part of the band that the menu leaves visible.
    Korvi k;
    k.x = 548;
    k.y = kTop - 1 - 17;
    k.size = 21;
    k.outline = 15;
    k.crestColour = 15;
    k.leftWing = 130;
    k.rightWing = 40;
    k.beak = Beak::Singing;
    k.eyes = Eyes::HappyShut;
    drawKorvi(ctx, k);
    drawFloatingNote(ctx, 500, 176, 18, 14, false, 0, 15);
    drawFloatingNote(ctx, 590, 168, 18, 10, true, 0, 15);
    drawFloatingNote(ctx, 460, 196, 14, 13, false, 0, 15);
    // The keyboard: a red felt strip, white keys and black keys in groups of two and three.
    fillBox(ctx, 0, kTop, 639, kTop + 2, 4);
    fillBox(ctx, 0, kTop + 3, 639, kBottom, 15);
    for (int i = 0; i * kKey < 640; ++i) {
        const int x = i * kKey;
        fillBox(ctx, x, kTop + 3, x, kBottom, 8);
        fillBox(ctx, x + 1, kBottom - 3, x + kKey - 1, kBottom, 7);
        const int inOctave = i % 7;  // C D E F G A B: black keys after C, D, F, G and A
        if (inOctave != 2 && inOctave != 6) {
            fillBox(ctx, x + kKey - 6, kTop + 3, x + kKey + 5, kTop + 40, 0);
            fillBox(ctx, x + kKey - 4, kTop + 34, x + kKey + 3, kTop + 37, 8);
        }
    }
}
