// Which addresses open_url opens: web pages only. Every other scheme is refused before a
// window exists, so nothing of the machine or a script can be shown in `external`.
#include <gtest/gtest.h>

#include "host/commands/open_url.h"

namespace vellomira::host {
namespace {

TEST(OpenUrl, OpensWebAddressesOnly) {
  struct Case { const char* url; const char* opened; const char* refusal; };
  const Case cases[] = {
      {"https://www.orbelune.cn/", "https://www.orbelune.cn/", nullptr},
      {"http://127.0.0.1:8080/a?b#c", "http://127.0.0.1:8080/a?b#c", nullptr},
      {"HTTPS://Example.TEST/x", "https://Example.TEST/x", nullptr},
      {"file:///etc/passwd", nullptr, "only http and https addresses can be opened, not file:"},
      {"file:///", nullptr, "only http and https addresses can be opened, not file:"},
      {"FILE:///etc/passwd", nullptr, "only http and https addresses can be opened, not file:"},
      {"javascript:alert(1)", nullptr, "only http and https addresses can be opened, not javascript:"},
      {"data:text/html,<script>1</script>", nullptr, "only http and https addresses can be opened, not data:"},
      {"about:blank", nullptr, "only http and https addresses can be opened, not about:"},
      {"ftp://example.test/", nullptr, "only http and https addresses can be opened, not ftp:"},
      {"view-source:https://example.test/", nullptr, "only http and https addresses can be opened, not view-source:"},
      {"vellomira://x", nullptr, "only http and https addresses can be opened, not vellomira:"},
      {"http:///no-host", nullptr, "the address has no host"},
  };
  for (const auto& c : cases) {
    auto url = parse_absolute_url(c.url);
    if (c.opened) {
      ASSERT_TRUE(url) << c.url << ": " << url.error().message;
      EXPECT_EQ(url.value(), c.opened);
    } else {
      ASSERT_FALSE(url) << c.url;
      EXPECT_EQ(url.error().message, c.refusal) << c.url;
    }
  }
  EXPECT_FALSE(parse_absolute_url("index.html"));  // relative: the parser's own message
}

}  // namespace
}  // namespace vellomira::host
