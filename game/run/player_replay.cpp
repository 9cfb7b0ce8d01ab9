/*
 * Turns a replay into lines of text and back. WriteReplay puts out the magic word with the
 * version, then level, seed, delta, touches, frames and a closing end line, with floats in
 * hexadecimal so that finite values return exactly. ReadReplay takes the text line by line, counts
 * the four header lines and accepts only this order. It fills a local replay and hands it over at
 * the very end, so a failed read leaves the caller's object unchanged.
 */
#include "game/run/player_replay.h"

#include <charconv>
#include <cmath>

namespace {

constexpr std::string_view kMagic = "bouncer-replay";

void AppendFloat(std::string& out, float value) {
  char buffer[32];
  // The sign goes out first because the 0x prefix, which to_chars does not write, must follow it.
  // signbit also keeps the sign of negative zero. So -0.5 becomes -0x1p-1 and 1.5 becomes
  // 0x1.8p+0.
  if (std::signbit(value)) out += '-';
  auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::hex);
  out += "0x";
  out.append(buffer, result.ptr);
}

// Splits one line into at most `N` words separated by single spaces.
template <size_t N>
size_t Words(std::string_view line, std::string_view (&words)[N]) {
  // A malformed line answers N + 1, which no valid line can reach, and an empty line answers 0.
  // With two spaces after "level", the rest starts with a space and is refused.
  size_t count = 0;
  while (!line.empty()) {
    const size_t space = line.find(' ');
    if (count == N || space == 0) return N + 1;  // too many words, or an empty one
    words[count++] = line.substr(0, space);
    if (space == std::string_view::npos) break;
    line.remove_prefix(space + 1);
    if (line.empty()) return N + 1;  // a trailing space
  }
  return count;
}

bool ParseFloat(std::string_view word, float& out) {
  bool negative = false;
  if (!word.empty() && word[0] == '-') {
    negative = true;
    word.remove_prefix(1);
  }
  // from_chars expects hexadecimal digits without the prefix, so it is checked and removed by
  // hand; the length of 3 demands at least one character after it.
  if (word.size() < 3 || word[0] != '0' || word[1] != 'x') return false;
  word.remove_prefix(2);
  float value = 0;
  auto result = std::from_chars(word.data(), word.data() + word.size(), value, std::chars_format::hex);
  // from_chars stops at the first character it cannot use and also accepts inf and nan, hence the
  // checks for the word's end and for a finite value.
  if (result.ec != std::errc() || result.ptr != word.data() + word.size() || !std::isfinite(value))
    return false;
  out = negative ? -value : value;
  return true;
}

template <class T>
bool ParseInteger(std::string_view word, T& out) {
  if (word.empty()) return false;
  auto result = std::from_chars(word.data(), word.data() + word.size(), out);
  // The whole word must be a number, so "12a" fails, and so does a value that does not fit T.
  return result.ec == std::errc() && result.ptr == word.data() + word.size();
}

}  // namespace

std::string WriteReplay(const PlayerReplay& replay) {
  std::string out;
  // A rough estimate that saves regrowing the string: 100 frames and 2 touches reserve 64 + 3200 +
  // 96 = 3360 bytes. Longer text still fits, as the string grows.
  out.reserve(64 + replay.frames.size() * 32 + replay.touches.size() * 48);
  out += kMagic;
  out += ' ' + std::to_string(PlayerReplay::kVersion) + '\n';
  out += "level " + std::to_string(replay.level) + '\n';
  out += "seed " + std::to_string(replay.seed) + '\n';
  out += "delta ";
  AppendFloat(out, replay.frameDelta);
  out += '\n';
  for (const ReplayTouch& touch : replay.touches) {
    out += "touch " + std::to_string(touch.frame) + (touch.down ? " down " : " up ");
    AppendFloat(out, touch.x);
    out += ' ';
    AppendFloat(out, touch.y);
    out += '\n';
  }
  for (const ReplayFrame& frame : replay.frames) {
    out += "frame ";
    AppendFloat(out, frame.axis);
    out += ' ';
    AppendFloat(out, frame.characterX);
    out += '\n';
  }
  // The outcome is written as it stands, and ReadReplay accepts only won, lost or unfinished here.
  out += "end " + replay.outcome + ' ';
  AppendFloat(out, replay.completion);
  out += ' ' + std::to_string(replay.score) + '\n';
  return out;
}

