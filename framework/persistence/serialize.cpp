/*
 * Turns a Value into storable text and back. Writing goes from engine value to plain record, to
 * object stream, to optional gzip, to Base64; reading runs the steps backwards, with a
 * data-contract XML reader as second choice for bytes that are no object stream. Convertable
 * decides in both directions whether the record step applies, so SpecialTypes,
 * ConvertToSpecialType, ConvertToSpecialObject and ConvertFromSpecialObject have to cover the same
 * types. Save and Load keep that text in PersistentData, uncompressed.
 */
#include "framework/persistence/serialize.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "framework/persistence/base64.h"
#include "framework/persistence/data_contract_xml.h"
#include "framework/persistence/gzip.h"
#include "framework/persistence/nrbf_parser.h"
#include "framework/persistence/nrbf_reader.h"
#include "framework/persistence/nrbf_writer.h"
#include "framework/persistence/persistent_data.h"
#include "framework/values/serialize_errors.h"

namespace Quillon::Serialization {
namespace {

KeyframeSerializable ToRecord(const engine::Keyframe& k) {
  return {k.inTangent, k.outTangent, k.time, k.value};
}
// The record starts with the tangents, the keyframe with time and value. Both are filled by
// position, so a change of field order in either type has to be followed here and in ToRecord.
engine::Keyframe FromRecord(const KeyframeSerializable& k) {
  return {k.time, k.value, k.inTangent, k.outTangent};
}

AnimationCurveSerializable ToRecord(const engine::AnimationCurve& curve) {
  AnimationCurveSerializable record;
  record.frames.reserve(curve.keys.size());
  for (const engine::Keyframe& key : curve.keys) record.frames.push_back(ToRecord(key));
  // Wrap modes travel as int32, which makes the numbers of engine::WrapMode part of the stored
  // form: renumbering them would change the meaning of saved curves.
  record.postWrapMode = static_cast<int32_t>(curve.postWrapMode);
  record.preWrapMode = static_cast<int32_t>(curve.preWrapMode);
  return record;
}

engine::AnimationCurve FromRecord(const AnimationCurveSerializable& record) {
  std::vector<engine::Keyframe> keys;
  keys.reserve(record.frames.size());
  for (const KeyframeSerializable& frame : record.frames) keys.push_back(FromRecord(frame));
  engine::AnimationCurve curve(std::move(keys));  // keeps the keys sorted by time, as evaluation needs
  curve.postWrapMode = static_cast<engine::WrapMode>(record.postWrapMode);
  curve.preWrapMode = static_cast<engine::WrapMode>(record.preWrapMode);
  return curve;
}

// The record inside `value`, or an InvalidCastException naming the type found, the record wanted
// and the engine type asked for. The answer refers into `value` and must not outlive it.
template <class Record>
const Record& RecordOf(const Value& value, ValueType type) {
  if (const auto* record = std::get_if<Record>(&value)) return *record;
  throw InvalidCastException("Unable to cast object of type " + std::string(TypeName(TypeOf(value))) +
                             " to type " + std::string(TypeName(ValueTypeOf<Record>())) + " (to read a " +
                             std::string(TypeName(type)) + ")");
}

}  // namespace

const std::vector<ValueType>& Serialize::SpecialTypes() {
  static const std::vector<ValueType> types = {
      ValueType::Vector2,    ValueType::Vector3,        ValueType::Vector4,
      ValueType::Quaternion, ValueType::Vector2Int,     ValueType::Vector3Int,
      ValueType::Color,      ValueType::AnimationCurve, ValueType::Keyframe,
  };
  return types;
}

bool Serialize::Convertable(ValueType type) {
  const auto& types = SpecialTypes();
  return std::find(types.begin(), types.end(), type) != types.end();
}

ValueType Serialize::ConvertToSpecialType(ValueType type) {
  switch (type) {
    case ValueType::Vector2:
      return ValueType::Float2;
    case ValueType::Vector3:
      return ValueType::Float3;
    // Both four-float types share one record; Float4 also carries the name of the type it came
    // from, to tell them apart.
    case ValueType::Vector4:
    case ValueType::Quaternion:
      return ValueType::Float4;
    case ValueType::Vector2Int:
      return ValueType::Int2;
    case ValueType::Vector3Int:
      return ValueType::Int3;
    case ValueType::Color:
      return ValueType::Color4;
    case ValueType::AnimationCurve:
      return ValueType::AnimationCurveSerializable;
    case ValueType::Keyframe:
      return ValueType::KeyframeSerializable;
    default:
      throw NotSupportedException("Type " + std::string(TypeName(type)) +
                                  " is not convertible as a special type");
  }
}

Value Serialize::ConvertToSerializable(const Value& value) {
  return Convertable(TypeOf(value)) ? ConvertToSpecialObject(value) : value;
}

// `type` is the type wanted, not the type of `value`: a Float3 becomes a Vector3 when Vector3 is
// asked for and stays as it is when Float3 is.
Value Serialize::UnconvertFromSerializable(const Value& value, ValueType type) {
  return Convertable(type) ? ConvertFromSpecialObject(value, type) : value;
}

// Picks the record by the type the variant holds at run time. Types without a branch, none
// included, end in the exception, so callers that accept other values ask Convertable first.
Value Serialize::ConvertToSpecialObject(const Value& value) {
  return std::visit(
      [&](const auto& v) -> Value {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, engine::Vector2>) return Float2{v.x, v.y};
        else if constexpr (std::is_same_v<T, engine::Vector3>) return Float3{v.x, v.y, v.z};
        else if constexpr (std::is_same_v<T, engine::Vector4>)
          return Float4{v.x, v.y, v.z, v.w, std::string(TypeName(ValueType::Vector4))};
        else if constexpr (std::is_same_v<T, engine::Quaternion>)
          return Float4{v.x, v.y, v.z, v.w, std::string(TypeName(ValueType::Quaternion))};
        else if constexpr (std::is_same_v<T, engine::Vector2Int>) return Int2{v.x, v.y};
        else if constexpr (std::is_same_v<T, engine::Vector3Int>) return Int3{v.x, v.y, v.z};
        else if constexpr (std::is_same_v<T, engine::Color>) return Color4{v.r, v.g, v.b, v.a};
        else if constexpr (std::is_same_v<T, engine::AnimationCurve>) return ToRecord(v);
        else if constexpr (std::is_same_v<T, engine::Keyframe>) return ToRecord(v);
        else
          throw NotSupportedException("Type " + std::string(TypeName(TypeOf(value))) +
                                      " is not convertible as a special type");
      },
      value);
}

