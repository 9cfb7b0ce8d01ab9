/*
 * Gives each transfer error a short readable text and turns byte counts into a progress value;
 * neither function keeps state.
 */
#include "engine/net/http_types.h"

#include <algorithm>

namespace engine {

std::string_view HttpErrorName(HttpError error) {
  switch (error) {
    case HttpError::None:
      return "none";
    case HttpError::InvalidUrl:
      return "invalid address";
    case HttpError::ConnectionFailed:
      return "connection failed";
    case HttpError::Timeout:
      return "timed out";
    case HttpError::HttpStatus:
      return "HTTP error";
    case HttpError::BodyTooLarge:
      return "body too large";
    case HttpError::Truncated:
      return "truncated body";
    case HttpError::TooManyRedirects:
      return "too many redirects";
    case HttpError::FileError:
      return "file error";
    case HttpError::Other:
      return "transfer failed";
  }
  // Reached only by a value outside the enumerators, since each listed case returns.
  return "transfer failed";
}

float HttpProgress::Fraction() const {
  if (finished) return 1.0f;
  if (total == 0) return 0.0f;
  // Clamped so that surplus bytes cannot pass 1: 150 received of 100 gives 100/100.
  return static_cast<float>(std::min(received, total)) / static_cast<float>(total);
}

}  // namespace engine
