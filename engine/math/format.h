#pragma once
// Numbers and flags as the game shows and logs them.
#include <string>

namespace engine {

// The shortest text, of at most 7 significant digits, that reads back as the same float:
// "0.6666667", "66.66667", "1", "2.5", "-0.25". Exponent form outside 1E-05..9999999:
// "1E+10", "1E-05", "1.5E+07". "NaN", "Infinity", "-Infinity".
std::string FormatFloat(float value);

// "True" or "False".
std::string FormatBool(bool value);

}  // namespace engine
