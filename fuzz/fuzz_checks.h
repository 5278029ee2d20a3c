#pragma once
// What the fuzz targets require of what they see: a failed requirement stops the run as a
// crash does, so that libFuzzer keeps the input.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/font.h"

#define REQUIRE(condition) requireThat((condition), #condition, __FILE__, __LINE__)

inline void requireThat(bool holds, const char* condition, const char* file, int line) {
    if (holds) return;
    std::fprintf(stderr, "%s:%d: requirement failed: %s\n", file, line, condition);
    std::abort();
}

// Where a test file's name came from: typed in the name field, or given on the command line
// (where a character such as the pilcrow, whose code page 437 code 20 is also that of a control
// key, is just a character of the name: it is drawn as its glyph and no key typed it).
enum class NameFrom { Typed, CommandLine };

// A test file's name as the program makes it from a typed or given name (UTF-8): empty, or a
// plain visible ".MAS" file of the current directory whose name holds no blank, no control
// byte and, when typed, nothing a control key typed.
inline void requireTestFileName(std::string_view name, NameFrom from) {
    if (name.empty()) return;
    REQUIRE(name.size() > 4 && name.substr(name.size() - 4) == ".MAS");
    REQUIRE(name.front() != '.');
    REQUIRE(name.find_first_of("/\\ ") == std::string_view::npos);
    for (const char c : name) REQUIRE(!isControlCode(static_cast<unsigned char>(c)));
    if (from == NameFrom::CommandLine) return;
    for (const char32_t c : decodeUtf8(name)) {
        const int code = unicodeToCp437(c);
        REQUIRE(code < 0 || !isControlCode(code));
    }
}
