// korvex-image IN OUT: converts a PNG to one of the program's image files, or back.
#include <iostream>
#include <string>

#include "tools/image_tool.h"

int main(int argc, char** argv) {
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::cout << kImageToolUsage;
        return 0;
    }
    if (argc != 3) {
        std::cerr << kImageToolUsage;
        return 2;
    }
    return runImageTool(argv[1], argv[2], std::cerr);
}
