#include "desktop/desktop_main.h"

#include <cmath>
#include <iostream>
#include <memory>

#include "app/data_directories.h"
#include "desktop/desktop_device.h"
#include "shell/startup.h"

int runDesktopCommand(const CommandLine& cl) {
    std::unique_ptr<DesktopDevice> device;
    try {
        device = std::make_unique<DesktopDevice>();
    } catch (const DesktopError& e) {
        std::cerr << "korvex: " << e.what() << "\n(korvex --headless runs without a window)\n";
        return 1;
    }
    auto ctx = std::make_unique<Context>(*device);
    ctx->platform.dataDirectories = programDataDirectories();
    ctx->platform.pupilName = pupilName(cl);
    device->watchCloseDeferral(&ctx->platform.deferClose);
    const int status = runProgram(*ctx, cl.tail, cl.seed ? *cl.seed : NAN);
    device->watchCloseDeferral(nullptr);
    ctx.reset();
    return status;
}
