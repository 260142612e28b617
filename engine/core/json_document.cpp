#include "engine/core/json_document.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <variant>
#include <vector>

namespace engine {
namespace {

using Json = nlohmann::json;

// One step of a path: a member's key or an element's index.
using Step = std::variant<std::string, std::size_t>;

void AppendStep(std::string& path, const Step& step) {
  if (const auto* key = std::get_if<std::string>(&step)) {
    if (!path.empty()) path += '.';
    path += *key;
  } else {
    path += "[" + std::to_string(std::get<std::size_t>(step)) + "]";
  }
}

// The steps from `root` down to `target`, found by walking the values; false when `target` is
// not below `root`.
bool StepsTo(const Json& root, const Json* target, std::vector<Step>& steps) {
  if (&root == target) return true;
  if (root.is_object()) {
    for (auto it = root.begin(); it != root.end(); ++it) {
      steps.emplace_back(it.key());
      if (StepsTo(*it, target, steps)) return true;
      steps.pop_back();
    }
  } else if (root.is_array()) {
    for (std::size_t i = 0; i < root.size(); ++i) {
      steps.emplace_back(i);
      if (StepsTo(root[i], target, steps)) return true;
      steps.pop_back();
    }
  }
  return false;
}

// "line L, column C" of byte offset `pos` in `text`.
void LineColumn(std::string_view text, std::size_t pos, JsonPlace& place) {
  pos = std::min(pos, text.size());
  std::size_t line = 1, lineStart = 0;
  for (std::size_t i = 0; i < pos; ++i)
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  place.line = line;
  place.column = pos - lineStart + 1;
}

// Offset of the first bracket nested deeper than the limit, or npos.
std::size_t FindTooDeep(std::string_view text) {
  // The bytes that open or close a string or a bracket, or escape; the others are passed over
  // with one test each.
  static constexpr std::array<bool, 256> kSpecial = [] {
    std::array<bool, 256> special{};
    for (const char c : {'"', '\\', '[', ']', '{', '}'})
      special[static_cast<unsigned char>(c)] = true;
    return special;
  }();
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!kSpecial[static_cast<unsigned char>(c)]) continue;
    if (inString) {
      if (c == '\\')
        ++i;  // the escaped byte, whatever it is
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > JsonDocument::kMaxDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string_view::npos;
}

// Reads the text through the parser while telling how far it has read.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIterator(const char* at, const char** read) : at_(at), read_(read) {}
  reference operator*() const { return *at_; }
  CountingIterator& operator++() {
    *read_ = ++at_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const CountingIterator& other) const { return at_ == other.at_; }
  bool operator!=(const CountingIterator& other) const { return at_ != other.at_; }

