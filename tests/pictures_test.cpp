// The generated pictures, loaded as the screens load them: each fits where every screen that
// uses it puts it, in the image buffer from its start element without reaching the blocks the
// screen keeps further on, over the screen's background, and as the screen uses it (blinks
// over the mascot, headings on the staves, the figure on the podium).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/data_directories.h"
#include "headless/text_readback.h"
#include "pictures/slots.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/images.h"
#include "scene.h"
#include "shell/startup.h"
#include "test_support.h"
#include "tools/png_convert.h"

namespace {

struct Rect {
    int x1, y1, x2, y2;  // inclusive
    bool overlaps(const Rect& o) const { return x1 <= o.x2 && o.x1 <= x2 && y1 <= o.y2 && o.y1 <= y2; }
    bool inside(const Rect& o) const { return x1 >= o.x1 && x2 <= o.x2 && y1 >= o.y1 && y2 <= o.y2; }
};

std::string show(const Rect& r) {
    return "(" + std::to_string(r.x1) + ", " + std::to_string(r.y1) + ")-(" + std::to_string(r.x2) + ", " +
           std::to_string(r.y2) + ")";
}

std::vector<std::string> dataDirectories() {
    return dataDirectoriesBeside(KORVEX_BINARY);
}

// A picture as loaded into imageBuffer by loadImage and drawn by putImage.
struct Loaded {
    int width = 0, height = 0;
    long words = 0;  // imageBuffer elements the block takes
    std::vector<uint8_t> pixels;
    int at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    Rect placed(int x, int y) const { return {x, y, x + width - 1, y + height - 1}; }
};

// The title screen's slot and the language that a picture file of a language stands for.
struct LanguageSlot {
    int slot;
    Language language;
};
LanguageSlot languageSlot(int file) {
    switch (file) {
        case 26: return {3, Language::English};
        case 27: return {2, Language::English};
        case 28: return {3, Language::German};
        case 29: return {2, Language::German};
        case 30: return {3, Language::Spanish};
        case 31: return {2, Language::Spanish};
        case 32: return {3, Language::Italian};
        case 33: return {2, Language::Italian};
        case 34: return {3, Language::Dutch};
        case 35: return {2, Language::Dutch};
        default: return {file, Language::French};
    }
}

// Loads the file that a slot stands for (26 and 27 through slots 3 and 2 in English, 28 and
// 29 in German, 30 and 31 in Spanish, 32 and 33 in Italian, 34 and 35 in Dutch).
Loaded load(int file, int start = 1) {
    Scene scene;
    TempDir here;
    Context& ctx = *scene.ctx;
    ctx.options.directory = here.path();
    ctx.options.dataDirectories = dataDirectories();
    const LanguageSlot ls = languageSlot(file);
    const int slot = ls.slot;
    ctx.language = ls.language;
    ctx.state.englishMode = ls.language == Language::English;
    ctx.state.presentFlags[slot] = 1;
    ctx.state.imageBuffer[start] = 0;
    loadImage(ctx, slot, start);
    Loaded out;
    out.width = ctx.state.imageBuffer[start];
    out.height = ctx.state.imageBuffer[start + 1];
    if (out.width == 0 || out.width > 640 || out.height == 0 || out.height > 350) return out;
    out.words = blockWords(out.width, out.height);
    fillBox(ctx, 0, 0, 639, 349, 0);
    putImage(ctx, 0, 0, start, PutMode::Copy);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) out.pixels.push_back(static_cast<uint8_t>(pixelAt(ctx, x, y)));
    return out;
}

const Loaded& picture(int file) {
    static std::map<int, Loaded> cache;
    auto it = cache.find(file);
    if (it == cache.end()) it = cache.emplace(file, load(file, slotLimits(file)->start)).first;
    return it->second;
}

// ---- What each screen keeps on the screen, worked out from the screen's own geometry ----

constexpr Rect kScreen{0, 0, 639, 349};

// Text cells (row, first and last column, 1-based) as pixels.
Rect cells(int row, int firstColumn, int lastColumn) {
    return {8 * (firstColumn - 1), 14 * (row - 1), 8 * lastColumn - 1, 14 * row - 1};
}

std::vector<Rect> rhythmScreen() {
    std::vector<Rect> r = {{105, 303, 198, 325}, {10, 303, 103, 325}, cells(25, 1, 12)};
    // The answer boxes of every layout: one, two and three columns.
    for (int k = 1; k <= 8; ++k) r.push_back({400, 40 * k - 35, 600, 40 * k + 1});
    for (int k = 1; k <= 8; ++k) r.push_back({270, 40 * k - 35, 450, 40 * k + 1});
    for (int k = 1; k <= 15; ++k) r.push_back({455, 40 * k - 35, 635, 40 * k + 1});
    for (int k = 1; k <= 30; ++k) {
        const int left = k <= 10 ? 200 : k <= 20 ? 346 : 492;
        const int top = 34 * k - (k <= 10 ? 32 : k <= 20 ? 372 : 712);
        r.push_back({left, top, left + 143, top + 32});
    }
    return r;
}

std::vector<Rect> pitchScreen() {
    std::vector<Rect> r = {{105, 318, 198, 340}, {10, 318, 103, 340}, cells(1, 50, 59)};
    for (double f : {1.4, 1.0})
        for (int k = 0; k < 6; ++k) {
            const int top = static_cast<int>(std::nearbyint((52 * k + 52) * f - 49));
            r.push_back({10, top, 350, static_cast<int>(std::nearbyint(top + 49 * f))});
        }
    return r;
}

