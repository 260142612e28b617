// burglar-window: the whole command line with the window commands run here. `burglar` starts
// this program in its own place for play, screenshot and plain burglar on a display.
#include <iostream>
#include <string>
#include <vector>

#include "app/cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return burglar::RunCommandLine(args, std::cout, std::cerr);
}
