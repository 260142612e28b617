// A save that cannot be written (a path through a file, a read-only file system, a disk that
// fills up while playing) gives one warning and the game plays on exactly as it would have,
// keeping its settings in memory.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Args(const fs::path& save) {
  return {"simulate", "--autoplay", "--seconds",   "25",      "--seed",
          "3",        "--save",     save.string(), "--trace", "/dev/stdout"};
}

std::vector<std::string> Warnings(const std::string& err) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t end; (end = err.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = err.substr(start, end - start);
    if (line.find("warning") != std::string::npos) out.push_back(line);
  }
  return out;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(UnwritableSave, OneWarningAndTheGamePlaysOnInMemory) {
  test::TempDir dir;
  const test::ProcessResult normal = test::RunProcess(BURGLAR_BINARY, Args(dir / "good.db"));
  ASSERT_EQ(normal.exitCode, 0) << normal.err;
  ASSERT_TRUE(Warnings(normal.err).empty()) << normal.err;
  ASSERT_GE(Count(normal.out, "\"kind\":\"save\""), 3) << "the run saves";
  ASSERT_GE(Count(normal.out, "\"kind\":\"scene\""), 2) << "the run gets past the launch scene";

  std::ofstream(dir / "plain-file") << "x";
  const fs::path places[] = {
      dir / "plain-file" / "settings.db",  // a file where a folder is expected
      "/proc/burglar-save/settings.db",    // no folder can be made there
      "/sys/kernel/burglar-settings.db",   // a read-only file system, also for root
      dir.path(),                          // a folder where the file is expected
  };
  for (const fs::path& save : places) {
    const test::ProcessResult r = test::RunProcess(BURGLAR_BINARY, Args(save));
    EXPECT_EQ(r.exitCode, 0) << save << "\n" << r.err;
    const auto warnings = Warnings(r.err);
    ASSERT_EQ(warnings.size(), 1u) << save << "\n" << r.err;
    EXPECT_NE(warnings[0].find(save.string()), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("in memory"), std::string::npos) << warnings[0];
    EXPECT_EQ(r.out, normal.out) << save << ": the game plays as it would have";
  }
}

// A file size limit in the child stands in for the disk filling up: the write-ahead log grows
// by a page or more with each commit, so a few commits in, writing fails.
TEST(UnwritableSave, DiskFillingUpWhilePlaying) {
  test::TempDir dir;
  const test::ProcessResult normal = test::RunProcess(BURGLAR_BINARY, Args(dir / "good.db"));
  ASSERT_EQ(normal.exitCode, 0) << normal.err;

  const fs::path save = dir / "full" / "settings.db";
  int out[2], err[2];
  ASSERT_EQ(pipe(out), 0);
  ASSERT_EQ(pipe(err), 0);
  const std::vector<std::string> args = Args(save);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the process
    const rlimit limit{12 * 1024, 12 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
    std::vector<char*> argv{const_cast<char*>(BURGLAR_BINARY)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(BURGLAR_BINARY, argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  // The trace is far longer than a pipe holds; read standard error after it (it stays short).
  std::string trace, messages;
  char buffer[8192];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) trace.append(buffer, n);
  for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) messages.append(buffer, n);
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status << "\n" << messages;
  EXPECT_EQ(WEXITSTATUS(status), 0) << messages;
  const auto warnings = Warnings(messages);
  ASSERT_EQ(warnings.size(), 1u) << messages;
  EXPECT_NE(warnings[0].find(save.string()), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find("in memory"), std::string::npos) << warnings[0];
  EXPECT_EQ(trace, normal.out) << "the game plays as it would have";
}

}  // namespace