std::vector<Rect> barLinesScreen() {
    // Staff 1 with its notes from x 65, staves 2 to 4 with theirs from x 300 (the lines from
    // 255), the places that the pupil points at, QUIT and the score.
    return {{65, 20, 635, 80},    {255, 98, 635, 158},  {255, 176, 635, 236},
            {255, 254, 635, 314}, {442, 318, 535, 340}, cells(25, 40, 49)};
}

// The note boxes of the wrong-note melodies, laid out as that screen lays them out.
std::vector<Rect> wrongNoteBoxes() {
    const char* melodies[] = {"4N0N0N0N1B2B1N0N2N1N1R0",
                              "3B2N1B0N0N1N0N1B2N0B2N1B0N0N1N2N1.0",
                              "4B0N0N2N2N1N2N0B0N0N2N2N1B2",
                              "4N3N3N3N4B3B0N3N3N3N4B3B0",
                              "4N2N2N2N2B2N1N2B3B2R1N1N1N1N1B1N0N1B2B1R0",
                              "4N3N3N3N0N3N3B3N3N3N3N0N3N3B3N3N3B3N3N3B4N3N3N4N3N4N7B3",
                              "4B4B2N4N4B2N1N2N3N2N1N4N2N0B4B2N4N4B2N1N2N3N2N1N4B0",
                              "4N0N1N2N0B1N1N2B3B3B2B2N0N1N2N0B1N1N2B3B4B0P7",
                              "4S5N3N2N1B0B2N4N4N1N3N2N1B0B2N4N4N1N1N2N3B4B4N3N2B1",
                              "4N4N2B2N3N1B1N0N1N2N3N4N4B4N4N2B2N3N1B1N0N2N4N4B0P7",
                              "4P7N3N3B3N4N4B0N3N3N3N3N4N4B0N3N3B3B4B5N4N3B4B7B3P7",
                              "4N3N3N3N3N3N0N3N4B5B4B3S5N3N2N1N2N3N4N5N4N3B2B1B0P7",
                              "4S5N0N3N4B5N4N4B1N3N2N1N0N1N2N3S5N3N2N1N0N1N2N3S5N3N2N1N0N1N2N3S5P7",
                              "4N3N0B3B4N5N3N5N7B5B4B3",
                              "4N0N0N4N4N5N5B4N3N3N2N2N1N1B0",
                              "3N0N1N2B3N3B3N5.3N4N4N4B4N3B2N1.0",
                              "4N5N5B3B5B4N3N2N1N0N1N2N3N3N5N5B3B5B4N3N2N1N0N1N2B3"};
    std::vector<Rect> boxes;
    for (const std::string m : melodies) {
        const int metre = m[0] - '0';
        int x = 75, base = 85, staff = 1, sum = 0;
        for (size_t k = 1; k + 1 < m.size(); k += 2) {
            const char letter = m[k];
            const int beats = letter == 'B' || letter == 'P' ? 2 : letter == '.' ? 3 : letter == 'R' ? 4 : 1;
            const int left = x - 5, top = base - 60;
            x += letter == '.' ? 35 : 25;
            boxes.push_back({left, top, x - 5, base + 5});
            sum += beats;
            if (sum == metre) {
                x += 10;
                sum = 0;
            }
            if ((staff == 1 && x > 600) || (staff > 1 && x > 440)) {
                base += 100;
                x = 75;
                ++staff;
            }
        }
    }
    return boxes;
}

std::vector<Rect> wrongNoteScreen() {
    std::vector<Rect> r = wrongNoteBoxes();
    r.insert(r.end(),
             {{25, 30, 635, 70}, {25, 130, 445, 170}, {105, 318, 198, 340}, {10, 318, 103, 340}, cells(25, 40, 49)});
    return r;
}

std::vector<Rect> listeningScreen() {
    std::vector<Rect> r = {{10, 150, 385, 233}, {10, 250, 46, 253},   {100, 100, 340, 120}, {105, 303, 198, 325},
                           {10, 303, 103, 325}, {200, 304, 250, 324}, cells(25, 1, 12)};
    for (int j = 0; j < 10; ++j)
        r.push_back({38 * j + 28 - 13, 252 - 10 * j - 10, 38 * j + 28 + 13, 252 - 10 * j + 10});
    return r;
}

std::vector<Rect> keySignatureScreen() {
    return {{470, 0, 630, 112}, {64, 24, 231, 290}, {8, 318, 101, 340}, cells(24, 40, 49)};
}

std::vector<Rect> intervalsScreen() {
    // The list box is drawn over picture 22's corner; that is checked on its own below.
    return {{80, 180, 380, 310}, {8, 318, 101, 340}, cells(24, 40, 49)};
}

std::vector<Rect> titleScreen() {
    return {cells(2, 50, 80), cells(3, 50, 80), cells(4, 50, 80), cells(24, 67, 80)};
}

std::vector<Rect> announcementScreen() {
    // The next exercise's label and count, and the box of the results so far with its lines.
    return {cells(2, 2, 31), cells(3, 2, 13), {4, 50, 404, 215}};
}

