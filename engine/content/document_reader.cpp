// Reading the body of a document: assets, object hierarchies, field values,
// references and reaction lists (steps 2 to 4 of a batch; see content_batch.h).
#include <algorithm>

#include "engine/content/content_batch.h"
#include "engine/reflect/reaction_list.h"
#include "engine/scene/layers.h"

namespace engine {

using content_detail::Doc;
using content_detail::DocKind;
using content_detail::ExpectMembers;
using content_detail::Fail;
using content_detail::FieldBlock;
using content_detail::Got;
using content_detail::JoinIndex;
using content_detail::JoinPath;
using content_detail::ParseFloat;
using content_detail::ParseInt;
using content_detail::ParsePlainValue;
using content_detail::ParseString;
using content_detail::Pass;
using nlohmann::json;

namespace {

// Caps the recursion of HierarchyBuilder::Build, so a very deep document ends in an error and not
// in an exhausted stack. Roots are at depth 0 and the test is depth > 256, so 257 levels are
// accepted and the next one fails.
constexpr int kMaxDepth = 256;

std::string Short(const TypeInfo& type) { return std::string(type.shortName()); }

// For an array the element kind decides, so a whole array of references is left to the references
// pass. WriteFields uses the answer to pick the one pass that writes a field.
bool IsReference(const TypeDesc& type) {
  const ValueKind kind = type.kind == ValueKind::Array ? type.element : type.kind;
  return kind == ValueKind::ObjectRef || kind == ValueKind::KeyRef;
}

// The pointer goes into the document's JSON and lasts only as long as that JSON is unchanged. A
// member that is present but null still gives a non-null pointer; nullptr means the member is
// absent.
const json* Find(const json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// Reads references, values and reaction lists for one document.
class Reader {
 public:
  // Everything is held by reference, so the batch and the document must outlive the reader.
  // ContentBatch::WriteFields makes one for each document and pass.
  Reader(ContentBatch& batch, Doc& doc) : batch_(batch), doc_(doc), types_(batch.library.types()) {}

  void WriteFields(const TypeInfo& type, void* self, const json& fields, const std::string& path, Pass pass);
  Object* Reference(const json& j, const RefTarget* target, const std::string& path, const std::string& what);
  void WriteTypedRecord(const FieldInfo& field, void* owner, size_t index, const json& entry,
                        const std::string& path, const std::string& what, Pass pass);

 private:
  Value ParseValue(const json& j, const TypeDesc& type, const std::string& path, const std::string& what);
  Value ParseArguments(Object& target, const std::string& operation, const json& j, const std::string& path,
                       const std::string& what);
  KeyRef ParseKey(const json& j, const std::string& path, const std::string& what);
  void ReadReactions(ReactionList& list, const json& j, const std::string& path, const std::string& what);
  SceneObject* ObjectAt(const std::string& objectPath, const std::string& path, const std::string& what);
  Asset* AssetNamed(const std::string& name, const std::string& path, const std::string& what);
  Asset* AssetWithKey(int32_t id, const std::string& path, const std::string& what);
  SceneObject* TemplateNamed(const std::string& name, const std::string& path, const std::string& what);
  void Uses(Doc& target, const std::string& path, std::string what);

  ContentBatch& batch_;
  Doc& doc_;
  const TypeRegistry& types_;
};

// Notes that this document depends on another one of the batch, and fails at once if that one has
// already failed. The flag is tested only at this moment; the entry in doc_.uses keeps the link,
// with the place and wording of the reference.
void Reader::Uses(Doc& target, const std::string& path, std::string what) {
  // A document may refer to itself, for example a template to its own root. That is no dependency
  // and gets no entry.
  if (&target == &doc_) return;
  if (target.failed) Fail(path, what + ", which did not load (" + target.source->file + ")");
  doc_.uses.push_back({&target, path, std::move(what)});
}

// Searches the paths that HierarchyBuilder stored, so the document's objects must be built before
// references are read. Objects outside this document cannot be reached by path. The result is
// never null.
SceneObject* Reader::ObjectAt(const std::string& objectPath, const std::string& path,
                              const std::string& what) {
  auto it = doc_.objects.find(objectPath);
  if (it == doc_.objects.end())
    Fail(path, what + ": no object at path '" + objectPath + "' in this document");
  // Siblings may share a name and then share a path. Two "Coin" children of "Root" both sit under
  // "Root/Coin", which loads as long as nothing refers to that path.
  if (it->second.size() > 1)
    Fail(path, what + ": path '" + objectPath + "' is ambiguous: " + std::to_string(it->second.size()) +
                   " objects have it");
  return it->second.front();
}

// An asset already in the library wins over one of the same name in the batch, and only a batch
// asset is recorded through Uses. The pointer is borrowed, and for a batch document it is null
// until MakeAsset has run.
Asset* Reader::AssetNamed(const std::string& name, const std::string& path, const std::string& what) {
  if (Asset* loaded = batch_.library.assets().Find(name)) return loaded;
  auto it = batch_.assets.find(name);
  if (it == batch_.assets.end()) Fail(path, what + ": no asset named '" + name + "'");
  Uses(*it->second, path, what + " refers to asset '" + name + "'");
  return it->second->asset.get();
}

// Works like AssetNamed, library first and then batch, but searches by key id. Reference and
// ParseKey both come here, so a bare id and an object reference by key obey the same rules.
Asset* Reader::AssetWithKey(int32_t id, const std::string& path, const std::string& what) {
  if (Asset* loaded = batch_.library.assets().FindByKeyId(id)) return loaded;
  auto it = batch_.keys.find(id);
  if (it == batch_.keys.end()) Fail(path, what + ": no asset with key id " + std::to_string(id));
  Uses(*it->second, path, what + " refers to the asset with key id " + std::to_string(id));
  return it->second->asset.get();
}

// Gives the root object of the template, not a copy of it. For a template in this batch,
// BuildObjects must have set doc.root before.
SceneObject* Reader::TemplateNamed(const std::string& name, const std::string& path,
                                   const std::string& what) {
  if (SceneObject* loaded = batch_.library.FindTemplate(name)) return loaded;
  auto it = batch_.templates.find(name);
  if (it == batch_.templates.end()) Fail(path, what + ": no template named '" + name + "'");
  Uses(*it->second, path, what + " refers to template '" + name + "'");
  return it->second->root.get();
}

// {"path": "Root/Child"}, {"template": "Coin"}, {"asset": "Fast"}, {"key": 17},
// the first two optionally with "component": "TypeName"; or null.
Object* Reader::Reference(const json& j, const RefTarget* target, const std::string& path,
                          const std::string& what) {
  // Null is a valid way to write "no object". A caller that needs one has to test the result, as
  // ReadReactions does for a target.
  if (j.is_null()) return nullptr;
  ExpectMembers(j, {"path", "template", "asset", "key", "component"}, path, what);
  const json* byPath = Find(j, "path");
  const json* byTemplate = Find(j, "template");
  const json* byAsset = Find(j, "asset");
  const json* byKey = Find(j, "key");
  const json* component = Find(j, "component");
  // Each comparison adds 0 or 1, so the sum counts the forms present. {} gives 0 and {"path": ...,
  // "asset": ...} gives 2, and both are refused. A member whose value is null still counts as
  // present.
  if ((byPath != nullptr) + (byTemplate != nullptr) + (byAsset != nullptr) + (byKey != nullptr) != 1)
    Fail(path, what + " takes a reference with one of \"path\", \"template\", \"asset\" or \"key\"");
  if (component && !byPath && !byTemplate)
    Fail(JoinPath(path, "component"), what + ": \"component\" goes with \"path\" or \"template\"");

  Object* found = nullptr;
  // Keeps what the document wrote for use in later messages; a reference by key 17 is labelled
  // "key 17".
  std::string label;
  if (byPath) {
    label = ParseString(*byPath, JoinPath(path, "path"), what);
    found = ObjectAt(label, JoinPath(path, "path"), what);
  } else if (byTemplate) {
    label = ParseString(*byTemplate, JoinPath(path, "template"), what);
    found = TemplateNamed(label, JoinPath(path, "template"), what);
  } else if (byAsset) {
    label = ParseString(*byAsset, JoinPath(path, "asset"), what);
    found = AssetNamed(label, JoinPath(path, "asset"), what);
  } else {
    const int32_t id = ParseInt(*byKey, JoinPath(path, "key"), what);
    label = "key " + std::to_string(id);
    found = AssetWithKey(id, JoinPath(path, "key"), what);
  }

  // On an object, pick the component that was asked for, or the first one
  // the field can hold.
  auto* object = dynamic_cast<SceneObject*>(found);
  // Stays null when no "component" is given; the field's own target type then decides which
  // component fits.
  const TypeInfo* wanted = nullptr;
  if (component) {
    const std::string name = ParseString(*component, JoinPath(path, "component"), what);
    std::string error;
    wanted = types_.Find(name, &error);
    if (!wanted) Fail(JoinPath(path, "component"), what + ": " + error);
    // The registry lookup finds types of other categories too, such as assets, so the category
    // needs its own test.
    if (wanted->category() != TypeCategory::Component)
      Fail(JoinPath(path, "component"), what + ": " + Short(*wanted) + " is not a component type");
  }
  // A component is searched for when one was named or when the field holds components. With a null
  // target, as for reaction targets, a plain path therefore yields the object itself.
  if (object && (wanted || (target && target->category == TypeCategory::Component))) {
    Object* picked = nullptr;
    // Stops at the first match, so with two components of the same type the one at the lower index
    // is taken. A named type and the field's target must both agree.
    for (size_t i = 0; i < object->componentCount() && !picked; ++i) {
      Component& c = object->GetComponentAt(i);
      if ((!wanted || wanted->IsInstance(c)) && (!target || target->accepts(c))) picked = &c;
    }
    // When wanted is null, the condition above guarantees a target, so its name can be read for
    // the message.
    if (!picked)
      Fail(path, what + ": object '" + label + "' has no component " +
                     (wanted ? Short(*wanted) : std::string(target->name)));
    found = picked;
  }
  // A path names an object; a field that holds a placement node takes the
  // object's transform.
  if (object && !component && target && !target->accepts(*object) && target->accepts(object->transform()))
    found = &object->transform();
  // The last check for all four forms: it catches, for example, an asset of the wrong type. A null
  // target accepts whatever was found.
  if (target && found && !target->accepts(*found))
    Fail(path, what + " takes a reference to " + std::string(target->name) + ", not '" + label + "' (" +
                   std::string(found->TypeName()) + ")");
  return found;
}

// Reduces null, 17, {"key": 17} and {"asset": "Fast"} to one key id. Only the id is stored in the
// result, not the asset it belongs to.
KeyRef Reader::ParseKey(const json& j, const std::string& path, const std::string& what) {
  if (j.is_null()) return {};
  if (j.is_number()) {
    const int32_t id = ParseInt(j, path, what);
    // Called for its effects: it fails on an unknown id and records the dependency, while the
    // pointer is dropped. Id 0 is the empty key and is not looked up.
    if (id != 0) AssetWithKey(id, path, what);
    return {id};
  }
  ExpectMembers(j, {"key", "asset"}, path, what);
  // Reading the member by recursion gives it the same treatment as the bare form, so {"key": null}
  // is the empty key.
  if (const json* id = Find(j, "key")) return ParseKey(*id, JoinPath(path, "key"), what);
  if (const json* name = Find(j, "asset")) {
    const std::string& assetName = ParseString(*name, JoinPath(path, "asset"), what);
    Asset* asset = AssetNamed(assetName, JoinPath(path, "asset"), what);
    // A KeyRef can hold nothing but an id, so an asset whose id is 0 cannot be told apart from the
    // empty key and is refused.
    if (!asset || asset->KeyId() == 0)
      Fail(JoinPath(path, "asset"), what + ": asset '" + assetName + "' has no key id");
    return {asset->KeyId()};
  }
  Fail(path, what + " takes a key id, {\"key\": id} or {\"asset\": name}");
}

// Handles the kinds that need a lookup in the library or batch, and arrays, which may contain
// them. Everything else goes to ParsePlainValue, which knows nothing of documents.
Value Reader::ParseValue(const json& j, const TypeDesc& type, const std::string& path,
                         const std::string& what) {
  switch (type.kind) {
    case ValueKind::ObjectRef:
      return Value(Reference(j, type.ref, path, what));
    case ValueKind::KeyRef:
      return Value(ParseKey(j, path, what));
    case ValueKind::Array: {
      if (!j.is_array()) Fail(path, what + " expects an array, " + Got(j));
      // The element kind becomes the item's kind and the reference target is carried along, so
      // each item of a reference array is checked against the field's target type.
      const TypeDesc item{type.element, ValueKind::None, type.ref};
      ValueArray items;
      items.reserve(j.size());
      for (size_t i = 0; i < j.size(); ++i) items.push_back(ParseValue(j[i], item, JoinIndex(path, i), what));
      return Value(std::move(items));
    }
    default:
      return ParsePlainValue(j, type.kind, path, what);
  }
}

// The arguments of an operation with several parameters, [10, 2.5]: each item is read as
// its parameter's type, so items are written like fields of that type.
Value Reader::ParseArguments(Object& target, const std::string& operation, const json& j,
                             const std::string& path, const std::string& what) {
  // Null when the target's type is not registered; the search is then skipped and the second
  // message below is used.
  const TypeInfo* type = types_.TypeOf(target);
  const OperationInfo* op = nullptr;
  // Searches from the target's own type up through its bases, so an operation of the derived type
  // hides one of the same name and parameter count in a base. The count picks the overload: [10,
  // 2.5] needs an operation with two parameters. Among several that fit in one type, the first
  // listed is taken.
  if (type)
    for (const TypeInfo* t = type; t && !op; t = t->base())
      for (const auto& candidate : t->operations())
        if (candidate->name == operation && candidate->parameters.size() == j.size()) {
          op = candidate.get();
          break;
        }
  if (!op) {
    std::string message = what + ": ";
    if (type) message += MissingOperationMessage(target, *type, operation, j.size());
    else message += "'" + DisplayName(target) + "' has a type that is not registered";
    Fail(path, message);
  }
  // The search only accepts an operation with j.size() parameters, so parameters[i] exists for
  // each item. The items may be references, since ParseValue reads them.
  ValueArray items;
  items.reserve(j.size());
  for (size_t i = 0; i < j.size(); ++i)
    items.push_back(ParseValue(j[i], op->parameters[i], JoinIndex(path, i),
                               "argument " + std::to_string(i) + " of " + what));
  return Value(std::move(items));
}

// [{"target": ref, "operation": "Name", "argument": {"int": 5}}, {"target": ref, "operation": "Set",
// "passed": "bool"}, {"target": ref, "operation": "AddPointsAfterSeconds", "argument": [10, 2.5]}]
void Reader::ReadReactions(ReactionList& list, const json& j, const std::string& path,
                           const std::string& what) {
  if (!j.is_array()) Fail(path, what + " expects an array of reactions, " + Got(j));
  // The document's list replaces whatever the field held before, so an empty array leaves it with
  // no reactions.
  list.Clear();
  list.SetRegistry(&types_);
  for (size_t i = 0; i < j.size(); ++i) {
    const json& entry = j[i];
    const std::string entryPath = JoinIndex(path, i);
    const std::string label = "reaction " + std::to_string(i) + " of " + what;
    ExpectMembers(entry, {"target", "operation", "argument", "passed"}, entryPath, label);
    const json* targetJson = Find(entry, "target");
    const json* operation = Find(entry, "operation");
    if (!targetJson || !operation) Fail(entryPath, label + " needs a \"target\" and an \"operation\"");
    // No RefTarget is passed, because a reaction may act on an object, a component or an asset. A
    // plain path means the scene object itself; to reach one of its components the reference has
    // to name it with "component".
    Object* target = Reference(*targetJson, nullptr, JoinPath(entryPath, "target"), "the target of " + label);
    if (!target) Fail(JoinPath(entryPath, "target"), label + " has no target");
    const std::string& name = ParseString(*operation, JoinPath(entryPath, "operation"), label);

    const json* argument = Find(entry, "argument");
    const json* passed = Find(entry, "passed");
    // The two members exclude each other. If neither is present, the reaction is added without an
    // argument by the last branch.
    if (argument && passed) Fail(entryPath, label + " has both a fixed \"argument\" and a \"passed\" one");
    std::string error;
    bool added = false;
    // The array form comes first because the other form must be an object. The array's length
    // takes part in choosing the operation, so even [5] selects one with a single parameter.
    if (argument && argument->is_array()) {
      Value fixed = ParseArguments(*target, name, *argument, JoinPath(entryPath, "argument"), label);
      added = list.AddFixed(*target, name, std::move(fixed), &error);
    } else if (argument) {
      const std::string argPath = JoinPath(entryPath, "argument");
      ExpectMembers(*argument, {"bool", "int", "float", "string", "object"}, argPath, label + "'s argument");
      // Exactly one member makes begin() below unambiguous. An empty object has no first member,
      // and with two the JSON key order would silently choose.
      if (argument->size() != 1)
        Fail(argPath, label + "'s argument has one member: bool, int, float, string or object");
      const std::string kind = argument->begin().key();
      const json& value = argument->begin().value();
      const std::string valuePath = JoinPath(argPath, kind);
      Value fixed;
      if (kind == "object") fixed = Value(Reference(value, nullptr, valuePath, label + "'s argument"));
      else {
        // The last case can only be "string": ExpectMembers has limited the names to five, and
        // "object" was handled above.
        const ValueKind k = kind == "bool"    ? ValueKind::Bool
                            : kind == "int"   ? ValueKind::Int
                            : kind == "float" ? ValueKind::Float
                                              : ValueKind::String;
        fixed = ParsePlainValue(value, k, valuePath, label + "'s argument");
      }
      // An object argument is passed as an object reference, or as any value.
      added = list.AddFixed(*target, name, std::move(fixed), &error);
    } else if (passed) {
      const std::string& kind = ParseString(*passed, JoinPath(entryPath, "passed"), label);
      // Here the kind is free text, so an unknown word maps to None and is refused below. "object"
      // becomes Any, unlike the fixed form, which builds an actual object reference.
      const ValueKind k = kind == "bool"     ? ValueKind::Bool
                          : kind == "int"    ? ValueKind::Int
                          : kind == "float"  ? ValueKind::Float
                          : kind == "string" ? ValueKind::String
                          : kind == "object" ? ValueKind::Any
                                             : ValueKind::None;
      if (k == ValueKind::None)
        Fail(JoinPath(entryPath, "passed"),
             label + " passes bool, int, float, string or object, not '" + kind + "'");
      added = list.AddPassed(*target, name, k, &error);
    } else {
      added = list.Add(*target, name, &error);
    }
    // All three ways of adding report a refusal through the return value and error. Reactions
    // added before the refused one stay in the list when the failure is thrown.
    if (!added) Fail(JoinPath(entryPath, "operation"), label + ": " + error);
  }
}

// One entry of a list of typed records: the name of a registered record type
// derived from the list's record type, or {"type": name, field: value, ...}.
// The values pass makes (and checks) the record; the references pass only
// looks its type up again. Both passes write its fields.
void Reader::WriteTypedRecord(const FieldInfo& field, void* owner, size_t index, const json& entry,
                              const std::string& path, const std::string& what, Pass pass) {
  // A plain string such as "Fade" is its own type name; an object must carry the name in "type". A
  // number also lands in typeJson here, which is why the next test looks at the entry's JSON type
  // as well.
  const json* typeJson = entry.is_object() ? Find(entry, "type") : &entry;
  if (!typeJson || !(entry.is_string() || entry.is_object()))
    Fail(path, what + " takes a type name or an object with a \"type\" and fields, " + Got(entry));
  const std::string typePath = entry.is_object() ? JoinPath(path, "type") : path;
  const std::string& name = ParseString(*typeJson, typePath, what);
  std::string error;
  const TypeInfo* type = nullptr;
  // WriteFields has emptied the list before the first entry, so each append puts its record at
  // position index. The element call below relies on that, and so does the references pass, which
  // appends nothing.
  if (pass == Pass::Values) {
    TypeRegistry::MadeRecord made = types_.MakeRecord(name, *field.record, error);
    if (!made.record) Fail(typePath, what + ": " + error);
    field.append(owner, std::move(made.record), made.asBase);
    // The concrete type is kept, not the list's record type, so that fields added by the derived
    // type are found.
    type = made.type;
  } else {
    type = types_.Find(name, &error);
    if (!type) Fail(typePath, what + ": " + error);
  }
  if (!entry.is_object()) return;
  // WriteFields treats each member as a field and would refuse "type". It is erased from a copy,
  // because the references pass needs to find it in the document again.
  json fields = entry;
  fields.erase("type");
  WriteFields(*type, field.element(owner, index), fields, path, pass);
}

// Runs twice over the same JSON, values first and then references. Unknown names fail in either
// pass. Records and arrays are walked in both, because their members can be of either sort; a
// plain field is written in just one.
void Reader::WriteFields(const TypeInfo& type, void* self, const json& fields, const std::string& path,
                         Pass pass) {
  if (!fields.is_object()) Fail(path, "the fields of " + Short(type) + " are an object, " + Got(fields));
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    const std::string fieldPath = JoinPath(path, it.key());
    const FieldInfo* field = type.FindField(it.key());
    if (!field) Fail(fieldPath, Short(type) + " has no field '" + it.key() + "'");
    const std::string what = "field '" + it.key() + "' of " + Short(type);
    // A field may be declared in a base type, whose part of the object can start at another
    // address. The field's accessors get a pointer to the type that owns it.
    void* owner = type.Upcast(self, *field->owner);
    switch (field->shape) {
      case FieldShape::Value: {
        // Tested before the pass is considered, so a read-only reference field already fails in
        // the values pass.
        if (!field->writable()) Fail(fieldPath, what + " is read-only");
        // Skips the field unless kind and pass belong together. For an int in the values pass
        // false != false is false, so it is written; for an object reference there true != false
        // holds, and it waits.
        if (IsReference(field->type) != (pass == Pass::References)) break;
        const Value value = ParseValue(*it, field->type, fieldPath, what);
        if (!field->write(owner, value)) Fail(fieldPath, what + " does not take " + ToString(value));
        break;
      }
      case FieldShape::Record:
        if (!field->record) Fail(fieldPath, what + " holds a record type that is not registered");
        WriteFields(*field->record, field->member(owner), *it, fieldPath, pass);
        break;
      case FieldShape::RecordArray: {
        if (!field->record) Fail(fieldPath, what + " holds a record type that is not registered");
        if (!it->is_array())
          Fail(fieldPath, what + " expects an array of " + Short(*field->record) + ", " + Got(*it));
        // The document's length replaces the default one. The references pass only indexes the
        // elements, so it depends on the values pass having set this size.
        if (pass == Pass::Values) field->resize(owner, it->size());
        for (size_t i = 0; i < it->size(); ++i)
          WriteFields(*field->record, field->element(owner, i), (*it)[i], JoinIndex(fieldPath, i), pass);
        break;
      }
      case FieldShape::TypedRecordArray: {
        if (!field->record) Fail(fieldPath, what + " holds a record type that is not registered");
        if (!it->is_array())
          Fail(fieldPath, what + " expects an array of " + Short(*field->record) + " entries, " + Got(*it));
        // Default entries are dropped because WriteTypedRecord appends. Doing this in the
        // references pass too would throw away the records just filled.
        if (pass == Pass::Values) field->resize(owner, 0);
        for (size_t i = 0; i < it->size(); ++i)
          WriteTypedRecord(*field, owner, i, (*it)[i], JoinIndex(fieldPath, i), what, pass);
        break;
      }
      // A reaction list is read as a whole in the references pass, plain arguments included, since
      // each entry needs its target object.
      case FieldShape::Reactions:
        if (pass == Pass::References)
          ReadReactions(*static_cast<ReactionList*>(field->member(owner)), *it, fieldPath, what);
        break;
    }
  }
}

// --- Objects -----------------------------------------------------------------

void ReadTransform(Transform& transform, const json& j, const std::string& path) {
  // A member left out keeps the value the new object already has.
  ExpectMembers(j, {"position", "rotation", "scale"}, path, "a transform");
  if (const json* p = Find(j, "position"))
    transform.SetLocalPosition(
        ParsePlainValue(*p, ValueKind::Vector3, JoinPath(path, "position"), "the position").Get<Vector3>());
  if (const json* r = Find(j, "rotation")) {
    const std::string rotationPath = JoinPath(path, "rotation");
    // The number of items picks the form: four is a quaternion, three are euler angles in degrees.
    if (r->is_array() && r->size() == 4) {
      const Quaternion q =
          ParsePlainValue(*r, ValueKind::Quaternion, rotationPath, "the rotation").Get<Quaternion>();
      // A quaternion of almost no length describes no rotation. Any other length is accepted and
      // scaled to 1, so [0, 0, 0, 2] becomes [0, 0, 0, 1].
      if (glm::length(q) < 1e-6f) Fail(rotationPath, "the rotation quaternion has no length");
      transform.SetLocalRotation(glm::normalize(q));
    } else if (r->is_array() && r->size() == 3) {
      transform.SetLocalEulerAngles(
          ParsePlainValue(*r, ValueKind::Vector3, rotationPath, "the rotation").Get<Vector3>());
    } else {
      Fail(rotationPath,
           "the rotation expects euler angles [x, y, z] in degrees or a quaternion [x, y, z, w], " + Got(*r));
    }
  }
  if (const json* s = Find(j, "scale"))
    transform.SetLocalScale(
        ParsePlainValue(*s, ValueKind::Vector3, JoinPath(path, "scale"), "the scale").Get<Vector3>());
}

// Creates objects and components depth first, parents before children, and fills doc.root,
// doc.objects and doc.blocks. Component fields are only queued, because they may refer to objects
// that do not exist yet.
class HierarchyBuilder {
 public:
  HierarchyBuilder(ContentBatch& batch, Doc& doc) : batch_(batch), doc_(doc) {}

