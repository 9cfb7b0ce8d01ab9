#pragma once
// The one message a document that fails to load gets: the file, the path
// inside it, and what is wrong with which field.
#include <string>

namespace engine {

struct ContentError {
  std::string file;  // as the loader was given it
  std::string
      path;  // inside the document: "root.children[1].components[0].fields.speed"; empty: the whole file
  std::string message;  // names the field: "field 'speed' of Gadget expects float, got \"fast\""

  // "file: path: message", or "file: message" without a path.
  std::string ToString() const { return file + ": " + (path.empty() ? "" : path + ": ") + message; }
};

}  // namespace engine
