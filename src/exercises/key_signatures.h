#pragma once
// The key-signature exercise's parts: the level's lists, the key names, the signatures and
// their two large signs.

#include <array>
#include <cstdint>
#include <string>

#include "platform/context.h"

constexpr int kKeyCount = 16;  // keys 1..16; 1 and 16 are both C major / A minor

// Which columns a level asks for, how many keys its lists hold (n) and the first key (b):
// the lists hold the keys b .. b + n - 1 and each question's key is one of them.
struct KeyLevel {
    bool major = false;
    bool minor = false;
    int count = 0;
    int firstKey = 0;
};
KeyLevel keyLevel(int level);

// Rows 1..15 of each column: the key shown at that row, 0 where the column holds none.
struct KeyLists {
    std::array<int16_t, 16> major{};
    std::array<int16_t, 16> minor{};
};
// Puts the level's keys at random rows of each column in use, drawing rows with randomBelow.
KeyLists shuffleKeyLists(Context& ctx, const KeyLevel& level);

// The major (or minor) name of key 1..16 in the language, padded to one width: 3 characters
// in English, 5 in French, 7 (major) and 8 (minor) in German.
std::string majorKeyName(Language language, int key);
std::string minorKeyName(Language language, int key);

// The staff positions (digits) of the key's signs in writing order, and whether they are
// sharps: keys 2..8 sharps, 9..15 flats, 1 and 16 none.
std::string keySignatureDigits(int key);
bool keyHasSharps(int key);

// The large red signs of a signature.
void drawKeySharp(Context& ctx, int x, int y);
void drawKeyFlat(Context& ctx, int x, int y);
// Clears the signature area, draws its staff and the key's signature on it.
void drawKeySignature(Context& ctx, int key);
