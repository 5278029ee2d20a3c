// The page's questions to the program (site/korvex-page.js asks them through the module's
// exports), so that the page holds no rule of its own: the names of the plan's file and of what
// the page offers to download, the link of a plan, the page's language, where the picture and
// the arrow stand on the canvas, the PC keys of the browser's keys and the count of pictures.
// Those that answer a text write it in UTF-8 with its end into out (size bytes) and return its
// length in bytes: 0 when there is none, -1 when it is too long to be a file's name, -2 when out
// cannot hold it.
//
// The page asks the language, the keys and the count of pictures as soon as the module is
// instantiated, before its runtime starts: those answers touch no object that the program's
// start-up constructs.

#include <emscripten.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/frame_geometry.h"
#include "frontend/screen_frame.h"
#include "platform/images.h"
#include "web/page_keys.h"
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

// The ?test= value that opens the plan's file planFile.
EMSCRIPTEN_KEEPALIVE int korvex_test_name(const char* planFile, char* out, int size) {
    return written(testNameOfFile(planFile ? planFile : ""), out, size);
}

// The ?plan= value of a plan's file of count bytes.
EMSCRIPTEN_KEEPALIVE int korvex_plan_link(const uint8_t* bytes, int count, char* out, int size) {
    const std::vector<uint8_t> file(bytes, bytes + (bytes && count > 0 ? count : 0));
    return written(planLinkValue(file), out, size);
}

// The code ("fr", "en", "de") of the page's language for ?lang= asked and the browser's language.
EMSCRIPTEN_KEEPALIVE int korvex_page_language(const char* asked, const char* browserLanguage, char* out, int size) {
    return written(
        std::string(languageCode(pageLanguage(asked ? asked : "", browserLanguage ? browserLanguage : ""))), out,
        size);
}

// The picture on a canvas of width x height, the pointer on page pixel (pointerX, pointerY):
// out[0..3] the picture's place (x, y, w, h); out[4..5] the whole factors the page is enlarged by
// before it is smoothed to its place (0 0: not enlarged, drawn as it is); out[6..9] the arrow's
// place (x, y, w, h).
EMSCRIPTEN_KEEPALIVE void korvex_frame(int width, int height, int pointerX, int pointerY, int* out) {
    const FrameRect r = fitPicture(width, height);
    int fx = 0, fy = 0;
    enlargement(r.w, r.h, fx, fy);
    const FrameRect arrow = frontend::arrowPlace(r, pointerX, pointerY);
    const int values[] = {r.x, r.y, r.w, r.h, fx, fy, arrow.x, arrow.y, arrow.w, arrow.h};
    std::memcpy(out, values, sizeof values);
}

// The PcKey that the browser's key code gives (0: none, the key types text or is not read).
EMSCRIPTEN_KEEPALIVE int korvex_pc_key(const char* code, int numLock) {
    return static_cast<int>(pcKeyOfCode(code ? code : "", numLock != 0));
}

// How many picture files the page brings: KORVEX1.KVX onwards.
EMSCRIPTEN_KEEPALIVE int korvex_picture_files() {
    return kPictureFiles;
}
}
