/*
 * Wraps libsodium for password hashes, session and form tokens, ids and join codes. startSecrets
 * must succeed before the other functions are used. A session token is random; tokenHash and
 * formToken both derive from it through keyedHash, each with its own key, so the two values
 * differ. shownJoinCode splits a join code for display, and typedJoinCode undoes that on input.
 */
#include "server/secrets.h"

#include <string_view>

#include <sodium.h>

namespace {

// Argon2id at OWASP's recommended cost for a server: 2 passes over 19 MiB.
constexpr unsigned long long kPasswordPasses = 2;
constexpr size_t kPasswordMemory = 19u << 20;

constexpr std::string_view kIdLetters = "abcdefghijkmnpqrstuvwxyz23456789";
constexpr std::string_view kCodeLetters = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
constexpr size_t kCodeLength = 6;

std::string randomText(std::string_view letters, size_t length) {
    std::string out;
    for (size_t i = 0; i < length; ++i) out += letters[randombytes_uniform(static_cast<uint32_t>(letters.size()))];
    return out;
}

std::string base64(const unsigned char* bytes, size_t size) {
    std::string out(sodium_base64_encoded_len(size, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes, size, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    // The encoded length includes the final NUL, which is cut off here: 32 bytes leave 43
    // characters.
    out.resize(out.find('\0'));
    return out;
}

std::string keyedHash(const std::string& text, std::string_view key) {
    unsigned char out[crypto_generichash_BYTES];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                       reinterpret_cast<const unsigned char*>(key.data()), key.size());
    return base64(out, sizeof out);
}

}  // namespace

bool startSecrets() {
    return sodium_init() >= 0;
}

std::string passwordHash(const std::string& password) {
    char out[crypto_pwhash_STRBYTES];
    // An empty result means hashing failed, for instance for lack of memory, so callers must test
    // for it.
    if (crypto_pwhash_str(out, password.data(), password.size(), kPasswordPasses, kPasswordMemory) != 0) return "";
    return out;
}

bool passwordMatches(const std::string& hash, const std::string& password) {
    // The hash string carries its own salt and cost, so older hashes still verify after the
    // constants change.
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

// Does the work of a password check and discards the result, so that having no hash to compare
// takes about as long; its costs must stay equal to passwordHash's.
void passwordCheckWithoutHash(const std::string& password) {
    unsigned char out[32];
    unsigned char salt[crypto_pwhash_SALTBYTES] = {};
    (void)!crypto_pwhash(out, sizeof out, password.data(), password.size(), salt, kPasswordPasses, kPasswordMemory,
                         crypto_pwhash_ALG_ARGON2ID13);
}

std::string newSessionToken() {
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    return base64(bytes, sizeof bytes);
}

std::string tokenHash(const std::string& token) {
    return keyedHash(token, "korvex-session");
}

std::string formToken(const std::string& sessionToken) {
    return keyedHash(sessionToken, "korvex-form");
}

bool sameSecret(const std::string& a, const std::string& b) {
    // Sizes come first because sodium_memcmp reads a.size() bytes from both, in a time that does
    // not depend on where they differ.
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string newId() {
    return randomText(kIdLetters, 16);
}

std::string newJoinCode() {
    return randomText(kCodeLetters, kCodeLength);
}

std::string shownJoinCode(const std::string& code) {
    if (code.size() != kCodeLength) return code;
    return code.substr(0, 3) + "-" + code.substr(3);
}

std::optional<std::string> typedJoinCode(const std::string& typed) {
    std::string code;
    for (char c : typed) {
        if (c == ' ' || c == '-') continue;
        // Capitals before the lookup: "abc-234" gives "ABC234", while O or 0 is refused rather
        // than guessed.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (kCodeLetters.find(c) == std::string_view::npos) return std::nullopt;
        code += c;
    }
    if (code.size() != kCodeLength) return std::nullopt;
    return code;
}
