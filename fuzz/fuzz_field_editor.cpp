// Types arbitrary keys into the field editor through a device of its own: the first bytes
// choose the field and its initial text, the rest are the keys (0 then a scan code for an
// extended key; 0 0 asks to close the window). Keys run out into Enter. The field never holds
// more than its cells nor a character that was not there or typed, shows what it holds, and
// what it gives makes a test file's name and a count the editor can keep.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_checks.h"
#include "platform/font.h"
#include "platform/page.h"
#include "platform/scan_codes.h"
#include "teacher/field_editor.h"
#include "teacher/plan_editor.h"
#include "teacher/plan_file.h"

namespace {

// The keyboard alone, from the fuzzer's bytes; time never matters to the field.
class KeysDevice : public Device {
public:
    std::vector<KeyPress> keys;
    std::vector<bool> closeBefore;  // a close request comes before the key of that index

    PointerReading readPointer() override { return {}; }
    void movePointer(int, int) override {}
    void setPointerVisible(bool) override {}
    KeyPress takeKey() override {
        if (next_ >= keys.size()) return {true, kEnterCharacter, 0};
        const KeyPress key = keys[next_++];
        if (key.character == 0 && key.scanCode == scan::kInsert) insert_ = !insert_;
        return key;
    }
    int shiftFlags() override { return 0; }
    bool insertToggle() override { return insert_; }
    double clockSeconds() override { return 0; }
    void startTone(double, double, double) override {}
    void silenceTone(double) override {}
    void chooseVoice(Voice) override {}
    void showPage(const Page& page, uint64_t) override { page_ = &page; }
    void idle(double) override {}
    void awaitInput(double) override {}
    bool takeCloseRequest() override {
        if (next_ >= closeBefore.size() || !closeBefore[next_] || closeTaken_ == next_ + 1) return false;
        closeTaken_ = next_ + 1;
        return true;
    }
    bool terminateRequested() override { return false; }
    const Page* page() const { return page_; }

private:
    size_t next_ = 0, closeTaken_ = 0;
    bool insert_ = false;
    const Page* page_ = nullptr;
};

// A character a keyboard gives the field: the control keys the editor knows and printable codes.
bool typable(uint8_t c) {
    return c == kEnterCharacter || c == kBackspaceCharacter || c == kTabCharacter || c == kEscapeCharacter ||
           (c >= 32 && c != 127);
}

// The cells of the field show the text, padded with blanks (any colour on black).
void requireShown(const Page& page, const std::string& text, int maxLength, int column, int row) {
    const std::string shown = text + std::string(static_cast<size_t>(maxLength) - text.size(), ' ');
    for (int i = 0; i < maxLength; ++i) {
        const unsigned char* glyph = glyphRows(static_cast<uint8_t>(shown[static_cast<size_t>(i)]));
        const int x0 = kCellWidth * (column - 1 + i), y0 = kCellHeight * (row - 1);
        for (int y = 0; y < kCellHeight; ++y)
            for (int x = 0; x < kCellWidth; ++x) {
                const bool lit = page[static_cast<size_t>(y0 + y) * kScreenWidth + x0 + x] != 0;
                REQUIRE(lit == (((glyph[y] << x) & 0x80) != 0));
            }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const int maxLength = 1 + data[0] % 16;
    const bool deferClose = data[0] & 0x80;
    const int column = 1 + data[1] % (81 - maxLength), row = 1 + data[2] % 25;
    size_t at = 4;
    std::string initial;
    for (; at < size && initial.size() < static_cast<size_t>(data[3] % 20); ++at)
        initial += static_cast<char>(isControlCode(data[at]) ? '?' : data[at]);

    KeysDevice device;
    std::string typed;     // every character the keys typed
    bool editing = false;  // a key that may change the text
    for (; at < size; ++at) {
        if (data[at] == 0) {
            if (++at >= size) break;
            if (data[at] == 0) {
                device.closeBefore.resize(device.keys.size() + 1);
                device.closeBefore.back() = true;
                continue;
            }
            device.keys.push_back({true, 0, data[at]});
            editing = editing || data[at] == scan::kDelete;
        } else if (typable(data[at])) {
            device.keys.push_back({true, data[at], 0});
            if (data[at] != kEnterCharacter) editing = true;
            if (data[at] != kEnterCharacter && data[at] != kBackspaceCharacter) typed += static_cast<char>(data[at]);
        }
    }

    auto ctx = std::make_unique<Context>(device);
    ctx->platform.deferClose = deferClose;
    std::string text;
    try {
        text = editField(*ctx, initial, maxLength, column, row);
    } catch (const ProgramEnd&) {
        REQUIRE(!deferClose);
        return 0;
    }
    REQUIRE(text.size() <= static_cast<size_t>(maxLength));
    for (const char c : text) REQUIRE(initial.find(c) != std::string::npos || typed.find(c) != std::string::npos);
    if (!editing && initial.size() <= static_cast<size_t>(maxLength)) REQUIRE(text == initial);
    REQUIRE(ctx->platform.textColour == 15);
    REQUIRE(device.page() != nullptr);
    requireShown(*device.page(), text, maxLength, column, row);
    requireTestFileName(testFileNameFromField(text), NameFrom::Typed);
    const int16_t count = countFromText(text);
    REQUIRE(count >= kMinQuestionCount && count <= kMaxQuestionCount);
    return 0;
}
