#pragma once
// Passwords, session tokens and the server's random names, all from libsodium.

#include <cstddef>
#include <optional>
#include <string>

// A new password has so many bytes at least.
constexpr size_t kShortestPassword = 8;

// Starts libsodium; false when it cannot (no source of randomness).
bool startSecrets();

// The Argon2id hash of a password in libsodium's string form; "" when memory is short.
std::string passwordHash(const std::string& password);
bool passwordMatches(const std::string& hash, const std::string& password);
// Takes the time a real check takes, for a login that does not exist.
void passwordCheckWithoutHash(const std::string& password);

// A session token: 256 random bits, URL-safe base64, and the hash under which it is kept.
std::string newSessionToken();
std::string tokenHash(const std::string& token);
// The form token of a session: a keyed hash of its token, shown in the session's forms.
std::string formToken(const std::string& sessionToken);
bool sameSecret(const std::string& a, const std::string& b);

// A random name for a class, an assignment, a pupil or a pass: 16 lowercase letters and digits.
std::string newId();
// A class's join code: six capital letters and digits, none that reads as another (no 0/O, 1/I/L).
std::string newJoinCode();
// "K7MQ2X" shown as "K7M-Q2X".
std::string shownJoinCode(const std::string& code);
// A code as typed: blanks and "-" dropped, small letters made capital; none when anything else
// is left or it is not six long.
std::optional<std::string> typedJoinCode(const std::string& typed);
