#pragma once
// The device's language as an English name ("English", "German", ...), the
// way the system's own language setting names it. On the desktop it comes
// from the locale environment (LC_ALL, then LC_MESSAGES, then LANG).
#include <string>
#include <string_view>

namespace engine {

// "Unknown" when the system names no language the table below knows.
inline constexpr std::string_view kUnknownLanguage = "Unknown";

// The language of a POSIX locale name: "de_DE.UTF-8" -> "German",
// "pt_BR" -> "Portuguese", "C" or "" -> "Unknown".
std::string LanguageOfLocale(std::string_view locale);
// The first non-empty of LC_ALL, LC_MESSAGES and LANG, as a language.
std::string DetectSystemLanguage();
// Whether `name` is one of the English language names the device reports.
bool IsKnownLanguage(std::string_view name);

}  // namespace engine
