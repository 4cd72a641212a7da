// A request URL -> the site request handler: origin test, percent-decoding, path
// resolution, text repair. Anything off the app origin must get the home page.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/site_store/fixture_store.h"
#include "site_store/site_request_handler.h"
#include "site_store/percent_decode.h"
#include "common/utf8.h"

namespace {

using namespace vellomira::site_store;

constexpr std::string_view kOrigin = "http://vellomira.localhost";
constexpr std::string_view kHome = "<html><body>home</body></html>";

// Built on first use and then shared by every input. Two pages hold bytes that test text repair,
// one with valid UTF-8 and one with a lone 0xFF, and the key "/%41.txt" differs from its own
// decoded form, "/A.txt".
const AssetStore& store() {
  static const AssetStore s = testing::store_of_files({
      {"/index.html", std::string(kHome)},
      {"/static/js.js", "console.log(1)"},
      {"/vol/01/index.html", "<p>volume \xE6\xB1\x89</p>"},
      {"/vol/01/2872.html", "<p>lesson \xFF broken</p>"},
      {"/img/a.png", std::string("\x89PNG\r\n\x1a\n", 8) + "data"},
      {"/%41.txt", "percent"},
  });
  return s;
}

bool on_origin(std::string_view url) {
  url = url.substr(0, url.find_first_of("?#"));
  return url.starts_with(kOrigin) && (url.size() == kOrigin.size() || url[kOrigin.size()] == '/');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  const std::string repaired = vellomira::repair_utf8(input);
  if (!vellomira::is_valid_utf8(repaired)) std::abort();
  // Repair may change only broken text; valid input has to come back byte for byte.
  if (vellomira::is_valid_utf8(input) && repaired != input) std::abort();
  (void)percent_decode(input);

  static const SiteRequestHandler handler(store(), std::string(kOrigin));
  const SiteResponse response = handler.handle(input);
  if (response.status != 200) std::abort();
  if (!response.header("Content-Type")) std::abort();
  // Checked in one direction only, since an address on the origin, such as "/index.html", may
  // rightly give the home page too.
  if (!on_origin(input) && response.body != kHome) std::abort();
  return 0;
}