 private:
  const char* at_;
  const char** read_;
};

bool NumberChar(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// Finds the offsets of the value at `target` (and of its key, when it is a member) by reading
// the text again with the parser's events. A key written twice counts where it was last written,
// as the parsed value is the last one.
class PlaceFinder : public nlohmann::json_sax<Json> {
 public:
  PlaceFinder(std::string_view text, const std::vector<Step>& target, const char** read)
      : text_(text), target_(target), read_(read) {}

  std::size_t valueAt = std::string_view::npos;
  std::size_t keyAt = std::string_view::npos;

  bool null() override { return Scalar(Consumed() - 4); }
  bool boolean(bool v) override { return Scalar(Consumed() - (v ? 4 : 5)); }
  bool number_integer(number_integer_t) override { return Scalar(NumberStart()); }
  bool number_unsigned(number_unsigned_t) override { return Scalar(NumberStart()); }
  bool number_float(number_float_t, const string_t&) override { return Scalar(NumberStart()); }
  bool string(string_t&) override { return Scalar(StringStart()); }
  bool binary(binary_t&) override { return Scalar(Consumed()); }
  bool start_object(std::size_t) override { return Open(false); }
  bool start_array(std::size_t) override { return Open(true); }
  bool key(string_t& k) override {
    frames_.back().key = k;
    frames_.back().keyAt = StringStart();
    return true;
  }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  struct Frame {
    bool array = false;
    std::size_t count = 0;  // elements read so far
    std::string key;        // the member being read
    std::size_t keyAt = 0;
  };

  std::size_t Consumed() const { return static_cast<std::size_t>(*read_ - text_.data()); }
  // The number just read ends before the one character read past it (none at the end).
  std::size_t NumberStart() const {
    std::size_t i = Consumed();
    if (i > 0 && (i > text_.size() || !NumberChar(text_[i - 1]))) --i;
    while (i > 0 && NumberChar(text_[i - 1])) --i;
    return i;
  }
  // The string just read ends at its closing quote; its opening quote is the first one before
  // that with an even number of backslashes ahead of it.
  std::size_t StringStart() const {
    std::size_t i = Consumed();
    if (i == 0) return 0;
    --i;  // the closing quote
    while (i > 0) {
      --i;
      if (text_[i] != '"') continue;
      std::size_t slashes = 0;
      while (i > slashes && text_[i - 1 - slashes] == '\\') ++slashes;
      if (slashes % 2 == 0) return i;
    }
    return 0;
  }

  bool Here() const {
    if (frames_.size() != target_.size()) return false;
    for (std::size_t d = 0; d < frames_.size(); ++d) {
      const Frame& f = frames_[d];
      if (f.array ? target_[d] != Step(f.count) : target_[d] != Step(f.key)) return false;
    }
    return true;
  }
  void Note(std::size_t at) {
    if (!Here()) return;
    valueAt = at;
    keyAt = !frames_.empty() && !frames_.back().array ? frames_.back().keyAt : at;
  }
  bool Scalar(std::size_t at) {
    Note(at);
    if (!frames_.empty() && frames_.back().array) ++frames_.back().count;
    return true;
  }
  bool Open(bool array) {
    Note(Consumed() > 0 ? Consumed() - 1 : 0);
    frames_.push_back(Frame{array, 0, {}, 0});
    return true;
  }
  bool Close() {
    frames_.pop_back();
    if (!frames_.empty() && frames_.back().array) ++frames_.back().count;
    return true;
  }

  std::string_view text_;
  const std::vector<Step>& target_;
  const char** read_;
  std::vector<Frame> frames_;
};

// Reads JSON text up to its first fault, keeping only the last object key read.
class LastKeyReader final : public nlohmann::json_sax<Json> {
 public:
  std::string lastKey;
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t& k) override {
    lastKey = k;
    return true;
  }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;  // stop at the fault, the key before it kept
  }
};

}  // namespace

std::string JsonPlace::ToString() const {
  std::string out;
  if (line > 0) out = "line " + std::to_string(line) + ", column " + std::to_string(column);
  if (!path.empty()) out += (out.empty() ? "" : ": ") + path;
  return out;
}

JsonDocument JsonDocument::Parse(std::string text, std::string label) {
  JsonDocument doc;
  doc.label_ = std::move(label);
  doc.text_ = std::move(text);
  const std::string_view view = doc.text_;
  auto fail = [&](std::size_t at, std::string message) {
    ParseError e;
    if (at != std::string_view::npos) LineColumn(view, at, e.place);
    e.message = std::move(message);
    doc.error_ = std::move(e);
    *doc.root_ = Json();
  };
  if (const std::size_t deep = FindTooDeep(view); deep != std::string_view::npos) {
    fail(deep, "nested deeper than " + std::to_string(kMaxDepth) + " levels");
    return doc;
  }
  try {
    // Without a parse callback: nlohmann's callback parser looks through the enclosing container
    // at the end of every object, which is quadratic in a long list of objects.
    *doc.root_ = Json::parse(view.begin(), view.end());
  } catch (const Json::out_of_range& e) {
    // "number overflow parsing '1e999'": the reader names no place, so a second read finds
    // where it stopped and the last key before it, the field the number belonged to.
    const char* read = view.data();
    LastKeyReader keys;
    Json::sax_parse(CountingIterator(view.data(), &read),
                    CountingIterator(view.data() + view.size(), &read), &keys);
    const std::string what = e.what();
    const std::size_t open = what.find('\'');
    const std::size_t close = what.rfind('\'');
    const std::string number =
        open != std::string::npos && close > open ? what.substr(open + 1, close - open - 1) : "";
    const std::size_t end = static_cast<std::size_t>(read - view.data());
    const std::size_t at =
        number.empty() ? std::string_view::npos : view.rfind(number, end > 0 ? end - 1 : 0);
    fail(at, (keys.lastKey.empty() ? "" : "field '" + keys.lastKey + "': ") + "the number " +
                 number + " is too large to hold");
  } catch (const Json::parse_error& e) {
    std::string what = e.what();
    const auto col = what.find("column ");
    const auto colon = col == std::string::npos ? std::string::npos : what.find(": ", col);
    if (colon != std::string::npos) what = what.substr(colon + 2);
    fail(e.byte > 0 ? e.byte - 1 : 0, what);
  } catch (const std::exception& e) {
    fail(std::string_view::npos, std::string("could not be read: ") + e.what());
  }
  return doc;
}