Value Serialize::ConvertFromSpecialObject(const Value& record, ValueType type) {
  switch (type) {
    case ValueType::Vector2: {
      const auto& r = RecordOf<Float2>(record, type);
      return engine::Vector2(r.x, r.y);
    }
    case ValueType::Vector3: {
      const auto& r = RecordOf<Float3>(record, type);
      return engine::Vector3(r.x, r.y, r.z);
    }
    // `type` only selects the Float4 record here: one saved from a Quaternion comes back as a
    // Quaternion even when Vector4 was asked for.
    case ValueType::Vector4:
    case ValueType::Quaternion:
      // The record says which of the two it was written from.
      return std::visit([](const auto& v) -> Value { return v; },
                        RecordOf<Float4>(record, type).ToSavedType());
    case ValueType::Vector2Int: {
      const auto& r = RecordOf<Int2>(record, type);
      return engine::Vector2Int(r.x, r.y);
    }
    case ValueType::Vector3Int: {
      const auto& r = RecordOf<Int3>(record, type);
      return engine::Vector3Int(r.x, r.y, r.z);
    }
    case ValueType::Color: {
      const auto& r = RecordOf<Color4>(record, type);
      return engine::Color{r.r, r.g, r.b, r.a};
    }
    case ValueType::AnimationCurve:
      return FromRecord(RecordOf<AnimationCurveSerializable>(record, type));
    case ValueType::Keyframe:
      return FromRecord(RecordOf<KeyframeSerializable>(record, type));
    default:
      throw NotSupportedException("Could not deserialize object to type " + std::string(TypeName(type)));
  }
}

