#include "desktop/desktop_main.h"

#include <iostream>
#include <memory>

#include "app/stop_signals.h"
#include "desktop/desktop_device.h"
#include "shell/startup.h"

int runDesktopCommand(const CommandLine& cl) {
    std::unique_ptr<DesktopDevice> device;
    // From here on SIGTERM, SIGINT and SIGHUP end the program at once with status 0 (one
    // that comes while the window opens, as soon as it is open). Destroyed before the device.
    StopSignals signals;
    try {
        device = std::make_unique<DesktopDevice>();
    } catch (const DesktopError& e) {
        std::cerr << "korvex: " << e.what() << "\n(korvex --headless runs without a window)\n";
        return 1;
    }
    DesktopDevice& d = *device;
    signals.passTo([&d] { d.requestTerminate(); });
    auto ctx = std::make_unique<Context>(d, programOptions(cl));
    const int status = runProgram(*ctx);
    signals.passTo({});
    ctx.reset();
    return status;
}