  // Two paths run side by side: parentPath is made of object names, like "Root/Child", and serves
  // references, while path is the place in the JSON, like "root.children[0]", and serves messages.
  SceneObject& Build(const json& j, SceneObject* parent, const std::string& parentPath,
                     const std::string& path, int depth) {
    if (depth > kMaxDepth) Fail(path, "objects are nested more than " + std::to_string(kMaxDepth) + " deep");
    ExpectMembers(j, {"name", "tag", "layer", "active", "transform", "components", "children"}, path,
                  "an object");
    const json* nameJson = Find(j, "name");
    if (!nameJson) Fail(path, "an object needs a 'name'");
    const std::string& name = ParseString(*nameJson, JoinPath(path, "name"), "the object's name");

    SceneObject& object = batch_.library.world().objects().CreateTemplate(name);
    // Only a template's root has no parent. Scene objects get the holder as parent, and
    // BuildObjects has set doc.root to it already.
    if (parent) object.SetParent(parent, false);
    else doc_.root = Ref<SceneObject>(&object);
    // Scene roots come with an empty parentPath, so the holder's name is not part of any path: a
    // "Gun" under "Player" is "Player/Gun".
    const std::string objectPath = parentPath.empty() ? name : parentPath + "/" + name;
    // Kept as a list because names may repeat; ObjectAt complains only when such a path is used.
    doc_.objects[objectPath].push_back(&object);

    if (const json* tag = Find(j, "tag")) object.SetTag(ParseString(*tag, JoinPath(path, "tag"), "the tag"));
    if (const json* layer = Find(j, "layer")) object.SetLayer(ReadLayer(*layer, JoinPath(path, "layer")));
    if (const json* active = Find(j, "active")) {
      if (!active->is_boolean())
        Fail(JoinPath(path, "active"), "'active' expects true or false, " + Got(*active));
      object.SetActive(active->get<bool>());
    }
    if (const json* transform = Find(j, "transform"))
      ReadTransform(object.transform(), *transform, JoinPath(path, "transform"));
    if (const json* components = Find(j, "components")) {
      const std::string listPath = JoinPath(path, "components");
      if (!components->is_array()) Fail(listPath, "'components' expects an array, " + Got(*components));
      for (size_t i = 0; i < components->size(); ++i)
        AddComponent(object, (*components)[i], JoinIndex(listPath, i));
    }
    if (const json* children = Find(j, "children")) {
      const std::string listPath = JoinPath(path, "children");
      if (!children->is_array()) Fail(listPath, "'children' expects an array, " + Got(*children));
      for (size_t i = 0; i < children->size(); ++i)
        Build((*children)[i], &object, objectPath, JoinIndex(listPath, i), depth + 1);
    }
    return object;
  }

