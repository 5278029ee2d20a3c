#pragma once
// The account the program runs under.

#include <string>

// The login name of the account of the effective user; else $LOGNAME, else $USER, else the
// user's number.
std::string loginName();
