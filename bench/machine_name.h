#pragma once
// The processor the benchmarks ran on, as /proc/cpuinfo names it.

#include <fstream>
#include <string>

inline std::string machineName() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    return "unknown CPU";
}
