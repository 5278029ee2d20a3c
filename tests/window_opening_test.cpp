// The title page drawn while the desktop's window opens: what needs no window passes at once,
// anything else waits for the window and fails as its opening failed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "desktop/desktop_device.h"
#include "desktop/window_opening.h"
#include "headless/headless_device.h"

namespace {

TEST(WindowOpening, WhatNeedsNoWindowPassesBeforeItIsOpen) {
    HeadlessDevice inner(std::string("wait 1000\n"));
    OpeningWindowDevice opening(inner);
    Page page{};
    opening.showPage(page, 1);
    opening.setPointerVisible(false);
    EXPECT_GE(opening.clockSeconds(), 0.0);
    opening.opened(nullptr);
}

TEST(WindowOpening, InputWaitsUntilTheWindowIsOpen) {
    HeadlessDevice inner(std::string("wait 1000\n"));
    OpeningWindowDevice opening(inner);
    std::atomic<bool> open{false};
    std::atomic<bool> openWhenRead{false};
    std::thread starting([&] {
        opening.readPointer();
        openWhenRead = open.load();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    open = true;
    opening.opened(nullptr);
    starting.join();
    EXPECT_TRUE(openWhenRead);
    // Once open, every call passes as it is.
    EXPECT_FALSE(opening.takeKey().available);
}

TEST(WindowOpening, AFailedOpeningFailsWhatWaitsForIt) {
    HeadlessDevice inner(std::string("wait 1000\n"));
    OpeningWindowDevice opening(inner);
    std::string failure;
    std::thread starting([&] {
        try {
            opening.takeKey();
        } catch (const DesktopError& e) {
            failure = e.what();
        }
    });
    opening.opened(std::make_exception_ptr(DesktopError("cannot open a window: no display")));
    starting.join();
    EXPECT_EQ(failure, "cannot open a window: no display");
    EXPECT_THROW(opening.idle(1.0), DesktopError);
}

}  // namespace
