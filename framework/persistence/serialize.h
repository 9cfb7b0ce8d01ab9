#pragma once
// The text form of values: Base64 (standard alphabet, padded) of the value's
// binary object stream, optionally gzip-compressed. Lists and engine values
// are kept this way in one string entry of the preference store or inside a
// DynamicValue. Engine value types are never written directly: each is first
// replaced by its plain record (Vector3 by Float3, Quaternion by Float4, ...).
#include <string>
#include <string_view>
#include <vector>

#include "framework/values/serialize_value.h"

namespace Quillon::Serialization {

class Serialize {
 public:
  Serialize() = delete;

  // Raises NotSupportedException for none.
  static std::string SerializeObject(const Value& obj, bool useCompression = false);

  // Decodes text written by SerializeObject (or by .NET for the same types).
  // The stream names the type it holds, so the answer is of that type; a
  // special engine type asked for comes back as the engine value.
  // Text that is not Base64 raises FormatException. A stream that cannot be
  // read logs "Attempting to fix exception: " + the error and is tried as an
  // old data-contract XML document of `type`; when that is no XML either it
  // logs the same line for the XML error, reads the stream once more and lets
  // that SerializationException reach the caller. With useCompression, bytes
  // that do not inflate are read as they are.
  static Value DeserializeObject(std::string_view objValue, ValueType type, bool useCompression = false);

  // The uncompressed text of `obj`, stored as a string under prefsTag
  // (through PersistentData); answers the text.
  static std::string Save(std::string_view prefsTag, const Value& obj);
  // None for an empty tag or an empty stored text; for a tag that was never
  // stored, logs "Prefs tag " + tag + " does not exist, ..." and answers none.
  // Stored text that cannot be decoded raises as DeserializeObject does.
  static Value Load(std::string_view prefsTag, ValueType type);
  static void Clear(std::string_view prefsTag);

  // The engine types written as records: Vector2, Vector3, Vector4,
  // Quaternion, Vector2Int, Vector3Int, Color, AnimationCurve, Keyframe.
  static const std::vector<ValueType>& SpecialTypes();
  // Whether `type` is one of SpecialTypes().
  static bool Convertable(ValueType type);
  // The record type of a special type; any other type raises
  // NotSupportedException "Type <name> is not convertible as a special type".
  static ValueType ConvertToSpecialType(ValueType type);

  // The record for a special engine value; any other value unchanged.
  static Value ConvertToSerializable(const Value& value);
  // The engine value of `type` for its record when `type` is special;
  // otherwise the value unchanged.
  static Value UnconvertFromSerializable(const Value& value, ValueType type);

  // The record for a special engine value; raises NotSupportedException for
  // any other value.
  static Value ConvertToSpecialObject(const Value& value);
  // The engine value of `type` made from its record. A type outside the
  // special types raises NotSupportedException "Could not deserialize object
  // to type <name>"; a value that is not that type's record raises
  // InvalidCastException.
  static Value ConvertFromSpecialObject(const Value& record, ValueType type);
};

}  // namespace Quillon::Serialization