 private:
  // Takes a layer name or a number. NameToLayer answers with a negative value for an unknown name,
  // and a number must lie below kLayerCount.
  int ReadLayer(const json& j, const std::string& path) {
    if (j.is_string()) {
      const int layer = Layers::NameToLayer(j.get_ref<const std::string&>());
      if (layer < 0) Fail(path, "unknown layer '" + j.get<std::string>() + "'");
      return layer;
    }
    const int32_t layer = ParseInt(j, path, "the layer");
    if (layer < 0 || layer >= kLayerCount) Fail(path, "the layer is 0 to 31, not " + std::to_string(layer));
    return layer;
  }

  void AddComponent(SceneObject& object, const json& j, const std::string& path) {
    ExpectMembers(j, {"type", "enabled", "fields"}, path, "a component");
    const json* typeJson = Find(j, "type");
    if (!typeJson) Fail(path, "a component needs a 'type'");
    const std::string typePath = JoinPath(path, "type");
    std::string error;
    const TypeInfo* type =
        batch_.library.types().Find(ParseString(*typeJson, typePath, "the component type"), &error);
    if (!type) Fail(typePath, error);
    // The category test is what makes the static_cast to Component below valid.
    if (type->category() != TypeCategory::Component || !type->CanCreate())
      Fail(typePath, Short(*type) + " is not a component type that can be created");
    // Ownership passes from the Object pointer to a Component pointer and on to the scene object;
    // the reference kept here is used for the enabled flag and the field block.
    std::unique_ptr<Object> made = type->Create();
    Component& component =
        object.AddComponent(std::unique_ptr<Component>(static_cast<Component*>(made.release())));
    if (const json* enabled = Find(j, "enabled")) {
      if (!enabled->is_boolean())
        Fail(JoinPath(path, "enabled"), "'enabled' expects true or false, " + Got(*enabled));
      component.SetEnabled(enabled->get<bool>());
    }
    // The block points at the component and into the document's JSON, so neither may move or go
    // away until both field passes are done.
    if (const json* fields = Find(j, "fields"))
      doc_.blocks.push_back({&component, type, fields, JoinPath(path, "fields")});
  }

