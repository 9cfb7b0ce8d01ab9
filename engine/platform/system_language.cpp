/*
 * Turns the locale settings of the environment into an English language name through one fixed
 * table. DetectSystemLanguage picks the variable and hands its text to LanguageOfLocale, which
 * looks up the code; IsKnownLanguage searches the same table by name. A code that the table lacks
 * comes out as kUnknownLanguage.
 */
#include "engine/platform/system_language.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <utility>

namespace engine {
namespace {

// ISO 639-1 codes and the English names the device reports for them.
constexpr std::pair<std::string_view, std::string_view> kLanguages[] = {
    {"af", "Afrikaans"},  {"ar", "Arabic"},        {"be", "Belarusian"}, {"bg", "Bulgarian"},
    {"ca", "Catalan"},    {"cs", "Czech"},         {"da", "Danish"},     {"de", "German"},
    {"el", "Greek"},      {"en", "English"},       {"es", "Spanish"},    {"et", "Estonian"},
    {"eu", "Basque"},     {"fi", "Finnish"},       {"fo", "Faroese"},    {"fr", "French"},
    {"he", "Hebrew"},     {"hu", "Hungarian"},     {"id", "Indonesian"}, {"is", "Icelandic"},
    {"it", "Italian"},    {"ja", "Japanese"},      {"ko", "Korean"},     {"lt", "Lithuanian"},
    {"lv", "Latvian"},    {"nb", "Norwegian"},     {"nl", "Dutch"},      {"nn", "Norwegian"},
    {"no", "Norwegian"},  {"pl", "Polish"},        {"pt", "Portuguese"}, {"ro", "Romanian"},
    {"ru", "Russian"},    {"sh", "SerboCroatian"}, {"sk", "Slovak"},     {"sl", "Slovenian"},
    {"sv", "Swedish"},    {"th", "Thai"},          {"tr", "Turkish"},    {"uk", "Ukrainian"},
    {"vi", "Vietnamese"}, {"zh", "Chinese"},
};

}  // namespace

std::string LanguageOfLocale(std::string_view locale) {
  // "ll[_CC][.charset][@modifier]": the language is the leading letters.
  size_t end = 0;
  while (end < locale.size() && std::isalpha(static_cast<unsigned char>(locale[end]))) ++end;
  // For "pt_BR.UTF-8" the scan stops at the underscore with end at 2, leaving "pt". Lowercasing
  // lets "DE_de" match as well, since the table is in lower case.
  std::string code(locale.substr(0, end));
  std::transform(code.begin(), code.end(), code.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& [iso, name] : kLanguages)
    if (code == iso) return std::string(name);
  return std::string(kUnknownLanguage);
}

std::string DetectSystemLanguage() {
  // The first variable that is set and not empty decides alone: LC_ALL=C with LANG=de_DE gives
  // "Unknown", not "German".
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* value = std::getenv(variable); value && *value) return LanguageOfLocale(value);
  return std::string(kUnknownLanguage);
}

// Compares whole names with case, so "german" fails, and so does "Unknown", which is no table
// entry.
bool IsKnownLanguage(std::string_view name) {
  return std::any_of(std::begin(kLanguages), std::end(kLanguages),
                     [&](const auto& l) { return l.second == name; });
}

}  // namespace engine
