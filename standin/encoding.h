// standin/encoding.h: text encodings of the tools. Names in game files are
// bytes in the game's code page; paths and file names in narrow strings are in
// the process's own encoding. Here they are turned into each other, and
// narrow paths into std::filesystem paths and back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace standin {

// Narrow strings hold paths in the process's encoding: UTF-8 on Linux; on
// Windows the ANSI code page (UTF-8 in the tools, whose manifest asks for it;
// the system's in an ANSI program such as the stand-in runtime).
// std::filesystem on Windows would read a narrow string otherwise, so every
// narrow path becomes a path through pathOf and comes back through textOf.
std::filesystem::path pathOf(std::string_view narrow);
std::string textOf(const std::filesystem::path& path);

// On Windows: the console shows what the tool prints as the process's
// encoding (UTF-8 in the tools) until the tool ends; elsewhere nothing.
void printInProcessEncoding();

// The encoding that names in game files are taken to be in: empty (the
// default) guesses it for each name (see localName); otherwise an encoding
// name as iconv or Windows knows it ("Windows-1252", "Shift_JIS", "UTF-8",
// "CP1250", ...). False, and the setting unchanged, for a name that neither
// knows.
bool setGameEncoding(std::string_view name);
const std::string& gameEncoding();

// `bytes` decoded from `encoding` into the process's encoding; nullopt when
// they are not valid in it or the process's encoding cannot write a letter.
std::optional<std::string> decodeName(std::string_view bytes, std::string_view encoding);

// The encoding a game name is guessed to be in: "UTF-8" when it is valid
// UTF-8 (plain ASCII included); else "Shift_JIS" when it decodes cleanly as
// Shift-JIS (Windows code page 932) and looks Japanese: a double-byte
// character that is kana, or two in a row, or none beside a Latin letter (a
// Windows-1252 "Häuser" decodes as "H", a kanji, "ser"); else
// "Windows-1252".
std::string guessEncoding(std::string_view bytes);

// A name from a game file (a graphic's name, a map's name) in the process's
// encoding, decoded from gameEncoding() or from the guess; the bytes as they
// are when they do not decode. What file lookups search for and what
// messages show.
std::string localName(std::string_view bytes);

}  // namespace standin
