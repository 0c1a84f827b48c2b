// Text encodings of the tools: game names decoded from the game's code page
// (iconv on Linux, the Windows conversion functions on Windows) into the
// process's encoding, and narrow paths to std::filesystem paths and back.
#include "standin/encoding.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace standin {

namespace {

// The name comparisons below expect upper case, so callers pass encoding names through here first.
// The cast matters: toupper is undefined for a negative char, which a byte above 0x7F can be.
std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Compares exactly, so `name` must already have gone through upper().
bool isShiftJisName(const std::string& name) {
    return name == "SHIFT_JIS" || name == "SHIFT-JIS" || name == "SJIS" || name == "MS_KANJI" ||
           name == "CSSHIFTJIS" || name == "WINDOWS-31J" || name == "CP932" || name == "MS932";
}

// `text` as UTF-8 when it is valid UTF-8 (no overlong forms, no surrogates,
// nothing past U+10FFFF).
std::optional<std::u32string> fromUtf8(std::string_view text) {
    // Empty input gives an empty string rather than nullopt, so guessEncoding answers "UTF-8" for
    // it.
    std::u32string out;
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        char32_t c = 0;
        // The smallest code point that needs this many bytes; anything below it is an overlong
        // form. C0 80, for instance, decodes to 0, which is under 0x80, and is refused.
        char32_t least = 0;
        if (b < 0x80) {
            length = 1, c = b;
        } else if ((b & 0xE0) == 0xC0) {
            length = 2, c = b & 0x1F, least = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            length = 3, c = b & 0x0F, least = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            length = 4, c = b & 0x07, least = 0x10000;
        } else {
            // A continuation byte (0x80 to 0xBF) where a character should start, or 0xF8 and
            // above.
            return std::nullopt;
        }
        // A sequence cut off by the end of the text. Checked before the loop, which reads up to i
        // + length - 1.
        if (text.size() - i < length) return std::nullopt;
        for (size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            // Each continuation byte adds six bits: E3 81 82 starts as 3, becomes 0xC1, then
            // 0x3042.
            c = (c << 6) | (next & 0x3F);
        }
        // The upper limit is still needed here, since leads 0xF5 to 0xF7 pass the mask above and
        // F4 can also run past 0x10FFFF.
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
        out.push_back(c);
        i += length;
    }
    return out;
}