std::vector<Rect> finalScreen() {
    return {{0, 0, 407, 177}, {430, 10, 600, 60}, {10, 318, 103, 340}, {0, 300, 639, 349}};
}

// For the staff headings: the notes they must leave room for (the lines they continue).
std::vector<Rect> barLinesNotes() {
    return {{65, 20, 635, 80}, {300, 98, 635, 158}, {300, 176, 635, 236}, {300, 254, 635, 314}, {442, 318, 535, 340}};
}

std::vector<Rect> wrongNoteNotes() {
    std::vector<Rect> r = wrongNoteBoxes();
    r.insert(r.end(), {{105, 318, 198, 340}, {10, 318, 103, 340}});
    return r;
}

struct Place {
    const char* screen;
    int x, y;
    std::vector<Rect> (*furniture)();
};

struct SlotUse {
    int file;
    int background;
    std::vector<Place> places;
};

const std::vector<SlotUse>& slotUses() {
    static const std::vector<SlotUse> uses = {
        {1, 0, {{"title", 10, 10, titleScreen}}},
        {2, 0, {{"title", 5, 290, titleScreen}}},
        {3, 0, {{"title", 100, 100, titleScreen}}},
        {4, 0, {{"title", 0, 150, titleScreen}, {"announcement", 0, 224, announcementScreen}}},
        {5, 11, {{"listening", 0, 0, listeningScreen}, {"intervals", 0, 165, intervalsScreen}}},
        {6, 11, {{"listening", 270, 258, listeningScreen}}},
        {7, 11, {{"listening", 396, 46, listeningScreen}}},
        {8, 10, {{"pitch contour", 460, 50, pitchScreen}}},
        {9, 10, {{"pitch contour", 460, 30, pitchScreen}}},
        {10, 15, {{"rhythm", 10, 10, rhythmScreen}}},
        {11, 15, {{"rhythm", 10, 10, rhythmScreen}}},
        {12, 14, {{"wrong note", 449, 160, wrongNoteScreen}, {"wrong note, jumping", 455, 160, wrongNoteScreen}}},
        {13, 13, {{"bar lines", 0, 122, barLinesScreen}}},
        {14, 13, {{"bar lines", 65, 145, barLinesScreen}}},
        {15, 0, {{"announcement", 440, 0, announcementScreen}}},
        {16, 11, {{"final", 275, 217, finalScreen}}},
        {17,
         11,
         {{"final, grade 17 to 20", 408, 131, finalScreen},
          {"final, grade 13 to 16", 298, 178, finalScreen},
          {"final, grade 10 to 12", 526, 178, finalScreen},
          {"final, grade 0", 0, 209, finalScreen},
          {"final, grade 9", 180, 209, finalScreen}}},
        {18, 14, {{"wrong note, staff 1", 0, 14, wrongNoteNotes}, {"wrong note, staff 2", 0, 114, wrongNoteNotes}}},
        {19, 14, {{"wrong note, staff 1", 0, 14, wrongNoteNotes}, {"wrong note, staff 2", 0, 114, wrongNoteNotes}}},
        {20,
         13,
         {{"bar lines, staff 1", 0, 14, barLinesNotes},
          {"bar lines, staff 2", 230, 92, barLinesNotes},
          {"bar lines, staff 3", 230, 170, barLinesNotes},
          {"bar lines, staff 4", 230, 248, barLinesNotes}}},
        {21,
         13,
         {{"bar lines, staff 1", 0, 14, barLinesNotes},
          {"bar lines, staff 2", 230, 92, barLinesNotes},
          {"bar lines, staff 3", 230, 170, barLinesNotes},
          {"bar lines, staff 4", 230, 248, barLinesNotes}}},
        {22, 11, {{"intervals", 413, 69, intervalsScreen}}},
        {23, 15, {{"key signatures", 419, 123, keySignatureScreen}}},
        {24, 15, {{"key signatures", 405, 0, keySignatureScreen}}},
        {25, 11, {{"listening", 392, 48, listeningScreen}}},
        {26, 0, {{"title in English", 100, 100, titleScreen}}},
        {27, 0, {{"title in English", 5, 290, titleScreen}}},
        {28, 0, {{"title in German", 100, 100, titleScreen}}},
        {29, 0, {{"title in German", 5, 290, titleScreen}}},
        {30, 0, {{"title in Spanish", 100, 100, titleScreen}}},
        {31, 0, {{"title in Spanish", 5, 290, titleScreen}}},
        {32, 0, {{"title in Italian", 100, 100, titleScreen}}},
        {33, 0, {{"title in Italian", 5, 290, titleScreen}}},
        {34, 0, {{"title in Dutch", 100, 100, titleScreen}}},
        {35, 0, {{"title in Dutch", 5, 290, titleScreen}}},
    };
    return uses;
}

