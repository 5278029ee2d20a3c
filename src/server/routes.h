#pragma once
// How the API and the teacher's pages name their routes: a pattern whose {id} parts match one
// id each, and handlers that take the server's shared record.

#include <string>
#include <string_view>

#include <httplib.h>

#include "server/app.h"

// The library's path expression for a pattern such as "/api/v1/classes/{id}".
std::string route(std::string_view pattern);

using AppHandler = void (*)(App&, const httplib::Request&, httplib::Response&);

// The library's handler that calls handler with app.
httplib::Server::Handler boundTo(App& app, AppHandler handler);