bool ReadReplay(std::string_view text, PlayerReplay& out, std::string& error) {
  // Checked before any parsing, so oversized text costs no work.
  if (text.size() > PlayerReplay::kMaxBytes) {
    error = "a replay is at most " + std::to_string(PlayerReplay::kMaxBytes) + " bytes";
    return false;
  }
  PlayerReplay replay;
  size_t lineNumber = 0;
  bool ended = false;
  int header = 0;  // lines of the header read: magic, level, seed, delta
  // Answers false so that each check can report its problem and leave in one statement.
  auto fail = [&](const std::string& problem) {
    error = "line " + std::to_string(lineNumber) + ": " + problem;
    return false;
  };
  while (!text.empty()) {
    ++lineNumber;
    const size_t newline = text.find('\n');
    // The last line needs its line end too; that way text cut off in the middle of a line is
    // noticed.
    if (newline == std::string_view::npos) return fail("the last line has no line end (a cut-off file?)");
    const std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline + 1);
    if (ended) return fail("nothing may follow the end line");
    std::string_view w[5];
    const size_t n = Words(line, w);
    // Blank lines give 0 words and are refused as well.
    if (n == 0 || n > 5) return fail("malformed line");
    if (header == 0) {
      int version = 0;
      if (n != 2 || w[0] != kMagic || !ParseInteger(w[1], version)) return fail("not a replay");
      // The version must match exactly, so older and newer replays are both refused.
      if (version != PlayerReplay::kVersion)
        return fail("replay version " + std::string(w[1]) + " is not supported (this game reads " +
                    std::to_string(PlayerReplay::kVersion) + ")");
      ++header;
    } else if (header == 1) {
      if (n != 2 || w[0] != "level" || !ParseInteger(w[1], replay.level) || replay.level < 0)
        return fail("expected 'level <number>'");
      ++header;
    } else if (header == 2) {
      if (n != 2 || w[0] != "seed" || !ParseInteger(w[1], replay.seed))
        return fail("expected 'seed <number>'");
      ++header;
    } else if (header == 3) {
      if (n != 2 || w[0] != "delta" || !ParseFloat(w[1], replay.frameDelta) || !(replay.frameDelta > 0) ||
          replay.frameDelta > 1)
        return fail("expected 'delta <seconds>' above 0 and at most 1");
      ++header;
    } else if (w[0] == "touch") {
      ReplayTouch touch;
      if (n != 5 || !ParseInteger(w[1], touch.frame) || touch.frame < 0 || (w[2] != "down" && w[2] != "up") ||
          !ParseFloat(w[3], touch.x) || !ParseFloat(w[4], touch.y))
        return fail("expected 'touch <frame> down|up <x> <y>'");
      if (!replay.frames.empty()) return fail("touches come before the frames");
      // Several touches may share a frame: 3, 3, 5 passes, while 3, 2 fails.
      if (!replay.touches.empty() && touch.frame < replay.touches.back().frame)
        return fail("touches must be in frame order");
      // Tested before adding, so exactly kMaxTouches touches are still accepted.
      if (replay.touches.size() == PlayerReplay::kMaxTouches)
        return fail("more than " + std::to_string(PlayerReplay::kMaxTouches) + " touches");
      touch.down = w[2] == "down";
      replay.touches.push_back(touch);
    } else if (w[0] == "frame") {
      ReplayFrame frame;
      if (n != 3 || !ParseFloat(w[1], frame.axis) || !ParseFloat(w[2], frame.characterX))
        return fail("expected 'frame <axis> <character x>'");
      if (replay.frames.size() == PlayerReplay::kMaxFrames)
        return fail("more than " + std::to_string(PlayerReplay::kMaxFrames) + " frames");
      replay.frames.push_back(frame);
    } else if (w[0] == "end") {
      if (n != 4 || (w[1] != "won" && w[1] != "lost" && w[1] != "unfinished") ||
          !ParseFloat(w[2], replay.completion) || !ParseInteger(w[3], replay.score))
        return fail("expected 'end won|lost|unfinished <completion> <score>'");
      replay.outcome = std::string(w[1]);
      ended = true;
    } else {
      return fail("unknown entry '" + std::string(w[0]) + "'");
    }
  }
  if (!ended) {
    ++lineNumber;
    return fail(header < 4 ? "the header is incomplete" : "the end line is missing (a cut-off file?)");
  }
  out = std::move(replay);
  return true;
}
