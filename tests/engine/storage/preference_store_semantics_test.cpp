// The typed semantics every preference store shares, as one table of cases
// run against the in-memory store and the SQLite store. The SQLite store is
// also closed and reopened after each case so every answer must come back
// from the file unchanged.
#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/storage/memory_preference_store.h"
#include "engine/storage/preference_entries.h"
#include "engine/storage/sqlite_preference_store.h"
#include "storage_test_support.h"

namespace engine {
namespace {

using storage_test::TempDir;

// One write to a store. The deletes ignore value, and DeleteAll ignores key as well.
struct Step {
  enum Kind { Set, Delete, DeleteAll } kind;
  std::string key;
  PreferenceValue value{0};
};

// One typed read after the steps. The result has the type of fallback, so expected must hold that
// type too, even when the entry was stored as another.
struct Read {
  std::string key;
  PreferenceValue fallback;  // its type picks the getter
  PreferenceValue expected;
};

// The reads and key checks run once all steps are done, so a case describes the final state and
// not the states in between.
struct Case {
  const char* name;
  std::vector<Step> steps;
  std::vector<Read> reads;
  std::vector<std::string> present;
  std::vector<std::string> absent;
};

Step Set(std::string key, PreferenceValue value) { return {Step::Set, std::move(key), std::move(value)}; }
Step Delete(std::string key) { return {Step::Delete, std::move(key)}; }
Step Clear() { return {Step::DeleteAll, {}}; }

std::string Describe(const PreferenceValue& value) {
  if (const int32_t* i = std::get_if<int32_t>(&value)) return fmt::format("int {}", *i);
  if (const float* f = std::get_if<float>(&value)) {
    return fmt::format("float {} (bits {:#010x})", *f, std::bit_cast<uint32_t>(*f));
  }
  const std::string& s = std::get<std::string>(value);
  return fmt::format("string of {} bytes \"{}\"", s.size(), s.substr(0, 40));
}

// Passes on the store's own success flag. Set leaves the switch to pick the setter by the type
// held in the value, since a step carries no separate type field.
bool Apply(PreferenceStore& store, const Step& step) {
  switch (step.kind) {
    case Step::Delete:
      return store.DeleteKey(step.key);
    case Step::DeleteAll:
      return store.DeleteAll();
    case Step::Set:
      break;
  }
  if (const int32_t* i = std::get_if<int32_t>(&step.value)) return store.SetInt(step.key, *i);
  if (const float* f = std::get_if<float>(&step.value)) return store.SetFloat(step.key, *f);
  // Strings are what remains after the two checks above. If PreferenceValue gained another
  // alternative, std::get would throw here until it had its own branch.
  return store.SetString(step.key, std::get<std::string>(step.value));
}

// Uses the fallback both to choose the getter and as the default handed to it. With the int 5
// stored under "n", a fallback of 2.5f calls GetFloat and must give 2.5f back, while a fallback of
// 0 calls GetInt and gives 5.
PreferenceValue ReadAs(const PreferenceStore& store, const std::string& key,
                       const PreferenceValue& fallback) {
  if (const int32_t* i = std::get_if<int32_t>(&fallback)) return store.GetInt(key, *i);
  if (const float* f = std::get_if<float>(&fallback)) return store.GetFloat(key, *f);
  return store.GetString(key, std::get<std::string>(fallback));
}

const std::string kLong(100000, 'q');
// The explicit length keeps the NUL and the b after it; built from the literal alone, the string
// would end at "a".
const std::string kWithNul("a\0b", 3);
// Shares its first byte with the plain key "k", which the same case also sets. A store that cut
// keys at the NUL would merge the two entries, and the reads of 1 and 2 could not both hold.
const std::string kKeyWithNul("k\0k", 3);
// Would end the quoted text and run as SQL if a store pasted keys into its statements instead of
// binding them.
const std::string kHostileKey = "x'); DROP TABLE preferences; --";
// NaN compares unequal to itself, so results are checked with SameValue and not with ==.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

const std::vector<Case>& Cases() {
  // Built on the first call, from inside a test, when the namespace constants above are already
  // initialised; both store kinds then share the one table.
  static const std::vector<Case> cases = {
      {"missing key answers the default",
       {},
       {{"nothing", 7, 7}, {"nothing", 2.5f, 2.5f}, {"nothing", std::string("dflt"), std::string("dflt")}},
       {},
       {"nothing"}},
      {"ints round-trip at their limits",
       {Set("Score12", INT32_MIN), Set("Best", INT32_MAX), Set("zero", 0)},
       {{"Score12", 99, INT32_MIN}, {"Best", 99, INT32_MAX}, {"zero", 99, 0}},
       {"Score12", "Best", "zero"},
       {}},
      {"floats round-trip bit for bit",
       {Set("neg0", -0.0f), Set("tiny", std::numeric_limits<float>::denorm_min()), Set("max", FLT_MAX),
        Set("nan", kNaN), Set("inf", -INFINITY), Set("pi", 3.14159274f)},
       {{"neg0", 1.0f, -0.0f},
        {"tiny", 1.0f, std::numeric_limits<float>::denorm_min()},
        {"max", 1.0f, FLT_MAX},
        {"nan", 1.0f, kNaN},
        {"inf", 1.0f, -INFINITY},
        {"pi", 1.0f, 3.14159274f}},
       {"neg0", "nan"},
       {}},
      {"strings round-trip byte for byte",
       {Set("empty", std::string()), Set("utf8", std::string("Ünïcødé ✓")), Set("nul", kWithNul),
        Set("long", kLong), Set("raw", std::string("\xff\xfe\x80"))},
       {{"empty", std::string("d"), std::string()},
        {"utf8", std::string("d"), std::string("Ünïcødé ✓")},
        {"nul", std::string("d"), kWithNul},
        {"long", std::string("d"), kLong},
        {"raw", std::string("d"), std::string("\xff\xfe\x80")}},
       {"empty"},
       {}},
      {"keys are case-sensitive",
       {Set("Score", 1), Set("score", 2), Set("SCORE", 3)},
       {{"Score", 0, 1}, {"score", 0, 2}, {"SCORE", 0, 3}, {"sCore", 0, 0}},
       {"Score", "score", "SCORE"},
       {"sCore"}},
      {"empty, hostile and NUL-bearing keys are plain keys",
       {Set("", 5), Set(kHostileKey, std::string("s")), Set(kKeyWithNul, 1), Set("k", 2)},
       {{"", 0, 5}, {kHostileKey, std::string(), std::string("s")}, {kKeyWithNul, 0, 1}, {"k", 0, 2}},
       {"", kHostileKey, kKeyWithNul, "k"},
       {"x"}},
      {"a read of another type answers the default",
       {Set("n", 5), Set("f", 1.5f), Set("s", std::string("7"))},
       {{"n", 2.5f, 2.5f},
        {"n", std::string("d"), std::string("d")},
        {"f", 3, 3},
        {"f", std::string("d"), std::string("d")},
        {"s", 0, 0},
        {"s", 0.5f, 0.5f},
        {"n", 0, 5}},
       {"n", "f", "s"},
       {}},
      {"a set of another type replaces the entry",
       {Set("k", 1), Set("k", std::string("one")), Set("j", std::string("x")), Set("j", 2.0f)},
       {{"k", -1, -1},
        {"k", std::string(), std::string("one")},
        {"j", std::string("d"), std::string("d")},
        {"j", 0.0f, 2.0f}},
       {"k", "j"},
       {}},
      {"the latest write wins", {Set("k", 1), Set("k", 2), Set("k", 3)}, {{"k", 0, 3}}, {"k"}, {}},
      {"deleting a key removes only that entry",
       {Set("a", 1), Set("b", 2), Delete("a")},
       {{"a", 9, 9}, {"b", 9, 2}},
       {"b"},
       {"a"}},
      {"deleting a missing key is harmless",
       {Delete("ghost"), Set("x", 1), Delete("ghost")},
       {{"x", 0, 1}},
       {"x"},
       {"ghost"}},
      {"delete all empties the store",
       {Set("a", 1), Set("b", 2.0f), Set("c", std::string("3")), Clear()},
       {{"a", 0, 0}, {"b", 0.0f, 0.0f}, {"c", std::string(), std::string()}},
       {},
       {"a", "b", "c"}},
      {"the store works again after delete all",
       {Set("a", 1), Clear(), Set("a", 2.0f)},
       {{"a", 0.0f, 2.0f}, {"a", 0, 0}},
       {"a"},
       {}},
  };
  return cases;
}

// Needs no directory. It is not persistent because a second Open makes a new, empty store, which
// would fail the checks after reopening.
struct MemoryStoreKind {
  static constexpr bool kPersistent = false;
  static std::unique_ptr<PreferenceStore> Open(const TempDir&) {
    return std::make_unique<MemoryPreferenceStore>();
  }
};

// The file name is fixed, so a second Open with the same directory finds the entries the first
// store wrote.
struct SqliteStoreKind {
  static constexpr bool kPersistent = true;
  static std::unique_ptr<PreferenceStore> Open(const TempDir& dir) {
    return std::make_unique<SqlitePreferenceStore>(dir.File("prefs.db"));
  }
};

template <typename Kind>
class PreferenceStoreSemanticsTest : public ::testing::Test {};

using StoreKinds = ::testing::Types<MemoryStoreKind, SqliteStoreKind>;
// Instantiates each typed test once per store kind, so another store joins the whole table by
// adding its kind to StoreKinds.
TYPED_TEST_SUITE(PreferenceStoreSemanticsTest, StoreKinds);

// Checks HasKey apart from the reads, because a read that answers its default cannot tell a
// missing key from an entry of another type. "n" read as a float gives the default, yet the key
// must be present.
void ExpectAnswers(const PreferenceStore& store, const Case& c) {
  for (const Read& read : c.reads) {
    PreferenceValue actual = ReadAs(store, read.key, read.fallback);
    EXPECT_TRUE(SameValue(actual, read.expected))
        << "key \"" << read.key << "\": got " << Describe(actual) << ", want " << Describe(read.expected);
  }
  for (const std::string& key : c.present) EXPECT_TRUE(store.HasKey(key)) << "key \"" << key << "\"";
  for (const std::string& key : c.absent) EXPECT_FALSE(store.HasKey(key)) << "key \"" << key << "\"";
}

TYPED_TEST(PreferenceStoreSemanticsTest, TableOfCases) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    // A new directory for each case keeps entries from leaking into the next one. It is declared
    // before the store, so the store closes before the directory object is destroyed.
    TempDir dir;
    std::unique_ptr<PreferenceStore> store = TypeParam::Open(dir);
    // Every step must report success, including the deletes of a key that does not exist.
    for (const Step& step : c.steps) EXPECT_TRUE(Apply(*store, step));
    ExpectAnswers(*store, c);
    if (TypeParam::kPersistent) {
      // Destroys the first store before opening the second. Assigning directly would open the file
      // again while the old store still held it, and the answers would not come from a closed
      // file.
      store.reset();
      store = TypeParam::Open(dir);
      SCOPED_TRACE("after reopening");
      ExpectAnswers(*store, c);
    }
  }
}

}  // namespace
}  // namespace engine
