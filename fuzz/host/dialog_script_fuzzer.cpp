// The one way a value enters the update dialogs: escaped as the content of a single-quoted
// script string. Whatever the bytes, JavaScriptCore must read the escaped text back as
// exactly one string literal, equal to the input when the input is well-formed UTF-8.
#include <glib.h>
#include <jsc/jsc.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "host/update/dialog_scripts.h"

// The engine keeps process-wide allocations it never frees; they are not ours to report.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

bool well_formed(std::string_view bytes) {
  // GLib's check stops at NUL; NUL is well-formed and must survive as "\u0000".
  for (std::size_t start = 0; start <= bytes.size();) {
    const std::size_t nul = std::min(bytes.find('\0', start), bytes.size());
    if (!g_utf8_validate(bytes.data() + start, static_cast<gssize>(nul - start), nullptr)) return false;
    start = nul + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static JSCContext* context = jsc_context_new();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string content = vellomira::host::script_string_content(input);
  if (!well_formed(content)) std::abort();

  // Wrapped in an array literal: text that leaves the string shows as more elements, a
  // syntax error, or a different value.
  const std::string script = "['" + content + "']";
  JSCValue* value = jsc_context_evaluate(context, script.data(), static_cast<gssize>(script.size()));
  if (jsc_context_get_exception(context) != nullptr || value == nullptr || !jsc_value_is_array(value)) std::abort();
  JSCValue* length = jsc_value_object_get_property(value, "length");
  if (jsc_value_to_int32(length) != 1) std::abort();
  JSCValue* element = jsc_value_object_get_property_at_index(value, 0);
  if (!jsc_value_is_string(element)) std::abort();
  if (well_formed(input)) {
    GBytes* bytes = jsc_value_to_string_as_bytes(element);
    gsize read_size = 0;
    const void* read = g_bytes_get_data(bytes, &read_size);
    if (read_size != size || (size != 0 && std::memcmp(read, data, size) != 0)) std::abort();
    g_bytes_unref(bytes);
  }
  g_object_unref(element);
  g_object_unref(length);
  g_object_unref(value);
  return 0;
}