// Where the screens keep other blocks in imageBuffer after the picture: the first element
// that the picture loaded at its start must not reach.
struct Budget {
    int file, start, end;
    const char* what;
};
const Budget kBudgets[] = {
    {1, 1, 20001, "the end of the buffer"},           {2, 1, 20001, "the end of the buffer"},
    {3, 1, 20001, "the end of the buffer"},           {4, 1, 20001, "the end of the buffer"},
    {5, 1, 16000, "the listening answer row"},        {6, 1, 16000, "the listening answer row"},
    {7, 1, 16000, "the listening answer row"},        {8, 1, 13500, "the pitch contour answer box"},
    {9, 1, 13500, "the pitch contour answer box"},    {10, 1, 16050, "the rhythm answer box"},
    {11, 1, 16050, "the rhythm answer box"},          {12, 1, 15000, "the wrong-note staff heading"},
    {13, 1, 5500, "the bar-lines staff heading"},     {14, 1, 5500, "the bar-lines staff heading"},
    {15, 1, 20001, "the end of the buffer"},          {16, 1, 20001, "the end of the buffer"},
    {17, 1, 20001, "the end of the buffer"},          {18, 15000, 17500, "the wrong-note framed note"},
    {19, 15000, 17500, "the wrong-note framed note"}, {20, 5500, 17500, "the bar-lines trial line"},
    {21, 5500, 17500, "the bar-lines trial line"},    {22, 1, 20001, "the end of the buffer"},
    {23, 1, 20001, "the end of the buffer"},          {24, 1, 20001, "the end of the buffer"},
    {25, 1, 16000, "the listening answer row"},       {26, 1, 20001, "the end of the buffer"},
    {27, 1, 20001, "the end of the buffer"},          {28, 1, 20001, "the end of the buffer"},
    {29, 1, 20001, "the end of the buffer"},          {30, 1, 20001, "the end of the buffer"},
    {31, 1, 20001, "the end of the buffer"},          {32, 1, 20001, "the end of the buffer"},
    {33, 1, 20001, "the end of the buffer"},          {34, 1, 20001, "the end of the buffer"},
    {35, 1, 20001, "the end of the buffer"},
};

class PictureFileTest : public testing::TestWithParam<SlotUse> {};

TEST_P(PictureFileTest, LoadsWithinItsBudget) {
    const SlotUse& use = GetParam();
    const Budget& budget = kBudgets[use.file - 1];
    ASSERT_EQ(budget.file, use.file);
    const Loaded p = load(use.file, budget.start);
    ASSERT_GT(p.width, 0) << "picture " << use.file << " did not load";
    ASSERT_GT(p.height, 0);
    EXPECT_LE(budget.start + p.words, budget.end)
        << "picture " << use.file << " (" << p.width << "x" << p.height << ") loaded at " << budget.start
        << " reaches " << budget.what << " at " << budget.end;
}

TEST_P(PictureFileTest, FitsEveryScreenThatShowsIt) {
    const SlotUse& use = GetParam();
    const Loaded& p = picture(use.file);
    ASSERT_GT(p.width, 0);
    for (const Place& place : use.places) {
        const Rect r = p.placed(place.x, place.y);
        EXPECT_TRUE(r.inside(kScreen)) << "picture " << use.file << " at " << show(r) << " leaves the "
                                       << place.screen << " screen";
        for (const Rect& thing : place.furniture())
            EXPECT_FALSE(r.overlaps(thing)) << "picture " << use.file << " at " << show(r) << " covers "
                                            << show(thing) << " of the " << place.screen << " screen";
    }
}

// Edges that continue something of the screen: the staff-line pieces of the headings, the
// keyboard across the screen, the podium standing on the ground.
bool edgeMayDiffer(int file, int y, const Loaded& p) {
    switch (file) {
        case 4: return true;   // the keyboard runs across the whole screen
        case 14: return true;  // the patch is a piece of the mascot's face
        case 16:               // the podium and the figure stand on their last row
        case 17: return y == p.height - 1;
        default: return false;
    }
}

TEST_P(PictureFileTest, EdgesAreTheScreensBackground) {
    const SlotUse& use = GetParam();
    const Loaded& p = picture(use.file);
    ASSERT_GT(p.width, 0);
    std::vector<int> lineRows;  // rows where a heading's staff lines leave it on the right
    int odd = 0;
    std::string where;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const bool edge = x == 0 || y == 0 || x == p.width - 1 || y == p.height - 1;
            if (!edge || p.at(x, y) == use.background || edgeMayDiffer(use.file, y, p)) continue;
            if (x == p.width - 1 && y > 0 && y < p.height - 1) {
                lineRows.push_back(y);
                continue;
            }
            if (++odd <= 4) where += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    EXPECT_EQ(odd, 0) << "picture " << use.file << " has " << odd << " edge pixels off the background colour "
                      << use.background << ", at" << where;
    const bool heading = use.file == 5 || use.file == 18 || use.file == 19 || use.file == 20 || use.file == 21 ||
                         use.file == 24;
    if (!heading && use.file != 14) {
        EXPECT_TRUE(lineRows.empty()) << "picture " << use.file << " has something cut at its right edge, at row "
                                      << (lineRows.empty() ? -1 : lineRows[0]);
    }
}

void PrintTo(const SlotUse& use, std::ostream* os) {
    *os << "picture " << use.file;
}

INSTANTIATE_TEST_SUITE_P(AllSlots, PictureFileTest, testing::ValuesIn(slotUses()),
                         [](const testing::TestParamInfo<SlotUse>& info) {
                             return "KORVEX" + std::to_string(info.param.file);
                         });

// ---- Staff headings: their line pieces carry the screen's staff lines on ----

struct HeadingCase {
    int file;
    int lineColour;
    std::vector<int> lineRows;  // screen rows of the staff lines, relative to the heading's place
};

