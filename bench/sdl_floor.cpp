// What any program on this machine's SDL2 takes to show its first picture, for comparison with
// korvex (not a part of it): the window korvex opens (960x720, hidden until its picture is in
// it, drawn through its surface, no renderer), a picture put into it, then it waits until it is
// closed or ended. Like korvex it keeps libX11's compose table in a cache of its own under the
// home (XCOMPOSECACHE), so that its warm start is measured as korvex's is.
//
//   bench/run.sh --compare build/korvex_sdl_floor build/korvex [PAIRS]

#include <SDL.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string>

int main() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/' && std::string(home) != "/") {
        const std::string cache = std::string(home) + "/.cache", own = cache + "/korvex-sdl-floor";
        ::mkdir(cache.c_str(), 0700);
        if (::mkdir(own.c_str(), 0700) == 0 || errno == EEXIST) ::setenv("XCOMPOSECACHE", own.c_str(), 0);
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("korvex_sdl_floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960,
                                          720, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface) return 1;
    // Two colours side by side, so that the picture is told from an empty window.
    for (int y = 0; y < surface->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x) row[x] = x < surface->w / 2 ? 0xFFFFFFFFu : 0xFF0000AAu;
    }
    SDL_ShowWindow(window);
    SDL_UpdateWindowSurface(window);
    SDL_Event event;
    while (SDL_WaitEvent(&event) && event.type != SDL_QUIT) {}
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