// The inverse of fromUtf8, called only by the toLocal of the non-Windows build, hence
// maybe_unused.
[[maybe_unused]] std::optional<std::string> toUtf8(const std::u32string& text) {
    std::string out;
    for (const char32_t c : text) {
        // A NUL is refused along with what UTF-8 cannot hold; decodeName then gives nullopt and
        // localName falls back to the raw bytes.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || c == 0) return std::nullopt;
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // U+3042 comes out as E3 81 82: 3 from the top bits, then 1 and 2 from the two groups
            // of six.
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

#ifdef _WIN32

// The Windows code page of an encoding name; 0 when there is none.
UINT codePageOf(std::string_view name) {
    const std::string n = upper(name);
    if (n == "UTF-8" || n == "UTF8") return CP_UTF8;
    // Must come before the prefix loop: "WINDOWS-31J" would leave "31J" there, which is not a
    // number, and give 0.
    if (isShiftJisName(n)) return 932;
    if (n == "LATIN1" || n == "LATIN-1") return 28591;
    if (n == "EUC-JP") return 20932;
    if (n == "GBK" || n == "GB2312") return 936;
    if (n == "BIG5") return 950;
    if (n == "EUC-KR" || n == "UHC") return 949;
    std::string digits;
    for (const char* prefix : {"WINDOWS-", "CP", "ISO-8859-"}) {
        if (n.rfind(prefix, 0) == 0) {
            digits = n.substr(std::strlen(prefix));
            if (std::string_view(prefix) == "ISO-8859-" && !digits.empty() && digits.size() <= 2 &&
                std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return UINT(28590 + std::stoi(digits));
            break;
        }
    }
    // At most five digits, which also keeps stoul from overflowing.
    if (digits.empty() || digits.size() > 5 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    const UINT page = UINT(std::stoul(digits));
    return IsValidCodePage(page) ? page : 0;
}

// Converts in two calls, the first only measuring. `ok` tells a failure from an empty text, as
// both return an empty string.
std::wstring wideOf(std::string_view text, UINT page, DWORD flags, bool& ok) {
    ok = true;
    // MultiByteToWideChar fails on a length of zero, so an empty text is answered here as a
    // success.
    if (text.empty()) return {};
    // Over 1,048,576 bytes counts as a failure; below that the size fits the int the call takes.
    if (text.size() > size_t(1) << 20) return ok = false, std::wstring();
    const int length = MultiByteToWideChar(page, flags, text.data(), int(text.size()), nullptr, 0);
    if (length <= 0) return ok = false, std::wstring();
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(page, flags, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

// `wide` in the ANSI code page; nullopt when a character has no form there.
std::optional<std::string> ansiOf(const std::wstring& wide) {
    if (wide.empty()) return std::string();
    const UINT page = GetACP();
    BOOL usedDefault = FALSE;
    // Without WC_NO_BEST_FIT_CHARS Windows would swap in a similar letter and the name would
    // silently change. For UTF-8 the call fails if given this flag or a used-default pointer, so
    // both are dropped.
    const DWORD flags = page == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL* used = page == CP_UTF8 ? nullptr : &usedDefault;
    const int length = WideCharToMultiByte(page, flags, wide.data(), int(wide.size()), nullptr, 0, nullptr, used);
    // The measuring call already reports whether a character had to be replaced, so nothing lossy
    // is returned.
    if (length <= 0 || usedDefault) return std::nullopt;
    std::string out(size_t(length), '\0');
    WideCharToMultiByte(page, flags, wide.data(), int(wide.size()), out.data(), length, nullptr, nullptr);
    return out;
}

std::optional<std::u32string> toUnicode(std::string_view bytes, std::string_view encoding) {
    const UINT page = codePageOf(encoding);
    if (page == 0) return std::nullopt;
    bool ok = false;
    // MB_ERR_INVALID_CHARS makes malformed bytes fail instead of turning into replacement
    // characters; guessEncoding relies on that to rule out Shift-JIS.
    const std::wstring wide = wideOf(bytes, page, MB_ERR_INVALID_CHARS, ok);
    if (!ok) return std::nullopt;
    std::u32string out;
    for (size_t i = 0; i < wide.size(); ++i) {
        const char32_t c = char32_t(wide[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A
            // lone surrogate is passed on as it is, and toLocal refuses it.
            out.push_back(0x10000 + ((c - 0xD800) << 10) + (char32_t(wide[i + 1]) - 0xDC00));
            ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::optional<std::string> toLocal(const std::u32string& text) {
    std::wstring wide;
    for (const char32_t c : text) {
        if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
        if (c >= 0x10000) {
            // Splits what UTF-16 cannot hold in one unit: 0x1F600 less 0x10000 is 0xF600, giving
            // D83D and DE00.
            wide.push_back(wchar_t(0xD800 + ((c - 0x10000) >> 10)));
            wide.push_back(wchar_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            wide.push_back(wchar_t(c));
        }
    }
    return ansiOf(wide);
}

#else

// The iconv name of an encoding: Shift-JIS in the games is Windows' code page
// 932 (its 0x5C is a backslash, and it has the NEC rows).
std::string iconvName(std::string_view name) {
    const std::string n = upper(name);
    if (isShiftJisName(n)) return "CP932";
    return n;
}

std::optional<std::u32string> toUnicode(std::string_view bytes, std::string_view encoding) {
    if (bytes.size() > size_t(1) << 20) return std::nullopt;
    // The byte order is named so that iconv writes no byte order mark and the loop below can
    // assemble the bytes low first on any machine.
    iconv_t cd = ::iconv_open("UTF-32LE", iconvName(encoding).c_str());
    if (cd == iconv_t(-1)) return std::nullopt;
    // A copy, because iconv takes a pointer to non-const input.
    std::vector<char> in(bytes.begin(), bytes.end());
    // Room for one code point per input byte, and some spare. Should it run out, iconv returns -1
    // and the result is nullopt.
    std::vector<char> out(bytes.size() * 4 + 16);
    char* inAt = in.data();
    size_t inLeft = in.size();
    char* outAt = out.data();
    size_t outLeft = out.size();
    // Invalid or cut-off input makes the first call return -1. The second, with no input, writes
    // out anything the converter still holds back.
    bool ok = ::iconv(cd, &inAt, &inLeft, &outAt, &outLeft) != size_t(-1) && inLeft == 0 &&
              ::iconv(cd, nullptr, nullptr, &outAt, &outLeft) != size_t(-1);
    ::iconv_close(cd);
    if (!ok) return std::nullopt;
    std::u32string text;
    const size_t produced = out.size() - outLeft;
    for (size_t i = 0; i + 4 <= produced; i += 4) {
        const auto byte = [&](size_t k) { return char32_t(static_cast<unsigned char>(out[i + k])); };
        text.push_back(byte(0) | (byte(1) << 8) | (byte(2) << 16) | (byte(3) << 24));
    }
    return text;
}

std::optional<std::string> toLocal(const std::u32string& text) { return toUtf8(text); }

#endif

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The gap from 0xA0 to 0xDF matters: 0xA1 to 0xDF are single-byte half-width katakana. Leads from
// 0xF0 are included so that widths stay right, though looksJapanese rejects the user-defined
// characters some of them give.
bool isShiftJisLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool isAsciiLetter(unsigned char b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

// Whether `bytes`, decoded as Shift-JIS into `text`, look like Japanese (see guessEncoding).
bool looksJapanese(std::string_view bytes, const std::u32string& text) {
    // Walks bytes and code points in step, one code point per one- or two-byte character; if they
    // drift apart, the answer is false. For 83 65 83 58 the characters are U+30C6 and U+30B9, so
    // both kana and twoInRow become true.
    bool doubleByte = false, kana = false, twoInRow = false, besideLetter = false;
    bool previousDouble = false;
    unsigned char previousByte = 0;
    size_t at = 0;
    for (const char32_t c : text) {
        if (at >= bytes.size()) return false;
        const unsigned char b = static_cast<unsigned char>(bytes[at]);
        const bool isDouble = isShiftJisLead(b);
        const size_t width = isDouble ? 2 : 1;
        if (bytes.size() - at < width) return false;
        if (b == 0x80 || b == 0xA0 || b >= 0xFD) return false;  // no Shift-JIS character (Windows maps some)
        if (isDouble) {
            if (c >= 0xE000 && c <= 0xF8FF) return false;  // user-defined characters
            doubleByte = true;
            // Hiragana and full-width katakana. Half-width katakana are single bytes and never
            // reach this branch.
            kana = kana || (c >= 0x3041 && c <= 0x30FF);
            twoInRow = twoInRow || previousDouble;
            const bool letterAfter = at + 2 < bytes.size() && isAsciiLetter(static_cast<unsigned char>(bytes[at + 2]));
            besideLetter = besideLetter || isAsciiLetter(previousByte) || letterAfter;
        }
        previousDouble = isDouble;
        // Zero after a double-byte character, because its second byte may look like a letter (0x65
        // is 'e') without being one.
        previousByte = isDouble ? 0 : b;
        at += width;
    }
    if (at != bytes.size()) return false;
    // Text without a double-byte character is never taken for Japanese, even if it decodes.
    return doubleByte && (kana || twoInRow || !besideLetter);
}

// Holds the one setting shared by setGameEncoding and gameEncoding; being a local static, it is
// built on first use, whatever the order of static initialisation.
std::string& encodingSetting() {
    static std::string setting;
    return setting;
}

}  // namespace

std::filesystem::path pathOf(std::string_view narrow) {
#ifdef _WIN32
    bool ok = false;
    std::wstring wide = wideOf(narrow, CP_ACP, 0, ok);
    return std::filesystem::path(wide);
#else
    return std::filesystem::path(narrow);
#endif
}

std::string textOf(const std::filesystem::path& path) {
#ifdef _WIN32
    return ansiOf(path.native()).value_or(path.string());
#else
    return path.string();
#endif
}

void printInProcessEncoding() {
#ifdef _WIN32
    // Zero means the console has not been switched yet; once it holds a page, further calls return
    // at once, so the page restored at exit is the one found first.
    static UINT before = 0;
    if (before != 0) return;
    before = GetConsoleOutputCP();
    if (before == 0 || !SetConsoleOutputCP(GetACP())) return;
    std::atexit([] { SetConsoleOutputCP(before); });
#endif
}

bool setGameEncoding(std::string_view name) {
    // Decoding one letter tests whether the platform knows the name. An empty name skips the test,
    // as it selects guessing.
    if (!name.empty() && !toUnicode("A", name)) return false;
    encodingSetting() = std::string(name);
    return true;
}

const std::string& gameEncoding() { return encodingSetting(); }

std::optional<std::string> decodeName(std::string_view bytes, std::string_view encoding) {
    // UTF-8 goes through the strict decoder here rather than the platform's, so both builds accept
    // the same bytes and agree with guessEncoding.
    const std::optional<std::u32string> text =
        upper(encoding) == "UTF-8" || upper(encoding) == "UTF8" ? fromUtf8(bytes) : toUnicode(bytes, encoding);
    if (!text) return std::nullopt;
    return toLocal(*text);
}

std::string guessEncoding(std::string_view bytes) {
    // UTF-8 is tried first because its multi-byte pattern is strict, while many such byte runs
    // would also decode as Shift-JIS.
    if (fromUtf8(bytes)) return "UTF-8";
    if (const std::optional<std::u32string> text = toUnicode(bytes, "Shift_JIS"); text && looksJapanese(bytes, *text))
        return "Shift_JIS";
    return "Windows-1252";
}

std::string localName(std::string_view bytes) {
    // Plain ASCII is returned untouched whatever the setting, so a byte 0x5C stays a backslash for
    // findFile to split on.
    if (isAscii(bytes)) return std::string(bytes);
    const std::string& setting = gameEncoding();
    return decodeName(bytes, setting.empty() ? guessEncoding(bytes) : setting).value_or(std::string(bytes));
}

}  // namespace standin