void PrintTo(const HeadingCase& c, std::ostream* os) {
    *os << "picture " << c.file;
}

class StaffHeadingPicture : public testing::TestWithParam<HeadingCase> {};

TEST_P(StaffHeadingPicture, LinesMeetTheStaffAtItsRightEdge) {
    const HeadingCase& c = GetParam();
    const Loaded& p = picture(c.file);
    ASSERT_GT(p.width, 0);
    for (int y = 0; y < p.height; ++y) {
        const bool line = std::find(c.lineRows.begin(), c.lineRows.end(), y) != c.lineRows.end();
        EXPECT_EQ(p.at(p.width - 1, y), line ? c.lineColour : slotLimits(c.file)->background)
            << "picture " << c.file << ", row " << y << " of its right edge";
    }
    // Each line runs on unbroken into the heading for a stretch before the signs.
    for (int y : c.lineRows)
        for (int x = p.width - 3; x < p.width; ++x)
            EXPECT_EQ(p.at(x, y), c.lineColour) << "picture " << c.file << " at " << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(
    Headings, StaffHeadingPicture,
    testing::Values(HeadingCase{18, 1, {16, 26, 36, 46, 56}}, HeadingCase{19, 1, {16, 26, 36, 46, 56}},
                    HeadingCase{20, 14, {16, 26, 36, 46, 56}}, HeadingCase{21, 14, {16, 26, 36, 46, 56}},
                    HeadingCase{24, 9, {30, 50, 70, 90, 110}},
                    // the intervals staff: lines 4 pixels thick from y 190, at (0, 165)
                    HeadingCase{
                        5, 3, {25, 26, 27, 28, 45, 46, 47, 48, 65, 66, 67, 68, 85, 86, 87, 88, 105, 106, 107, 108}}),
    [](const testing::TestParamInfo<HeadingCase>& info) { return "KORVEX" + std::to_string(info.param.file); });

TEST(StaffHeadings, ShowDifferentTimeSignatures) {
    // Same clef and lines, so the 4-beat and 3-beat headings differ only where the upper
    // figure stands, in the right part of the heading.
    for (auto [four, three] : {std::pair{18, 19}, std::pair{20, 21}}) {
        const Loaded &a = picture(four), &b = picture(three);
        ASSERT_EQ(a.width, b.width);
        ASSERT_EQ(a.height, b.height);
        int differ = 0, differLeft = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if (a.at(x, y) != b.at(x, y)) {
                    ++differ;
                    differLeft += x < a.width / 2;
                }
        EXPECT_GT(differ, 20) << "pictures " << four << " and " << three;
        EXPECT_EQ(differLeft, 0) << "pictures " << four << " and " << three << " differ in the clef";
    }
}

// ---- Blinks drawn over the mascot ----

struct BlinkCase {
    int mascot, mx, my;
    int blink, bx, by;
};

void PrintTo(const BlinkCase& c, std::ostream* os) {
    *os << "mascot " << c.mascot << ", blink " << c.blink;
}

class MascotBlinkPicture : public testing::TestWithParam<BlinkCase> {};

TEST_P(MascotBlinkPicture, BlinkCoversTheMascot) {
    // Whatever of the mascot the blink does not cover would stay on the screen during the blink.
    const BlinkCase& c = GetParam();
    const Loaded &m = picture(c.mascot), &b = picture(c.blink);
    ASSERT_GT(m.width, 0);
    ASSERT_GT(b.width, 0);
    const Rect blinkRect = b.placed(c.bx, c.by);
    const int background = slotLimits(c.mascot)->background;
    int uncovered = 0;
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            if (m.at(x, y) != background && !Rect{c.mx + x, c.my + y, c.mx + x, c.my + y}.inside(blinkRect))
                ++uncovered;
    EXPECT_EQ(uncovered, 0) << "picture " << c.blink << " leaves " << uncovered << " pixels of picture " << c.mascot
                            << " showing";
    // And it changes the picture: the mascot blinks.
    int changed = 0;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const int mx = c.bx + x - c.mx, my = c.by + y - c.my;
            const int under = (mx >= 0 && my >= 0 && mx < m.width && my < m.height) ? m.at(mx, my) : background;
            changed += b.at(x, y) != under;
        }
    EXPECT_GT(changed, 30);
}

INSTANTIATE_TEST_SUITE_P(Mascots, MascotBlinkPicture,
                         testing::Values(BlinkCase{10, 10, 10, 11, 10, 10}, BlinkCase{8, 460, 50, 9, 460, 30},
                                         BlinkCase{25, 392, 48, 7, 396, 46}));

TEST(BarLinesWink, PatchFitsSeamlesslyOverTheEyes) {
    // The patch is a piece of the mascot with its eyes winking: it lies on the mascot, its
    // border matches the mascot under it, and inside it something changes.
    const Loaded &m = picture(13), &patch = picture(14);
    ASSERT_TRUE(patch.placed(65, 145).inside(m.placed(0, 122)));
    int changed = 0;
    for (int y = 0; y < patch.height; ++y)
        for (int x = 0; x < patch.width; ++x) {
            const int under = m.at(65 + x, 145 - 122 + y);
            const bool border = x == 0 || y == 0 || x == patch.width - 1 || y == patch.height - 1;
            if (border) {
                EXPECT_EQ(patch.at(x, y), under) << "border of the patch at " << x << ", " << y;
            }
            changed += patch.at(x, y) != under;
        }
    EXPECT_GT(changed, 20);
}

