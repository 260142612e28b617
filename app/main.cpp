// burglar: the command line. The commands that need a window are handed over to the
// burglar-window program beside this one, so a headless run loads no window libraries.
#include <iostream>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/window_front_end.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const auto windows = burglar::HandOverFrontEnd(burglar::WindowProgramPath(), args);
  return burglar::RunCommandLine(args, std::cout, std::cerr, *windows);
}
