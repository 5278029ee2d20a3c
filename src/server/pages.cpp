// The teacher's pages under /teacher.

#include "server/app.h"

void addTeacherPages(httplib::Server&, App&) {}
