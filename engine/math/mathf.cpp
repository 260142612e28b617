/*
 * Scalar, vector and quaternion helpers for clamping, wrapping, easing and turning. The scalar
 * angle functions find the short way round with DeltaAngle and then work linearly from the current
 * angle, so their results can leave 0..360. Nothing is stored here: the SmoothDamp functions keep
 * their speed in the caller's currentVelocity, which has to be passed back unchanged on the next
 * step.
 */
#include "engine/math/mathf.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::mathf {

// NaN fails both comparisons and comes back unchanged.
float Clamp(float value, float min, float max) {
  if (value < min) return min;
  if (value > max) return max;
  return value;
}

int Clamp(int value, int min, int max) {
  if (value < min) return min;
  if (value > max) return max;
  return value;
}

float Clamp01(float value) {
  return Clamp(value, 0.0f, 1.0f);
}

float Repeat(float t, float length) {
  // Floor rounds down, so Repeat(-30, 360) is -30 + 360 = 330. The clamp catches rounding that
  // lands just outside the range.
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.0f);
  // From 350 to 10 the wrapped difference is 20; from 10 to 350 it is 340, which becomes -20.
  // Exactly 180 stays positive.
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}

float Lerp(float a, float b, float t) {
  return a + (b - a) * Clamp01(t);
}

float LerpAngle(float a, float b, float t) {
  return a + DeltaAngle(a, b) * Clamp01(t);
}

float InverseLerp(float a, float b, float value) {
  // Equal ends would divide by zero below.
  if (a == b) return 0.0f;
  return Clamp01((value - a) / (b - a));
}

float MoveTowards(float current, float target, float maxDelta) {
  // Returning the target itself avoids overshoot and rounding drift on the last step.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
  float delta = DeltaAngle(current, target);
  // Within reach, the target is returned as the caller wrote it. Otherwise the step runs along the
  // unwrapped line: from 350 to 10 by at most 5 heads for 370 and gives 355.
  if (-maxDelta < delta && delta < maxDelta) return target;
  return MoveTowards(current, current + delta, maxDelta);
}

// The spring follows Game Programming Gems 4, 1.10: an exponential decay approximated by a
// cubic in omega * dt, with the distance limited so the speed never exceeds maxSpeed.
float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                 float maxSpeed, float deltaTime) {
  // The lower bound keeps omega finite when smoothTime is zero or negative.
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  // The target is about to be pulled closer by the speed limit, so the arrival test below needs
  // the real one.
  float originalTarget = target;

  float maxChange = maxSpeed * smoothTime;
  change = Clamp(change, -maxChange, maxChange);
  target = current - change;

  float temp = (currentVelocity + omega * change) * deltaTime;
  currentVelocity = (currentVelocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;

  // Arrived or passed the target: stop exactly on it.
  if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
    output = originalTarget;
    // The output now equals the target, so the velocity becomes zero; the test avoids 0 / 0 when
    // deltaTime is zero.
    currentVelocity = deltaTime > 0.0f ? (output - originalTarget) / deltaTime : 0.0f;
  }
  return output;
}

float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                      float maxSpeed, float deltaTime) {
  // Moves the target to the equivalent angle within half a turn: 350 toward 10 becomes 350 toward
  // 370, and the spring comes to rest at 370.
  target = current + DeltaAngle(current, target);
  return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

bool Approximately(float a, float b) {
  // The tolerance grows with the larger magnitude: near 1000 it is about 0.001.
  float scale = std::max(std::fabs(a), std::fabs(b));
  return std::fabs(b - a) <
         std::max(1e-6f * scale, std::numeric_limits<float>::denorm_min() * 8.0f);
}

float Sign(float value) {
  return value >= 0.0f ? 1.0f : -1.0f;
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
  float length = glm::length(forward);
  if (length < 1e-6f) return glm::quat(1, 0, 0, 0);
  glm::vec3 z = forward / length;
  glm::vec3 x = glm::cross(up, z);
  // A zero `up` ends up here too, since its cross product is also zero.
  if (glm::length(x) < 1e-6f) {
    // `up` is parallel to forward: any perpendicular right-hand axis will do.
    glm::vec3 helper = std::fabs(z.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    x = glm::cross(helper, z);
  }
  x = glm::normalize(x);
  glm::vec3 y = glm::cross(z, x);
  return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

glm::quat AngleAxis(float degrees, const glm::vec3& axis) {
  float length = glm::length(axis);
  if (length < 1e-6f) return glm::quat(1, 0, 0, 0);
  return glm::angleAxis(degrees * kDeg2Rad, axis / length);
}

float Angle(const glm::quat& a, const glm::quat& b) {
  // q and -q are the same rotation, so the sign of the dot is dropped. The cap keeps rounding from
  // pushing acos out of its domain.
  float dot = std::min(std::fabs(glm::dot(a, b)), 1.0f);
  // Rotations less than about 0.16 degrees apart count as equal. RotateTowards relies on this
  // exact zero to avoid dividing by a zero angle.
  if (dot > 1.0f - 1e-6f) return 0.0f;
  return std::acos(dot) * 2.0f * kRad2Deg;
}

static glm::quat SlerpUnclamped(const glm::quat& a, const glm::quat& b, float t) {
  return glm::normalize(glm::slerp(a, b, t));  // glm takes the shorter arc
}

glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegreesDelta) {
  float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  // The step becomes a fraction of the whole arc: 30 of 90 degrees is t = 1/3. The cap stops it at
  // `to`.
  return SlerpUnclamped(from, to, std::min(1.0f, maxDegreesDelta / angle));
}

glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t) {
  return SlerpUnclamped(a, b, Clamp01(t));
}

float Angle(const glm::vec3& from, const glm::vec3& to) {
  float denominator = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
  if (denominator < 1e-15f) return 0.0f;
  float cosine = Clamp(glm::dot(from, to) / denominator, -1.0f, 1.0f);
  return std::acos(cosine) * kRad2Deg;
}

glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistanceDelta) {
  glm::vec3 toTarget = target - current;
  float distanceSquared = glm::dot(toTarget, toTarget);
  // The zero test guards the division below. A negative step must skip the squared comparison,
  // which would lose its sign; it then moves away from the target.
  if (distanceSquared == 0.0f ||
      (maxDistanceDelta >= 0.0f && distanceSquared <= maxDistanceDelta * maxDistanceDelta)) {
    return target;
  }
  float distance = std::sqrt(distanceSquared);
  return current + toTarget / distance * maxDistanceDelta;
}

glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& currentVelocity,
                     float smoothTime, float maxSpeed, float deltaTime) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

  // Limits the length of the whole vector rather than each component, so the direction is kept.
  glm::vec3 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
  glm::vec3 limitedTarget = current - change;

  glm::vec3 temp = (currentVelocity + omega * change) * deltaTime;
  currentVelocity = (currentVelocity - omega * temp) * exp;
  glm::vec3 output = limitedTarget + (change + temp) * exp;

  // Passed the target: stop exactly on it.
  if (glm::dot(target - current, output - target) > 0.0f) {
    output = target;
    currentVelocity = glm::vec3(0.0f);
  }
  return output;
}

glm::vec3 ClampMagnitude(const glm::vec3& v, float maxLength) {
  float lengthSquared = glm::dot(v, v);
  // The length here is above zero whenever the branch is taken, so the division is sound even for
  // maxLength 0.
  if (lengthSquared > maxLength * maxLength) return v / std::sqrt(lengthSquared) * maxLength;
  return v;
}

}  // namespace engine::mathf
