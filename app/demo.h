#pragma once
// `burglar` without a display: the bot plays from the launch scene for a while and what
// happens is printed as it happens.
#include <filesystem>
#include <iosfwd>
#include <string>

namespace burglar {

int RunHeadlessDemo(const std::filesystem::path& contentDir, std::ostream& out, std::ostream& err);

// One trace line as a person reads it ("  12.35s  scene 1 level1"), or "" for lines not worth
// showing (sounds, haptics, send requests).
std::string DescribeTraceLine(const std::string& line);

}  // namespace burglar
