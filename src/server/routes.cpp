/*
 * Expands {id} in route patterns into one capturing group and binds plain handler functions to the
 * shared App, which must outlive the handlers returned.
 */
#include "server/routes.h"

namespace {

constexpr std::string_view kId = "([A-Za-z0-9_-]{1,64})";

}  // namespace

std::string route(std::string_view pattern) {
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern.substr(i, 4) == "{id}") {
            out += kId;
            // The loop's own ++i skips the fourth character.
            i += 3;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

httplib::Server::Handler boundTo(App& app, AppHandler handler) {
    return [&app, handler](const httplib::Request& req, httplib::Response& res) { handler(app, req, res); };
}
