#pragma once
// The burglar command line: parses the arguments and runs the chosen command.
#include <iosfwd>
#include <string>
#include <vector>

namespace burglar {

// Exit status: 0 done, 1 the run failed (content problems, a scene that would not load),
// 2 bad command line or input (nothing was run and no save was touched).
// "burglar 0.1.0".
std::string VersionText();

class WindowFrontEnd;

// `windows` runs the commands that need a window (window_front_end.h).
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   WindowFrontEnd& windows);
// The same with the window commands run in this process.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace burglar
