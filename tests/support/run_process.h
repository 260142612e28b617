#pragma once
// Runs a program to completion and collects its exit status and output (tests of executables).
#include <map>
#include <string>
#include <vector>

namespace test {

struct ProcessResult {
  int exitCode = -1;  // -1 when it did not exit normally (killed by a signal)
  std::string out;
  std::string err;
};

// `env` entries are set (or, with an empty value, removed) for the child only.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env = {});

}  // namespace test