TEST(WrongNoteMascot, JumpLeavesNoTrail) {
    // The mascot jumps 6 pixels right and back without a saved page: its 6 columns on either
    // side must be background, or the jump would leave a strip of it behind.
    const Loaded& m = picture(12);
    ASSERT_GT(m.width, 12);
    for (int y = 0; y < m.height; ++y)
        for (int x : {0, 1, 2, 3, 4, 5, m.width - 6, m.width - 5, m.width - 4, m.width - 3, m.width - 2, m.width - 1})
            ASSERT_EQ(m.at(x, y), 14) << "column " << x << ", row " << y;
}

TEST(IntervalsPicture, NothingUnderTheList) {
    // The list box is drawn after picture 22 and hides its top left corner.
    const Loaded& p = picture(22);
    const Rect list{8, 7, 454, 147};
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (Rect{413 + x, 69 + y, 413 + x, 69 + y}.inside(list)) {
                ASSERT_EQ(p.at(x, y), 11) << x << ", " << y;
            }
}

TEST(TitlePictures, SubtitleTurnsWhiteOnTheRibbon) {
    // The subtitles are drawn with XOR at (100, 100) over the logo: each of their pixels lands
    // on the logo's blue ribbon and comes out white there, and they are clear elsewhere.
    const Loaded& logo = picture(1);
    for (int file : {3, 26, 28, 30, 32, 34}) {
        const Loaded& subtitle = picture(file);
        int ink = 0;
        for (int y = 0; y < subtitle.height; ++y)
            for (int x = 0; x < subtitle.width; ++x) {
                if (subtitle.at(x, y) == 0) continue;
                ++ink;
                const int lx = 100 + x - 10, ly = 100 + y - 10;
                ASSERT_TRUE(lx < logo.width && ly < logo.height) << "picture " << file << " at " << x << ", " << y;
                EXPECT_EQ(logo.at(lx, ly) ^ subtitle.at(x, y), 15) << "picture " << file << " at " << x << ", " << y;
            }
        EXPECT_GT(ink, 200) << "picture " << file;
    }
}

// Pictures of one screen that do not cover one another.
TEST(Pictures, ScreensPicturesDoNotOverlap) {
    struct Pair {
        int a, ax, ay, b, bx, by;
    };
    const Pair pairs[] = {
        {1, 10, 10, 4, 0, 150},      {2, 5, 290, 4, 0, 150},       {3, 100, 100, 4, 0, 150},
        {27, 5, 290, 4, 0, 150},     {26, 100, 100, 4, 0, 150},    {29, 5, 290, 4, 0, 150},
        {28, 100, 100, 4, 0, 150},   {31, 5, 290, 4, 0, 150},      {30, 100, 100, 4, 0, 150},
        {33, 5, 290, 4, 0, 150},     {32, 100, 100, 4, 0, 150},    {35, 5, 290, 4, 0, 150},
        {34, 100, 100, 4, 0, 150},   {15, 440, 0, 4, 0, 224},      {5, 0, 0, 6, 270, 258},
        {5, 0, 0, 25, 392, 48},      {6, 270, 258, 25, 392, 48},   {23, 419, 123, 24, 405, 0},
        {22, 413, 69, 5, 0, 165},    {13, 0, 122, 20, 230, 92},    {13, 0, 122, 20, 230, 170},
        {13, 0, 122, 20, 230, 248},  {13, 0, 122, 20, 0, 14},      {20, 0, 14, 20, 230, 92},
        {20, 230, 92, 20, 230, 170}, {20, 230, 170, 20, 230, 248}, {18, 0, 14, 18, 0, 114},
        {12, 455, 160, 18, 0, 114},  {16, 275, 217, 17, 180, 209}, {16, 275, 217, 17, 0, 209},
    };
    for (const Pair& q : pairs)
        EXPECT_FALSE(picture(q.a).placed(q.ax, q.ay).overlaps(picture(q.b).placed(q.bx, q.by)))
            << "pictures " << q.a << " and " << q.b;
}

// ---- The final screen: the figure stands on the podium, or on the ground beside it ----

TEST(FinalScreenPictures, FigureStandsOnThePodiumOrTheGround) {
    Scene scene;
    Context& ctx = *scene.ctx;
    TempDir here;
    ctx.options.directory = here.path();
    ctx.options.dataDirectories = dataDirectories();
    ctx.state.presentFlags[16] = ctx.state.presentFlags[17] = 1;
    const Loaded& figure = picture(17);
    ASSERT_GT(figure.width, 0);
    for (int grade : {20, 17, 16, 13, 12, 10, 9, 5, 1, 0}) {
        // The final screen's sky and ground, and the podium.
        fillBox(ctx, 0, 0, 639, 349, 11);
        drawLine(ctx, 0, 300, 639, 300, 0);
        drawLine(ctx, 0, 301, 639, 301, 12);
        fillBox(ctx, 0, 302, 639, 349, 12);
        loadImage(ctx, 16, 1);
        putImage(ctx, 275, 217, 1, PutMode::Copy);
        const int x = grade >= 17 ? 408 : grade >= 13 ? 298 : grade >= 10 ? 526 : 20 * grade;
        const int y = grade >= 17 ? 131 : grade >= 10 ? 178 : 209;
        // Under the figure there is only sky: it stands in front of nothing.
        for (int fy = 0; fy < figure.height; ++fy)
            for (int fx = 0; fx < figure.width; ++fx)
                ASSERT_EQ(pixelAt(ctx, x + fx, y + fy), 11)
                    << "grade " << grade << ": the figure covers the podium at " << x + fx << ", " << y + fy;
        // Below its feet there is a step or the ground.
        int feet = 0;
        for (int fx = 0; fx < figure.width; ++fx) {
            if (figure.at(fx, figure.height - 1) == 11) continue;
            ++feet;
            EXPECT_NE(pixelAt(ctx, x + fx, y + figure.height), 11)
                << "grade " << grade << ": a foot in the air at x " << x + fx;
        }
        EXPECT_GT(feet, 4) << "grade " << grade;
    }
}

