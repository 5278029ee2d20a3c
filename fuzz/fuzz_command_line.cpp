// Feeds arbitrary arguments (the input cut at its NUL bytes) to the command line, and its tail
// to the test file's name: an option is refused with a message, and the name is one the
// program may open and save in the current directory.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "fuzz/fuzz_checks.h"
#include "shell/startup.h"
#include "teacher/plan_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) args.emplace_back();
        else args.back() += static_cast<char>(data[i]);
    }
    const std::string joined(reinterpret_cast<const char*>(data), size);
    // The name rule itself never leads out of the directory, whatever it is given; a name that
    // cuts to nothing is no name.
    const std::string mas = masFileName(joined);
    REQUIRE(mas.empty() || (mas.size() > 4 && mas.substr(mas.size() - 4) == ".MAS" && mas.front() != '.' &&
                            mas.find_first_of("/\\") == std::string::npos));
    CommandLine cl;
    try {
        cl = parseCommandLine(args);
    } catch (const CommandLineError& e) {
        REQUIRE(!e.message.empty());
        return 0;
    }
    REQUIRE(!cl.seed || std::isfinite(*cl.seed));
    requireTestFileName(testFileNameFrom(cl.tail), NameFrom::CommandLine);
    return 0;
}
