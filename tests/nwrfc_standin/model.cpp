/*
 * Implements what the entry points and the session share: the set of live handles, the conversion
 * between bytes and UTF-16 units, and the filling of error records. Creating a handle adds its
 * address to the set and destroying it takes the address out, each under the registry's mutex.
 */
#include "model.h"

namespace standin {

const Parameter* FunctionDesc::find(std::string_view wanted) const {
  for (const Parameter& parameter : parameters)
    if (parameter.name == wanted) return &parameter;
  return nullptr;
}

Registry& registry() {
  // Allocated once and never freed, so that calls made while the process is ending still find a
  // usable mutex and set.
  static Registry* made = new Registry;
  return *made;
}

bool is_live(const void* handle) {
  Registry& all = registry();
  std::lock_guard<std::mutex> lock(all.mutex);
  // The set holds bare addresses of every kind of handle, so callers have to tell a table from a
  // function by is_table.
  return handle != nullptr && all.live.count(handle) != 0;
}

void add_live(const void* handle) {
  Registry& all = registry();
  std::lock_guard<std::mutex> lock(all.mutex);
  all.live.insert(handle);
}

void remove_live(const void* handle) {
  Registry& all = registry();
  std::lock_guard<std::mutex> lock(all.mutex);
  all.live.erase(handle);
}

std::u16string widen(std::string_view text) {
  std::u16string units;
  // The step through unsigned char keeps byte 0xE9 at U+00E9; a signed char would be extended to
  // 0xFFE9.
  for (char c : text) units.push_back(static_cast<Unit>(static_cast<unsigned char>(c)));
  return units;
}

void narrow(std::u16string_view units, std::string& text) {
  text.clear();
  text.reserve(units.size());  // at once: a growing text would leave copies behind
  for (Unit unit : units) text.push_back(unit <= 0xFF ? static_cast<char>(unit) : '?');
}

std::string narrow(std::u16string_view units) {
  std::string text;
  narrow(units, text);
  return text;
}

void narrow_terminated(const Unit* text, std::size_t capacity, std::string& narrowed) {
  std::size_t n = 0;
  while (n < capacity && text[n] != 0) ++n;
  narrow(std::u16string_view(text, n), narrowed);
}

std::string narrow_terminated(const Unit* text, std::size_t capacity) {
  std::string narrowed;
  narrow_terminated(text, capacity, narrowed);
  return narrowed;
}

namespace {

void put(Unit* field, std::size_t capacity, std::string_view text) {
  // One unit stays free for the terminating zero: a field of 128 takes at most 127 characters, and
  // longer text is cut.
  const std::size_t n = text.size() < capacity ? text.size() : capacity - 1;
  for (std::size_t i = 0; i < n; ++i) field[i] = static_cast<Unit>(static_cast<unsigned char>(text[i]));
  field[n] = 0;
}

}  // namespace

void fill_error(ErrorInfo* error, int code, int group, std::string_view key,
                std::string_view message, std::string_view message_class,
                std::string_view message_type, std::string_view message_number) {
  if (error == nullptr) return;
  *error = ErrorInfo{};
  error->code = code;
  error->group = group;
  put(error->key, 128, key);
  put(error->message, 512, message);
  if (!message_class.empty()) {
    put(error->abapMsgClass, 21, message_class);
    put(error->abapMsgType, 2, message_type);
    put(error->abapMsgNumber, 4, message_number);
  }
}

}  // namespace standin
