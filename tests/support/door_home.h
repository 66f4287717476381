#pragma once
// A BBS home in a scratch directory for runs of the door binary: drive C is
// the home, PCEXPRESS is C:\BBS, the door starts in DOOR.
#include <map>
#include <string>
#include <vector>

#include "bbs_home/bbs_home.h"
#include "support/door_process.h"
#include "support/scratch_directory.h"

namespace quillbrook::testing {

class DoorHome {
 public:
  DoorHome();
  // Makes the drop file's call remote, on the COM port given; WriteDropFile
  // writes it.
  void MakeCallRemote(int comPort = 1);
  void WriteDropFile();
  // The drop file as it is on disk now.
  DropFileRecord DropFileOnDisk() const;
  // Arguments, environment and directory of a start of the door here.
  DoorStart Start() const { return Start({"-N" + std::to_string(node)}); }
  DoorStart Start(std::vector<std::string> arguments) const;

  ScratchDirectory home;
  int node = 1;
  DropFileRecord drop;  // what WriteDropFile writes
  std::map<std::string, std::string> environment;

 private:
  std::string DropFilePath() const { return home / ("BBS/PCEDOOR.DA" + std::to_string(node)); }
};

// The home make_bbs_home writes for a call (a local call on node 1 unless
// told otherwise): seven conferences, uploads of today and yesterday, the
// sample settings and header screens.
class SampleHome : public DoorHome {
 public:
  explicit SampleHome(const bbs_home::SampleCall& call = {});
};

}  // namespace quillbrook::testing
