// Feeds arbitrary bytes to the image-file reader and draws whatever it loaded.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "headless/headless_device.h"
#include "platform/graphics.h"
#include "platform/images.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static HeadlessDevice device;
    auto ctx = std::make_unique<Context>(device);
    if (size < 6) return 0;
    // The first bytes choose the start element and the place; the rest is the file.
    const int start = (data[0] | (data[1] << 8)) % (kImageBufferWords + 10) - 5;
    const int x = static_cast<int8_t>(data[2]) * 6, y = static_cast<int8_t>(data[3]) * 3;
    const auto mode = static_cast<PutMode>(data[4] % 3);
    const std::vector<uint8_t> file(data + 5, data + size);
    loadImageBytes(ctx->state, file, start);
    putImage(*ctx, x, y, start, mode);
    // Raw words too: putImage must never read past the buffer whatever the header says.
    for (size_t i = 0; i + 1 < file.size() && i / 2 < 8; i += 2)
        ctx->state.imageBuffer[kImageBufferWords - 8 + i / 2] = static_cast<uint16_t>(file[i] | (file[i + 1] << 8));
    putImage(*ctx, x, y, kImageBufferWords - 8, mode);
    return 0;
}
