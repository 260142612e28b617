/*
 * Turns a float into the shortest decimal text that parses back to it, and a flag into a word.
 * FormatFloat tries rising precisions: ToDecimal splits the printf text into sign, digits and
 * exponent, and ReadsBackAs tests the result. The digits are then laid out in plain or exponent
 * form.
 */
#include "engine/math/format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace engine {

namespace {

constexpr int kMaxDigits = 7;

struct Decimal {
  bool negative = false;
  std::string digits;  // significant digits, no trailing zeros, at least one
  int exponent = 0;    // value = d.ddd x 10^exponent
};

// `value` rounded to `precision` significant digits, split into digits and exponent.
Decimal ToDecimal(float value, int precision) {
  char buffer[32];
  // %e counts the digits after the point, hence the minus one: 66.66667 at precision 3 prints
  // 6.67e+01, giving digits 667 and exponent 1.
  std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, static_cast<double>(value));
  Decimal d;
  const char* p = buffer;
  if (*p == '-') {
    d.negative = true;
    ++p;
  }
  for (; *p != 'e'; ++p) {
    if (*p != '.') d.digits.push_back(*p);
  }
  d.exponent = std::atoi(p + 1);
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// Compares magnitudes only, because the text built here leaves out the sign.
bool ReadsBackAs(const Decimal& d, float value) {
  std::string text =
      d.digits.substr(0, 1) + "." + d.digits.substr(1) + "e" + std::to_string(d.exponent);
  float back = std::strtof(text.c_str(), nullptr);
  return std::fabs(back) == std::fabs(value);
}

}  // namespace

std::string FormatFloat(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";

  // Seven digits are the fallback when no shorter text reads back.
  Decimal d = ToDecimal(value, kMaxDigits);
  for (int precision = 1; precision < kMaxDigits; ++precision) {
    Decimal shorter = ToDecimal(value, precision);
    if (ReadsBackAs(shorter, value)) {
      d = shorter;
      break;
    }
  }

  // Appends only: GCC 12 misreads chains of operator+ on temporaries here (-Wrestrict).
  std::string out = d.negative ? "-" : "";
  const int count = static_cast<int>(d.digits.size());
  if (d.exponent > -5 && d.exponent < kMaxDigits) {
    if (d.exponent < 0) {
      // Digits 123 with exponent -3 get two zeros: 0.00123.
      out.append("0.").append(static_cast<size_t>(-d.exponent - 1), '0').append(d.digits);
    } else if (count <= d.exponent + 1) {
      // Digits 15 with exponent 3 get two zeros: 1500.
      out.append(d.digits).append(static_cast<size_t>(d.exponent + 1 - count), '0');
    } else {
      const auto point = static_cast<size_t>(d.exponent + 1);
      out.append(d.digits, 0, point).append(".").append(d.digits, point);
    }
    return out;
  }
  out.push_back(d.digits[0]);
  if (count > 1) out.append(".").append(d.digits, 1);
  const std::string exponent = std::to_string(std::abs(d.exponent));
  out.append(d.exponent < 0 ? "E-" : "E+");
  // The exponent has at least two digits, as in 1E-05.
  if (exponent.size() < 2) out.push_back('0');
  return out.append(exponent);
}

std::string FormatBool(bool value) {
  return value ? "True" : "False";
}

}  // namespace engine
