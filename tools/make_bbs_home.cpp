// make_bbs_home DIR [NODE]: writes a sample BBS home whose uploads are dated
// today and yesterday. Run the door in DIR/DOOR with QUILLBROOK_DRIVE_C=DIR
// and PCEXPRESS=C:\BBS.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "bbs_home/bbs_home.h"

#ifndef QUILLBROOK_SAMPLES_DIR
#define QUILLBROOK_SAMPLES_DIR "samples"
#endif

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: make_bbs_home DIR [NODE]\n");
    return 2;
  }
  int node = argc == 3 ? std::atoi(argv[2]) : 1;
  if (node < 0 || node > 9) {
    std::fprintf(stderr, "make_bbs_home: the node is a digit 0 to 9\n");
    return 2;
  }
  try {
    quillbrook::bbs_home::WriteSampleHome(argv[1], node, QUILLBROOK_SAMPLES_DIR);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_bbs_home: %s\n", e.what());
    return 1;
  }
  return 0;
}
