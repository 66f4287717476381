/*
 * Tables of text values are put through ParseLineName, and the kind, path, descriptor number and
 * marks it returns are compared with what each row expects; a refused value comes back as an empty
 * optional. Other cases cover the suffixes after a comma and the step from a port index to a
 * variable name and a default device.
 */
#include "platform/line/line_name.h"

#include <gtest/gtest.h>

namespace quillbrook {
namespace {

// Where names is false the fields after it are only fillers, since the loop moves on before
// comparing them.
struct NameCase {
  const char* value;
  bool names;
  LineKind kind;
  const char* path;
  // A value of -1 stands for no descriptor; the text fd:-1 is refused, so the two cannot be
  // confused.
  int fd;
};

TEST(LineName, ValuesOfTheComVariable) {
  const NameCase cases[] = {
      {"/dev/ttyUSB0", true, LineKind::kDevice, "/dev/ttyUSB0", -1},
      {"/dev/pts/7", true, LineKind::kDevice, "/dev/pts/7", -1},
      {"stdio", true, LineKind::kStdio, "", -1},
      {"fd:0", true, LineKind::kDescriptor, "", 0},
      {"fd:17", true, LineKind::kDescriptor, "", 17},
      {"telnet:5", true, LineKind::kTelnet, "", 5},
      {"", false, {}, "", -1},
      {"fd:", false, {}, "", -1},
      {"fd:x", false, {}, "", -1},
      {"fd:3x", false, {}, "", -1},
      {"fd:-1", false, {}, "", -1},
      {"fd: 3", false, {}, "", -1},
      {"telnet:", false, {}, "", -1},
      {"STDIO", false, {}, "", -1},
      {"ttyS0", false, {}, "", -1},  // relative paths name nothing
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.value);
    auto name = ParseLineName(c.value);
    // A mismatch ends the whole test here, before the optional is dereferenced; rows rightly
    // refused leave at the next line.
    ASSERT_EQ(name.has_value(), c.names);
    if (!name) continue;
    EXPECT_EQ(name->kind, c.kind);
    EXPECT_EQ(name->path, c.path);
    EXPECT_EQ(name->fd, c.fd);
  }
}

TEST(LineName, Utf8AfterAnyFormMarksTheCallersCharacterSet) {
  struct Case {
    const char* value;
    LineKind kind;
    bool utf8;
  };
  const Case cases[] = {
      {"stdio,utf8", LineKind::kStdio, true},
      {"telnet:5,utf8", LineKind::kTelnet, true},
      {"fd:4,utf8", LineKind::kDescriptor, true},
      {"/dev/ttyUSB0,utf8", LineKind::kDevice, true},
      {"/dev/ttyUSB0", LineKind::kDevice, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    auto name = ParseLineName(c.value);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->kind, c.kind);
    EXPECT_EQ(name->utf8, c.utf8);
  }
  // The suffix must not remain in the path or spoil the number before it.
  EXPECT_EQ(ParseLineName("/dev/ttyUSB0,utf8")->path, "/dev/ttyUSB0");
  EXPECT_EQ(ParseLineName("telnet:5,utf8")->fd, 5);
  // A suffix needs a form before it, and its case matters.
  EXPECT_FALSE(ParseLineName(",utf8"));
  EXPECT_FALSE(ParseLineName("stdio,UTF8"));
}

// A BBS that negotiated the telnet options itself says so after telnet:N,
// with ,utf8 before or after; no other form takes it.
TEST(LineName, NegotiatedMarksATelnetLineWhoseOptionsTheBbsAgreed) {
  struct Case {
    const char* value;
    bool names;
    bool negotiated;
    bool utf8;
  };
  // Each mark may appear once, in either order; a repeat refuses the whole value.
  const Case cases[] = {
      {"telnet:5,negotiated", true, true, false},
      {"telnet:5,negotiated,utf8", true, true, true},
      {"telnet:5,utf8,negotiated", true, true, true},
      {"telnet:5", true, false, false},
      {"fd:5,negotiated", false, false, false},
      {"stdio,negotiated", false, false, false},
      {"/dev/ttyUSB0,negotiated", false, false, false},
      {"telnet:5,negotiated,negotiated", false, false, false},
      {"telnet:5,utf8,utf8", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    auto name = ParseLineName(c.value);
    ASSERT_EQ(name.has_value(), c.names);
    if (!name) continue;
    EXPECT_EQ(name->fd, 5);
    EXPECT_EQ(name->negotiated, c.negotiated);
    EXPECT_EQ(name->utf8, c.utf8);
  }
}

TEST(LineName, VariablesAndDefaultDevicesByPortIndex) {
  // The index counts from 0: the variable's number is one higher while the device keeps it, so
  // index 0 gives COM1 and ttyS0.
  EXPECT_EQ(LineVariable(0), "QUILLBROOK_COM1");
  EXPECT_EQ(LineVariable(7), "QUILLBROOK_COM8");
  EXPECT_EQ(DefaultUartDevice(0), "/dev/ttyS0");
  EXPECT_EQ(DefaultUartDevice(3), "/dev/ttyS3");
}

}  // namespace
}  // namespace quillbrook