std::string Serialize::SerializeObject(const Value& obj, bool useCompression) {
  // Only special values are replaced; any other is written as it is, uncopied.
  std::vector<uint8_t> bytes =
      Convertable(TypeOf(obj)) ? WriteObjectStream(ConvertToSpecialObject(obj)) : WriteObjectStream(obj);
  // Compression works on the raw stream, before Base64, because gzip output is binary and the
  // result has to be text.
  if (useCompression) bytes = GzipCompress(bytes);
  return Base64Encode(bytes);
}

// Base64Decode stands outside the try blocks, so text that is not Base64 fails at once, with no
// log line and no XML attempt.
Value Serialize::DeserializeObject(std::string_view objValue, ValueType type, bool useCompression) {
  // The type the bytes should hold, Float3 for Vector3 for instance. Only the XML reader is given
  // it.
  const ValueType readType = Convertable(type) ? ConvertToSpecialType(type) : type;
  std::vector<uint8_t> bytes = Base64Decode(objValue);
  std::string gzipError;
  if (useCompression) {
    try {
      // When this throws, the assignment does not happen, so `bytes` still holds the decoded input
      // for the reads below.
      bytes = GzipDecompress(bytes, kMaxObjectStreamBytes);
    } catch (const SerializationException& e) {
      gzipError = e.what();  // not compressed after all: read the bytes as they are
    }
  }
  // Used for the first read and for the last one. If inflating failed before, the gzip error is
  // added to the stream error, so that the message shows both causes.
  auto readStream = [&] {
    try {
      return ReadObjectStream(bytes);
    } catch (const SerializationException& e) {
      if (gzipError.empty()) throw;
      throw SerializationException(std::string(e.what()) + " (and as gzip: " + gzipError + ")");
    }
  };
  Value value;
  try {
    value = readStream();
  } catch (const SerializationException& e) {
    engine::Log::Error(std::string("Attempting to fix exception: ") + e.what());
    try {
      value = ReadDataContractXml(bytes, readType);
    } catch (const XmlException& x) {
      engine::Log::Error(std::string("Attempting to fix exception: ") + x.what());
      // The XML error is the one being handled here, so a plain rethrow would surface that one.
      // Reading the same bytes again raises the stream error instead.
      value = readStream();
    }
  }
  // Nothing compares the value with a plain `type`: the caller gets whatever the stream held and
  // has to check it.
  if (!Convertable(type)) return value;  // as read, uncopied
  // Special types are strict: a stream holding a Float2 when Vector3 was asked for raises
  // InvalidCastException.
  return ConvertFromSpecialObject(value, type);
}

std::string Serialize::Save(std::string_view prefsTag, const Value& obj) {
  // Serializing comes before the store is touched, so if it throws, the old entry stays.
  std::string text = SerializeObject(obj, false);
  PersistentData::SetString(prefsTag, text);
  return text;
}

Value Serialize::Load(std::string_view prefsTag, ValueType type) {
  // A missing tag is logged as a caller's mistake; an empty tag skips this check and its log line.
  if (!prefsTag.empty() && !PersistentData::HasKey(prefsTag)) {
    engine::Log::Error(
        "Prefs tag " + std::string(prefsTag) +
        " does not exist, you must make sure it exists before trying to deserialize an object");
    return std::monostate{};
  }
  std::string text = PersistentData::GetString(prefsTag, "");
  if (text.empty()) return std::monostate{};
  // The `false` has to match the one in Save.
  return DeserializeObject(text, type, false);
}

void Serialize::Clear(std::string_view prefsTag) { PersistentData::DeleteKey(prefsTag); }

}  // namespace Quillon::Serialization
