// The browser's program: the page's address says what to open (?lang=, ?test=, ?plan=, ?seed=),
// the page's memory which voice to play in,
// or the page once it opened a class's assignment, to which it sends each finished pass;
// the teacher's files live in the browser's storage, mounted at kFilesDirectory; the pictures
// come with the page into kPicturesDirectory.

#include <cmath>
#include <memory>
#include <string>

#include "shell/startup.h"
#include "web/browser.h"
#include "web/page_options.h"
#include "web/web_device.h"

namespace {

constexpr const char* kFilesDirectory = "/korvex";
constexpr const char* kPicturesDirectory = "/pictures";
}  // namespace

int main() {
    const PageOptions options = pageOptions(browser::parameter, browser::language());
    browser::PageBrowser page;
    auto device = std::make_unique<WebDevice>(page);
    ProgramOptions program;
    program.commandTail = options.testName;
    if (!std::isnan(options.seed)) program.seed = options.seed;
    program.directory = kFilesDirectory;
    program.dataDirectories = {kPicturesDirectory};
    program.pupilName = options.pupil;
    program.languageAsked = options.language;
    program.voiceAsked = voiceFromName(browser::rememberedVoice());
    program.givenPlan = options.givenPlan;
    program.fileWritten = [](const std::string& path) { browser::syncStorage(path); };
    program.passFinished = [](const FinishedPass& pass) { return browser::passFinished(pass); };
    auto ctx = std::make_unique<Context>(*device, std::move(program));
    const int status = runProgram(*ctx);
    browser::programEnded(status);
    return status;
}
