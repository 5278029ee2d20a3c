#include "headless/output_file.h"

#include <cstdint>
#include <vector>

#include "platform/files.h"

std::string writeOutputFile(const std::string& path, std::string_view bytes) {
    // A screenshot or a tone list can be made again: it is not synced before its rename.
    return replaceFileSaying(path, std::vector<uint8_t>(bytes.begin(), bytes.end()), 0666, Durability::Regenerable);
}
