/*
 * Keeps a drop file record in memory beside the scratch home it belongs to. Changes to the record
 * reach the disk only through WriteDropFile, so they come before it. Start copies the environment,
 * so later changes to it miss a start already made.
 */
#include "support/door_home.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace quillbrook::testing {

DoorHome::DoorHome()
    : environment{{"PCEXPRESS", "C:\\BBS"}, {"QUILLBROOK_DRIVE_C", home.path()}} {}

void DoorHome::MakeCallRemote(int comPort) {
  drop.SetByte(drop_field::kLocalCall, 0);
  drop.SetByte(drop_field::kComPort, static_cast<uint8_t>(comPort));
}

void DoorHome::WriteDropFile() { bbs_home::WriteRecords(DropFilePath(), std::vector{drop}); }

DropFileRecord DoorHome::DropFileOnDisk() const {
  std::ifstream in(DropFilePath(), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::string all = bytes.str();
  DropFileRecord record;
  // A short file leaves the rest of the record as constructed; bytes past kSize are ignored.
  std::copy_n(all.begin(), std::min(all.size(), DropFileRecord::kSize), record.bytes.begin());
  return record;
}

DoorStart DoorHome::Start(std::vector<std::string> arguments) const {
  DoorStart start;
  start.arguments = std::move(arguments);
  start.environment = environment;
  start.currentDirectory = home / "DOOR";
  return start;
}

SampleHome::SampleHome(const bbs_home::SampleCall& call) {
  // Start and DropFilePath both build on the node, so it must match the call's.
  node = call.node;
  bbs_home::WriteSampleHome(home.path(), call, QUILLBROOK_SOURCE_DIR "/samples");
  drop = bbs_home::SampleCallDropFile(call);
}

}  // namespace quillbrook::testing
