// The page's questions to the program (site/korvex-page.js asks them through the module's
// exports): the names of the plan's file and of what the page offers to download, by the
// program's own rules, so that the page holds none of its own. Each writes a UTF-8 name and
// its end into out (size bytes) and returns the name's length in bytes: 0 when there is none,
// -1 when it is too long to be a file's name, -2 when out cannot hold it.

#include <emscripten.h>

#include <cstring>
#include <string>

#include "web/page_options.h"

namespace {

int written(const std::string& name, char* out, int size) {
    if (size <= 0 || name.size() >= static_cast<size_t>(size)) return -2;
    std::memcpy(out, name.c_str(), name.size() + 1);
    return static_cast<int>(name.size());
}

}  // namespace

extern "C" {

// The plan's file that a page with these ?test= and ?plan= values opens (or an imported
// file's name, with no plan).
EMSCRIPTEN_KEEPALIVE int korvex_plan_file_name(const char* test, const char* plan, char* out, int size) {
    return written(planFileNameOf(test ? test : "", plan ? plan : ""), out, size);
}

// The name under which the page offers the plan's file planFile, or its results when results
// is not 0.
EMSCRIPTEN_KEEPALIVE int korvex_download_name(const char* planFile, int results, char* out, int size) {
    const DownloadName d = downloadName(planFile ? planFile : "", results != 0);
    return d.tooLong ? -1 : written(d.name, out, size);
}

}