TEST(FinalScreenPictures, FirstPlaceIsTheHighestStep) {
    const Loaded& podium = picture(16);
    auto stepTop = [&](int screenX) {
        for (int y = 0; y < podium.height; ++y)
            if (podium.at(screenX - 275, y) != 11) return 217 + y;
        return 300;
    };
    const int first = stepTop(448), second = stepTop(338), third = stepTop(566);
    EXPECT_LT(first, second);
    EXPECT_LT(first, third);
}

// ---- Where the program finds its pictures ----

TEST(DataDirectories, BesideTheExecutableAndInstalled) {
    EXPECT_EQ(dataDirectoriesBeside("/opt/korvex/bin/korvex"),
              (std::vector<std::string>{"/opt/korvex/bin/data", "/opt/korvex/share/korvex"}));
    EXPECT_TRUE(dataDirectoriesBeside("").empty());
}

TEST(DataDirectories, CurrentDirectoryComesFirst) {
    // A school's own picture in the current directory replaces the one that comes with the
    // program; the others still come from the data directory.
    TempDir here;
    here.write("KORVEX4.KVX", solidImageFile(16, 8, 13));
    HeadlessOptions options;
    options.script = "wait 0.1\nshot title.png\nend\n";
    options.directory = here.path();
    options.dataDirectories = dataDirectories();
    options.seed = 1;
    const HeadlessResult run = runHeadless(options);
    ASSERT_EQ(run.shots.size(), 1u);
    const Page& page = run.shots[0].page;
    for (int y = 150; y < 158; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(page[y * 640 + x], 13);
    EXPECT_NE(page[160 * 640 + 20], 13);  // the rest of the band is not the school's picture
    int logo = 0;                         // picture 1 at (10, 10) still came from the data directory
    for (int y = 10; y < 140; ++y)
        for (int x = 10; x < 380; ++x) logo += page[y * 640 + x] != 0;
    EXPECT_GT(logo, 1000);
    for (int i = 1; i <= 25; ++i) EXPECT_EQ(run.finalState.presentFlags[i], 1) << "slot " << i;
}

// Every picture that comes with the program counts present at start-up, in every language:
// each fits the image buffer from the element where its screen loads it, which is the start
// element the picture tool built it for.
TEST(DataDirectories, EveryPictureCountsPresentInEveryLanguage) {
    for (const char* config : {"", "en", "de", "es", "it", "nl"}) {
        TempDir here;
        if (*config) here.write("config.KVX", config + std::string("\n"));
        Scene scene("", here.path());
        scene.ctx->options.dataDirectories = dataDirectories();
        startUp(*scene.ctx, "", 1.0);
        ASSERT_EQ(scene.ctx->state.englishMode, std::string(config) == "en");
        for (int slot = 1; slot <= 25; ++slot)
            EXPECT_EQ(scene.ctx->state.presentFlags[slot], 1)
                << "slot " << slot << " with config.KVX '" << config << "'";
    }
    for (int file = 1; file <= kSlotCount; ++file)
        EXPECT_EQ(slotLimits(file)->start, imageLoadStart(languageSlot(file).slot)) << "picture " << file;
}

TEST(DataDirectories, TheProgramFindsItsPicturesFromAnyDirectory) {
    // Run the built program from an empty directory: the title screen still has its pictures.
    TempDir here;
    here.write("title.script", std::string("wait 0.1\nshot title.png\nend\n"));
    const std::string command = "cd '" + here.path() + "' && '" + KORVEX_BINARY +
                                "' --headless --seed 1 --script title.script";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(here.file("title.png"), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const PngPicture shot = readPng(bytes, 640, 350);
    ASSERT_EQ(shot.rgba.size(), 640u * 350 * 4) << shot.error;
    int lit = 0;  // pixels of the logo at (10, 10) that are not black
    for (int y = 10; y < 140; ++y)
        for (int x = 10; x < 380; ++x)
            lit += shot.rgba[(y * 640 + x) * 4] + shot.rgba[(y * 640 + x) * 4 + 1] +
                       shot.rgba[(y * 640 + x) * 4 + 2] >
                   0;
    EXPECT_GT(lit, 1000);
}

// A picture file read by its format (a 7-byte header, then the block: width, height, and each
// row as four colour planes, bit 0 first, the leftmost pixel in a byte's top bit), apart from
// the program's own loading and drawing.
struct FilePicture {
    int width = 0, height = 0;
    std::vector<uint8_t> colours;
};

FilePicture readPictureFile(int number) {
    std::vector<uint8_t> bytes;
    for (const std::string& directory : dataDirectories()) {
        std::ifstream in(directory + "/KORVEX" + std::to_string(number) + ".KVX", std::ios::binary);
        if (in) {
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            break;
        }
    }
    FilePicture p;
    if (bytes.size() < 11 || bytes[0] != 0xFD) return p;
    const uint8_t* block = bytes.data() + 7;
    p.width = block[0] | block[1] << 8;
    p.height = block[2] | block[3] << 8;
    const int rowBytes = (p.width + 7) / 8;
    if (bytes.size() < 11 + static_cast<size_t>(4 * rowBytes * p.height)) return FilePicture{};
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            int colour = 0;
            for (int plane = 0; plane < 4; ++plane) {
                const uint8_t byte = block[4 + (y * 4 + plane) * rowBytes + x / 8];
                colour |= ((byte >> (7 - x % 8)) & 1) << plane;
            }
            p.colours.push_back(static_cast<uint8_t>(colour));
        }
    return p;
}

// The title screen as start-up composes it, pixel by pixel: on black, picture 1 copied at
// (10, 10), the greeting (French 2, English 27, German 29, Spanish 31, Italian 33, Dutch 35)
// laid with XOR at (5, 290), the subtitle (French 3, English 26, German 28, Spanish 30, Italian
// 32, Dutch 34) with XOR at (100, 100) over the logo, picture 4
// copied at (0, 150); then the texts in their cells.
struct TitleLanguage {
    const char* name;
    const char* config;  // config.KVX's bytes, or nullptr for no file
    int greeting, subtitle;
    std::array<const char*, 3> publisherLines;
};

constexpr TitleLanguage kTitleLanguages[] = {
    {"French", nullptr, 2, 3, {"Korvex, logiciel libre", "d'éducation musicale", "pour élèves et professeurs"}},
    {"English", "", 27, 26, {"Korvex, free software", "for music education", "for pupils and teachers"}},
    {"German", "de\n", 29, 28, {"Korvex, freie Software", "für Schüler und Lehrer", "im Musikunterricht"}},
    {"Spanish", "es\n", 31, 30, {"Korvex, software libre", "de educación musical", "para alumnos y profesores"}},
    {"Italian", "it\n", 33, 32, {"Korvex, software libero", "di educazione musicale", "per alunni e insegnanti"}},
    {"Dutch", "nl\n", 35, 34, {"Korvex, vrije software", "voor leerlingen en docenten", "in de muziekles"}},
};

class ComposedTitleScreen : public testing::TestWithParam<TitleLanguage> {};

TEST_P(ComposedTitleScreen, EachPictureInItsMode) {
    const TitleLanguage& language = GetParam();
    struct Placed {
        int file, x, y;
        bool xorMode;
    };
    const Placed placed[] = {{1, 10, 10, false},
                             {language.greeting, 5, 290, true},
                             {language.subtitle, 100, 100, true},
                             {4, 0, 150, false}};
    std::vector<uint8_t> expected(640 * 350, 0);
    for (const Placed& p : placed) {
        const FilePicture picture = readPictureFile(p.file);
        ASSERT_GT(picture.width, 0) << "picture " << p.file;
        ASSERT_LE(p.x + picture.width, 640);
        ASSERT_LE(p.y + picture.height, 350);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                uint8_t& pixel = expected[static_cast<size_t>((p.y + y) * 640 + p.x + x)];
                const uint8_t colour = picture.colours[static_cast<size_t>(y * picture.width + x)];
                pixel = p.xorMode ? pixel ^ colour : colour;
            }
    }
    TempDir here;
    if (language.config) here.write("config.KVX", language.config);
    Scene scene("", here.path());
    scene.ctx->options.dataDirectories = dataDirectories();
    startUp(*scene.ctx, "", 1.0);
    const Page& page = scene.ctx->platform.pages[0];
    // The texts' cells: the publisher's three lines from row 2, column 50, and the version at
    // row 24, column 67.
    std::vector<Rect> texts = {cells(24, 67, 80)};
    for (int i = 0; i < 3; ++i) {
        const std::u32string line = decodeUtf8(language.publisherLines[static_cast<size_t>(i)]);
        texts.push_back(cells(2 + i, 50, 49 + static_cast<int>(line.size())));
        EXPECT_TRUE(decodeUtf8(readTextRows(page)[static_cast<size_t>(1 + i)]).substr(49) == line)
            << language.publisherLines[static_cast<size_t>(i)];
    }
    EXPECT_TRUE(decodeUtf8(readTextRows(page)[23]).substr(66) == U"V 1.02-1991/94");
    int compared = 0;
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x) {
            const Rect here{x, y, x, y};
            if (std::any_of(texts.begin(), texts.end(), [&](const Rect& t) { return here.inside(t); })) continue;
            ASSERT_EQ(page[static_cast<size_t>(y * 640 + x)], expected[static_cast<size_t>(y * 640 + x)])
                << "at " << x << ", " << y;
            ++compared;
        }
    EXPECT_GT(compared, 640 * 350 * 9 / 10);
}

INSTANTIATE_TEST_SUITE_P(Languages, ComposedTitleScreen, testing::ValuesIn(kTitleLanguages),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
