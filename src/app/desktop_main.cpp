#include "app/desktop_main.h"

#include <cmath>
#include <iostream>
#include <memory>
#include <thread>

#include "app/stop_signals.h"
#include "desktop/desktop_device.h"
#include "desktop/window_opening.h"
#include "shell/startup.h"

namespace {

// The program's context, made and started up (startUp: the language, the pictures, the title
// page) on a thread of its own while this one opens the window (window_opening.h); what either
// threw is rethrown here once both are done. That thread starts once the display is connected
// (DesktopDevice::connectDisplay says why).
std::unique_ptr<Context> openWhileStarting(DesktopDevice& desktop, OpeningWindowDevice& opening,
                                           const CommandLine& cl) {
    desktop.connectDisplay();
    std::unique_ptr<Context> ctx;
    std::exception_ptr startFailure;
    std::thread starting([&] {
        try {
            ctx = std::make_unique<Context>(opening, programOptions(cl));
            startUp(*ctx, ctx->options.commandTail, ctx->options.seed ? *ctx->options.seed : NAN);
        } catch (...) {
            startFailure = std::current_exception();
        }
    });
    std::exception_ptr openFailure;
    try {
        desktop.openWindow();
    } catch (...) {
        openFailure = std::current_exception();
    }
    opening.opened(openFailure);
    starting.join();
    if (openFailure) std::rethrow_exception(openFailure);
    if (startFailure) std::rethrow_exception(startFailure);
    return ctx;
}

}  // namespace

int runDesktopCommand(const CommandLine& cl) {
    auto desktop = std::make_unique<DesktopDevice>(DesktopDevice::WindowLater{});
    // From here on SIGTERM, SIGINT and SIGHUP end the program at once with status 0 (one that
    // comes while the window opens, as soon as it is open). Destroyed before the device.
    StopSignals signals;
    auto opening = std::make_unique<OpeningWindowDevice>(*desktop);
    std::unique_ptr<Context> ctx;
    try {
        ctx = openWhileStarting(*desktop, *opening, cl);
    } catch (const DesktopError& e) {
        std::cerr << "korvex: " << e.what() << "\n(korvex --headless runs without a window)\n";
        return 1;
    } catch (const ProgramEnd& end) {
        return end.exitStatus;
    }
    DesktopDevice& d = *desktop;
    signals.passTo([&d] { d.requestTerminate(); });
    const int status = runStartedProgram(*ctx);
    signals.passTo({});
    ctx.reset();
    return status;
}