bool JsonDocument::Holds(const Json& value) const {
  std::vector<Step> steps;
  return StepsTo(*root_, &value, steps);
}

JsonPlace JsonDocument::PlaceOf(const Json& value, std::string_view key) const {
  JsonPlace place;
  std::vector<Step> steps;
  if (!StepsTo(*root_, &value, steps)) return place;
  for (const Step& s : steps) AppendStep(place.path, s);
  const bool member = !key.empty() && value.is_object() && value.contains(key);
  if (!key.empty()) AppendStep(place.path, std::string(key));
  if (text_.empty()) return place;
  if (member) steps.emplace_back(std::string(key));
  const char* read = text_.data();
  PlaceFinder finder(text_, steps, &read);
  Json::sax_parse(CountingIterator(text_.data(), &read),
                  CountingIterator(text_.data() + text_.size(), &read), &finder);
  const std::size_t at = member ? finder.keyAt : finder.valueAt;
  if (at != std::string_view::npos) LineColumn(text_, at, place);
  return place;
}

std::string JsonDocument::ErrorText() const {
  if (!error_) return "";
  std::string out = label_;
  for (const std::string& part : {error_->place.ToString(), error_->message}) {
    if (part.empty()) continue;
    if (!out.empty()) out += ": ";
    out += part;
  }
  return out;
}

std::string JsonDocument::Describe(const JsonProblem& problem) const {
  std::string out = label_;
  const std::string place =
      problem.value ? PlaceOf(*problem.value, problem.key).ToString() : std::string();
  for (const std::string* part : {&place, &problem.message}) {
    if (part->empty()) continue;
    if (!out.empty()) out += ": ";
    out += *part;
  }
  return out;
}

std::optional<std::string> JsonPathOf(const Json& root, const Json& value, std::string_view key) {
  std::vector<Step> steps;
  if (!StepsTo(root, &value, steps)) return std::nullopt;
  std::string path;
  for (const Step& s : steps) AppendStep(path, s);
  if (!key.empty()) AppendStep(path, std::string(key));
  return path;
}

namespace json_read {

void Expected(const Json& value, std::string_view what) {
  throw JsonProblem{&value, "",
                    "expected " + std::string(what) + ", found " + std::string(value.type_name())};
}

const Json* Find(const Json& object, std::string_view key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

const Json& Require(const Json& object, std::string_view key) {
  if (const Json* v = Find(object, key)) return *v;
  throw JsonProblem{&object, std::string(key), "missing \"" + std::string(key) + "\""};
}

const Json& Object(const Json& value) {
  if (!value.is_object()) Expected(value, "an object");
  return value;
}

void OnlyKeys(const Json& object, std::initializer_list<std::string_view> keys) {
  for (auto it = object.begin(); it != object.end(); ++it)
    if (std::find(keys.begin(), keys.end(), it.key()) == keys.end())
      throw JsonProblem{&object, it.key(), "unknown key"};
}

std::string String(const Json& object, std::string_view key, std::string fallback) {
  const Json* v = Find(object, key);
  if (!v) return fallback;
  if (!v->is_string()) Expected(*v, "a string");
  return v->get<std::string>();
}

std::string RequireString(const Json& object, std::string_view key) {
  const Json& v = Require(object, key);
  if (!v.is_string()) Expected(v, "a string");
  return v.get<std::string>();
}

float Float(const Json& object, std::string_view key, float fallback) {
  const Json* v = Find(object, key);
  if (!v) return fallback;
  if (!v->is_number()) Expected(*v, "a number");
  return v->get<float>();
}

bool Bool(const Json& object, std::string_view key, bool fallback) {
  const Json* v = Find(object, key);
  if (!v) return fallback;
  if (!v->is_boolean()) Expected(*v, "true or false");
  return v->get<bool>();
}

const Json& Array(const Json& object, std::string_view key) {
  static const Json kEmpty = Json::array();
  const Json* v = Find(object, key);
  if (!v) return kEmpty;
  if (!v->is_array()) Expected(*v, "an array");
  return *v;
}

}  // namespace json_read

}  // namespace engine
