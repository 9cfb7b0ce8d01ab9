// Composite formats: literal text with numbered format items.
#include <cctype>
#include <cstdlib>

#include "framework/format/format.h"

namespace Quillon::Formatting {
namespace {

// Checked after every digit, so the running value stays far below the range of an int however many
// digits follow.
constexpr int kMaxAlignment = 1000;
constexpr size_t kMaxItemFormat = 256;

// Picks the writer by the type the argument holds. An empty argument writes nothing and still
// succeeds; booleans and text ignore the item format, while numbers, dates and durations can fail
// on it.
bool AppendArg(std::string& out, const Arg& arg, std::string_view format) {
  return std::visit(
      [&](const auto& value) -> bool {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return true;
        } else if constexpr (std::is_same_v<T, bool>) {
          out += value ? "True" : "False";
          return true;
        } else if constexpr (std::is_same_v<T, std::string_view>) {
          out += value;
          return true;
        } else if constexpr (std::is_same_v<T, Number>) {
          return AppendNumber(out, value, format);
        } else if constexpr (std::is_same_v<T, DateTime>) {
          return AppendDate(out, value, format);
        } else {
          return AppendDuration(out, value, format);
        }
      },
      arg);
}

void SkipSpaces(std::string_view format, size_t& i) {
  while (i < format.size() && format[i] == ' ') ++i;
}

// One item, from just after its "{"; answers false for a malformed item.
bool AppendItem(std::string& out, std::string_view format, size_t& i, std::span<const Arg> args) {
  if (i >= format.size() || !std::isdigit(static_cast<unsigned char>(format[i]))) return false;
  size_t index = 0;
  while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) {
    index = index * 10 + static_cast<size_t>(format[i++] - '0');
    // Stopping as soon as the index passes the argument count keeps a long run of digits from
    // overflowing. An index equal to the count is refused after the loop.
    if (index > args.size()) return false;
  }
  if (index >= args.size()) return false;
  SkipSpaces(format, i);
  int alignment = 0;
  if (i < format.size() && format[i] == ',') {
    ++i;
    SkipSpaces(format, i);
    bool left = false;
    if (i < format.size() && format[i] == '-') {
      left = true;
      ++i;
    }
    if (i >= format.size() || !std::isdigit(static_cast<unsigned char>(format[i]))) return false;
    while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) {
      alignment = alignment * 10 + (format[i++] - '0');
      if (alignment > kMaxAlignment) return false;
    }
    // A negative alignment marks left alignment; its magnitude is the minimum width.
    if (left) alignment = -alignment;
    SkipSpaces(format, i);
  }
  // The item's own format runs to the first "}" that is not doubled; doubled
  // braces inside it stand for one.
  char unescaped[kMaxItemFormat];
  size_t length = 0;
  std::string_view itemFormat;
  if (i < format.size() && format[i] == ':') {
    ++i;
    const size_t start = i;
    bool escaped = false;
    while (i < format.size()) {
      const char c = format[i];
      // In "{0:a}}b}" the first brace is followed by another, so the pair becomes one brace and
      // the format is "a}b". Three closing braces in a row therefore give one brace inside the
      // format and then the end of the item.
      if (c == '}' && !(i + 1 < format.size() && format[i + 1] == '}')) break;
      if (c == '{' && !(i + 1 < format.size() && format[i + 1] == '{')) return false;
      if (c == '{' || c == '}') {
        escaped = true;
        ++i;
      }
      // Characters are copied even when none is doubled, so the limit of 256 holds for any item
      // format.
      if (length >= kMaxItemFormat) return false;
      unescaped[length++] = c;
      ++i;
    }
    // Without doubled braces the view points straight into the composite; otherwise it points into
    // the local buffer, which lives until the item is written.
    itemFormat = escaped ? std::string_view(unescaped, length) : format.substr(start, i - start);
  }
  if (i >= format.size() || format[i] != '}') return false;
  ++i;
  // The argument is written first and padded afterwards, since its length is not known before.
  // With "ab", "{0,5}" inserts three spaces at this position and "{0,-5}" appends three; text
  // longer than the width is not cut.
  const size_t start = out.size();
  if (!AppendArg(out, args[index], itemFormat)) return false;
  const size_t written = out.size() - start;
  const size_t width = static_cast<size_t>(std::abs(alignment));
  if (written < width) {
    if (alignment > 0) out.insert(start, width - written, ' ');
    else out.append(width - written, ' ');
  }
  return true;
}

}  // namespace

// All or nothing: on failure the output is cut back to its length on entry, which also drops items
// already written. A single closing brace outside an item is malformed; a doubled one stands for
// itself.
bool AppendComposite(std::string& out, std::string_view format, std::span<const Arg> args) {
  const size_t before = out.size();
  size_t i = 0;
  while (i < format.size()) {
    const char c = format[i++];
    if (c == '{') {
      if (i < format.size() && format[i] == '{') {
        out += '{';
        ++i;
      } else if (!AppendItem(out, format, i, args)) {
        out.resize(before);
        return false;
      }
    } else if (c == '}') {
      if (i < format.size() && format[i] == '}') {
        out += '}';
        ++i;
      } else {
        out.resize(before);
        return false;
      }
    } else {
      out += c;
    }
  }
  return true;
}

bool AppendValue(std::string& out, std::string_view format, const Arg& value) {
  // A format with an opening brace is a composite in which the value is item 0; any other is the
  // value's own format.
  if (format.find('{') != std::string_view::npos) return AppendComposite(out, format, std::span(&value, 1));
  const size_t before = out.size();
  if (AppendArg(out, value, format)) return true;
  out.resize(before);
  return false;
}

std::optional<std::string> Format(std::string_view composite, std::initializer_list<Arg> args) {
  std::string out;
  if (!AppendComposite(out, composite, args)) return std::nullopt;
  return out;
}

std::optional<std::string> ToString(Number value, std::string_view format) {
  std::string out;
  if (!AppendNumber(out, value, format)) return std::nullopt;
  return out;
}

}  // namespace Quillon::Formatting
