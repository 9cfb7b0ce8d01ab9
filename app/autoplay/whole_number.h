#pragma once
// The command line's check of a whole number in a range; it says "not a
// number" rather than a range for text.
#include <charconv>
#include <string>

#include <CLI/CLI.hpp>

inline CLI::Validator WholeNumber(long min, long max) {
  return CLI::Validator(
      [min, max](std::string& text) -> std::string {
        long value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error == std::errc::result_out_of_range ||
            (error == std::errc() && end == text.data() + text.size() && (value < min || value > max)))
          return "'" + text + "' is out of range (" + std::to_string(min) + " to " + std::to_string(max) +
                 ")";
        if (error != std::errc() || end != text.data() + text.size()) return "'" + text + "' is not a number";
        return {};
      },
      "N", "WholeNumber");
}
