/*
 * Turns a port's configured text into a LineName without opening or checking anything. Suffixes
 * are stripped from the end first, then what remains must match one of the line forms, and the
 * flags are filled in last. Any text left over makes the whole value invalid.
 */
#include "platform/line/line_name.h"

#include <charconv>

namespace quillbrook {

namespace {

std::optional<int> DescriptorNumber(std::string_view digits) {
  int fd = -1;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
  // The number must fill the whole text: "5" gives 5, while "5x" stops early, "" has no digits and
  // "-1" is negative, so all three are refused.
  if (error != std::errc() || end != digits.data() + digits.size() || fd < 0) return std::nullopt;
  return fd;
}

std::optional<LineName> Inherited(LineKind kind, std::string_view digits) {
  auto fd = DescriptorNumber(digits);
  if (!fd) return std::nullopt;
  return LineName{kind, {}, *fd};
}

}  // namespace

std::string LineVariable(int portIndex) {
  return "QUILLBROOK_COM" + std::to_string(portIndex + 1);
}

std::string DefaultUartDevice(int portIndex) { return "/dev/ttyS" + std::to_string(portIndex); }

namespace {

std::optional<LineName> ParseLineForm(std::string_view value) {
  if (value == "stdio") return LineName{LineKind::kStdio, {}, -1};
  if (value.starts_with("fd:")) return Inherited(LineKind::kDescriptor, value.substr(3));
  if (value.starts_with("telnet:")) return Inherited(LineKind::kTelnet, value.substr(7));
  // A relative path would depend on the directory the door happens to be
  // in; a BBS names its devices in full.
  if (value.starts_with("/")) return LineName{LineKind::kDevice, std::string(value), -1};
  return std::nullopt;
}

constexpr std::string_view kUtf8Suffix = ",utf8";
constexpr std::string_view kNegotiatedSuffix = ",negotiated";

// Takes the suffix off the end of value; true when it was there.
bool TakeSuffix(std::string_view& value, std::string_view suffix) {
  if (!value.ends_with(suffix)) return false;
  value.remove_suffix(suffix.size());
  return true;
}

}  // namespace

std::optional<LineName> ParseLineName(std::string_view value) {
  bool utf8 = TakeSuffix(value, kUtf8Suffix);
  const bool negotiated = TakeSuffix(value, kNegotiatedSuffix);
  // Tried again because the suffixes may come in either order: "telnet:5,utf8,negotiated" shows
  // ",utf8" only after ",negotiated" is gone. A doubled ",utf8,utf8" loses just one and then fails
  // as a descriptor number.
  if (!utf8) utf8 = TakeSuffix(value, kUtf8Suffix);
  std::optional<LineName> name = ParseLineForm(value);
  if (!name || (negotiated && name->kind != LineKind::kTelnet)) return std::nullopt;
  name->utf8 = utf8;
  name->negotiated = negotiated;
  return name;
}

}  // namespace quillbrook
