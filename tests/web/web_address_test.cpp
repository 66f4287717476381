// Where the web view listens: "[ADDRESS:]PORT" read, loopback told apart.
#include "web/web_address.h"

#include <gtest/gtest.h>

namespace quillbrook {
namespace {

TEST(WebAddress, ReadsPortAndAddressAndKnowsLoopback) {
  struct Case {
    const char* text;
    const char* host;  // nullptr: refused
    int port;
    bool loopback;
    const char* url;
  } cases[] = {
      {"8080", "127.0.0.1", 8080, true, "127.0.0.1:8080"},
      {"0", "127.0.0.1", 0, true, "127.0.0.1:0"},
      {"127.0.0.2:80", "127.0.0.2", 80, true, "127.0.0.2:80"},
      {"localhost:8080", "127.0.0.1", 8080, true, "127.0.0.1:8080"},
      {"[::1]:8080", "::1", 8080, true, "[::1]:8080"},
      {"0.0.0.0:8080", "0.0.0.0", 8080, false, "0.0.0.0:8080"},
      {"192.0.2.7:8080", "192.0.2.7", 8080, false, "192.0.2.7:8080"},
      {"[::]:8080", "::", 8080, false, "[::]:8080"},
      {"[::ffff:127.0.0.1]:1", "::ffff:127.0.0.1", 1, true, "[::ffff:127.0.0.1]:1"},
      {"", nullptr, 0, false, ""},
      {"65536", nullptr, 0, false, ""},
      {"80a", nullptr, 0, false, ""},
      {"-1", nullptr, 0, false, ""},
      {"127.0.0.1:", nullptr, 0, false, ""},
      {"bbs.example.org:80", nullptr, 0, false, ""},
      {"::1:8080", nullptr, 0, false, ""},
      {"[127.0.0.1]:80", nullptr, 0, false, ""},
      {"999.0.0.1:80", nullptr, 0, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string why;
    const std::optional<WebAddress> address = ParseWebAddress(c.text, why);
    // This has to be an assertion that stops the test: the lines below dereference the address, or
    // compare with a host that is null for refused text.
    ASSERT_EQ(address.has_value(), c.host != nullptr) << why;
    if (!address) {
      EXPECT_FALSE(why.empty());
      continue;
    }
    EXPECT_EQ(address->host, c.host);
    EXPECT_EQ(address->port, c.port);
    EXPECT_EQ(address->loopback, c.loopback);
    // An IPv6 host gets its brackets back, so "::1" with 8080 prints as "[::1]:8080" and the port
    // stays distinct.
    EXPECT_EQ(HostAndPort(*address), c.url);
  }
}

TEST(WebAddress, ListensOnAFreePortAndSaysWhyNot) {
  std::string why;
  // Port 0 lets the system pick a free port; the listener reports the number it really got.
  const WebListener free = ListenOnWebAddress(*ParseWebAddress("0", why));
  ASSERT_GE(free.fd, 0) << free.why;
  EXPECT_GT(free.port, 0);
  // The same port again is taken.
  const WebListener taken = ListenOnWebAddress(*ParseWebAddress(std::to_string(free.port), why));
  EXPECT_EQ(taken.fd, -1);
  EXPECT_EQ(taken.why, "cannot listen on 127.0.0.1:" + std::to_string(free.port) + ": Address already in use");
  // The first listener stays open until here, since closing it earlier would free the port and let
  // the second attempt succeed.
  close(free.fd);
}

}  // namespace
}  // namespace quillbrook
