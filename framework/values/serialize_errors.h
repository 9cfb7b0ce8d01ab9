#pragma once
// Errors of the text form. Each carries a plain message for logs and callers.
#include <stdexcept>
#include <string>

namespace Quillon::Serialization {

// A malformed, truncated or unsupported object stream (also a gzip stream
// that cannot be inflated, and a well-formed XML document of the wrong shape).
class SerializationException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An XML document that does not parse.
class XmlException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Text that is not valid Base64.
class FormatException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A type the operation cannot handle (the special conversions).
class NotSupportedException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A decoded value that is not of the requested type.
class InvalidCastException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace Quillon::Serialization