  ContentBatch& batch_;
  Doc& doc_;
};

}  // namespace

// Creates the asset with its name but leaves its fields queued. Once each document of a batch has
// its asset, they can refer to one another in any order, even in a circle.
void ContentBatch::MakeAsset(Doc& doc) {
  const json* typeJson = Find(doc.json, "type");
  if (!typeJson) Fail("", "an asset document needs a 'type'");
  std::string error;
  const TypeInfo* type = library.types().Find(ParseString(*typeJson, "type", "the asset type"), &error);
  if (!type) Fail("type", error);
  if (type->category() != TypeCategory::Asset || !type->CanCreate())
    Fail("type", Short(*type) + " is not an asset type that can be created");
  std::unique_ptr<Object> made = type->Create();
  // The document owns the asset from here on, and AssetNamed and AssetWithKey lend out this
  // pointer. The category test above makes the cast valid.
  doc.asset.reset(static_cast<Asset*>(made.release()));
  doc.asset->SetName(doc.name);
  if (const json* fields = Find(doc.json, "fields"))
    doc.blocks.push_back({doc.asset.get(), type, fields, "fields"});
}

// Builds the object tree of a template or a scene; fields follow later through WriteFields. Both
// kinds end with one root object in doc.root.
void ContentBatch::BuildObjects(Doc& doc) {
  HierarchyBuilder builder(*this, doc);
  if (doc.kind == DocKind::Template) {
    // A missing "root" comes back from the lookup as null, which Build refuses because it expects
    // an object.
    builder.Build(doc.json["root"], nullptr, "", "root", 0);
    return;
  }
  // A scene's roots are the children of one holder template.
  SceneObject& holder = library.world().objects().CreateTemplate(doc.name);
  // Set before any object is built, since Build sets the root only for an object without a parent.
  // A scene without "objects" keeps just the empty holder.
  doc.root = Ref<SceneObject>(&holder);
  const json* objects = Find(doc.json, "objects");
  if (!objects) return;
  if (!objects->is_array()) Fail("objects", "'objects' expects an array, " + Got(*objects));
  for (size_t i = 0; i < objects->size(); ++i)
    builder.Build((*objects)[i], &holder, "", JoinIndex("objects", i), 0);
}

// Must be called with the values pass before the references pass, and only after MakeAsset or
// BuildObjects has queued the blocks. FromObject turns the Object pointer into the address of the
// concrete type, which the untyped field access starts from.
void ContentBatch::WriteFields(Doc& doc, Pass pass) {
  Reader reader(*this, doc);
  for (const FieldBlock& block : doc.blocks)
    reader.WriteFields(*block.type, block.type->FromObject(*block.object), *block.fields, block.path, pass);
}

}  // namespace engine
