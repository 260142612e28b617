#pragma once
// Game maths in 32-bit float: clamping, angles in degrees, smoothing, and the vector and
// quaternion helpers behaviours use. Conventions: Y up, +Z forward, +X right; angles in degrees.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine::mathf {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

float Clamp(float value, float min, float max);
int Clamp(int value, int min, int max);
float Clamp01(float value);
// `t` wrapped into 0..length (length > 0); negative `t` wraps from the top.
float Repeat(float t, float length);
// Shortest signed difference target - current, in -180..180 degrees.
float DeltaAngle(float current, float target);
// Linear interpolation with `t` clamped to 0..1.
float Lerp(float a, float b, float t);
// Like Lerp, but the shortest way round the circle (degrees).
float LerpAngle(float a, float b, float t);
// Where `value` lies between a and b, clamped to 0..1; 0 when a == b.
float InverseLerp(float a, float b, float value);
// Moves `current` toward `target` by at most `maxDelta`.
float MoveTowards(float current, float target, float maxDelta);
// MoveTowards the shortest way round the circle (degrees).
float MoveTowardsAngle(float current, float target, float maxDelta);
// Critically damped spring toward `target`, reaching it in about `smoothTime` seconds without
// overshooting. `currentVelocity` [units/s] carries the spring state between calls; the change
// per call is limited to `maxSpeed` [units/s].
float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                 float maxSpeed, float deltaTime);
// SmoothDamp on angles in degrees, the shortest way round.
float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                      float maxSpeed, float deltaTime);
// Equal up to float rounding (relative 1e-6, or a few smallest steps near zero).
bool Approximately(float a, float b);
// 1 for zero and positive values, -1 for negative ones.
float Sign(float value);

// Rotation whose +Z looks along `forward` and whose +Y is as close to `up` as possible.
// Identity when `forward` is zero.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = glm::vec3(0, 1, 0));
glm::quat AngleAxis(float degrees, const glm::vec3& axis);
// Angle between two rotations [degrees, 0..180].
float Angle(const glm::quat& a, const glm::quat& b);
// Turns `from` toward `to` by at most `maxDegreesDelta`.
glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegreesDelta);
// Spherical interpolation the short way, `t` clamped to 0..1.
glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t);

// Angle between two directions [degrees, 0..180]; 0 when either is zero.
float Angle(const glm::vec3& from, const glm::vec3& to);
glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistanceDelta);
glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& currentVelocity,
                     float smoothTime, float maxSpeed, float deltaTime);
glm::vec3 ClampMagnitude(const glm::vec3& v, float maxLength);

}  // namespace engine::mathf
