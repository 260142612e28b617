#include "app/demo.h"

#include <ostream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/simulate.h"

namespace burglar {

std::string DescribeTraceLine(const std::string& line) {
  auto event = nlohmann::json::parse(line, nullptr, false);
  if (!event.is_object()) return "";
  const std::string kind = event.value("kind", "");
  const double t = event.value("t", 0.0);
  std::string what;
  if (kind == "log") {
    what = event.value("text", "");
  } else if (kind == "scene") {
    what = fmt::format("scene {} {}", event.value("index", -1), event.value("name", ""));
  } else if (kind == "analytics" && event.contains("event")) {
    what = fmt::format("{} analytics: {} {}", event.value("service", ""), event.value("event", ""),
                       event.value("params", nlohmann::json()).dump());
  } else if (kind == "save") {
    what = fmt::format("saved {} = {}", event.value("key", ""),
                       event.value("value", nlohmann::json()).dump());
  } else {
    return "";
  }
  return fmt::format("{:8.2f}s  {}", t, what);
}

int RunHeadlessDemo(const std::filesystem::path& contentDir, std::ostream& out, std::ostream& err) {
  SimulateOptions options;
  options.scene = 0;
  options.autoplay = true;
  options.seconds = 90.0;
  options.contentDir = contentDir;
  options.quiet = true;
  out << "No display found: the bot plays for " << options.seconds
      << " seconds of game time from the launch scene.\n";
  return RunSimulate(options, err, [&out](const std::string& line) {
    if (std::string text = DescribeTraceLine(line); !text.empty()) out << text << "\n";
  });
}

}  // namespace burglar
