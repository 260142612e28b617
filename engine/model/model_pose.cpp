/*
 * Turns the state of an animation controller into local transforms on the model nodes below it.
 * ShownClips reduces the current and the fading state to a list of clips, each with a time and a
 * weight. PoseModel then gathers one Slot per node, adds every channel sample into it by weight,
 * and fills what is left up to 1 from the rest pose. Slots live for a single call, so no pose
 * depends on the one before it.
 */
#include "engine/model/model_pose.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "engine/anim/animation_controller.h"
#include "engine/core/engine.h"
#include "engine/model/model.h"

namespace engine {

namespace {

// Running sums for one node. Translation, rotation and scale keep separate weights because a clip
// may animate one and not the others. Scale starts at zero, not one, since samples are added to
// it.
struct Slot {
  Transform* transform = nullptr;
  const ModelNode* rest = nullptr;
  glm::vec3 translation{0.0f}, scale{0.0f};
  glm::vec4 rotation{0.0f};  // x, y, z, w
  float translationWeight = 0.0f, rotationWeight = 0.0f, scaleWeight = 0.0f;
};

// Looks below `at`, not at `at` itself. Objects that are no part of this model are still searched
// through, while a destroyed one hides its whole subtree. `byName` is shared by all the models, so
// the first node to claim a name keeps it. Its keys view the parts' own strings, which must
// outlive the map.
void CollectNodes(const SceneObject& at, const Model& model, std::vector<Slot>& slots,
                  std::unordered_map<std::string_view, std::size_t>& byName) {
  for (Transform* child : at.transform().children()) {
    SceneObject& o = child->object();
    if (o.isDestroyed()) continue;
    const ModelPart* part = o.GetComponent<ModelPart>();
    if (!part || part->file != model.file()) continue;
    const int index = model.asset()->FindNode(part->node);
    if (index >= 0 && !byName.contains(part->node)) {
      byName.emplace(part->node, slots.size());
      slots.push_back(Slot{child, &model.asset()->nodes[static_cast<std::size_t>(index)]});
    }
    CollectNodes(o, model, slots, byName);
  }
}

const ShownClip* FindClip(const std::vector<const Model*>& models, std::string_view name,
                          ShownClip& out) {
  for (const Model* m : models)
    if (const ModelClip* clip = m->FindClip(name)) {
      out.clip = clip;
      out.provider = m;
      return &out;
    }
  return nullptr;
}

// q and -q are the same rotation, but summed they would cancel. Against an all-zero sum the dot
// product is 0, so the first sample passes unchanged.
glm::vec4 SameHemisphere(glm::vec4 q, const glm::vec4& reference) {
  return glm::dot(q, reference) < 0.0f ? -q : q;
}

}  // namespace

// Models without an asset are dropped here, which lets CollectNodes use asset() unchecked.
std::vector<const Model*> DrivenModels(const AnimationController& controller) {
  std::vector<const Model*> out;
  for (const Model* m : controller.object().GetComponentsInChildren<Model>())
    if (m->asset()) out.push_back(m);
  return out;
}

std::vector<ShownClip> ShownClips(const AnimationController& c,
                                  const std::vector<const Model*>& models) {
  std::vector<ShownClip> out;
  const AnimationControllerAsset* asset = c.controller();
  if (!asset || models.empty()) return out;
  auto addState = [&](int index, float stateTime, float weight) {
    if (index < 0 || index >= static_cast<int>(asset->states.size()) || !(weight > 0.0f)) return;
    const AnimatorState& s = asset->states[static_cast<std::size_t>(index)];
    float pass = stateTime / s.length;
    // The state's length sets the pace and the clip is stretched to fit. At 2.5 s into a 2 s
    // state, a looping one gives 0.25 and any other stops at 1; a 0.8 s clip is then sampled at
    // 0.2 s or 0.8 s.
    pass = s.loop ? pass - std::floor(pass) : std::clamp(pass, 0.0f, 1.0f);
    auto addClip = [&](std::string_view name, float share) {
      ShownClip shown;
      // The share of a clip that is not found goes to no other clip; PoseModel makes it up from
      // the rest pose.
      if (!(share > 0.0f) || !FindClip(models, name, shown)) return;
      shown.time = pass * shown.clip->length;
      shown.weight = weight * share;
      out.push_back(shown);
    };
    if (!s.blend.empty() && s.blendParameter >= 0) {
      const float v =
          c.GetFloat(asset->parameters[static_cast<std::size_t>(s.blendParameter)].name);
      const std::vector<BlendMotion>& b = s.blend;
      // Written as a negation so that a NaN parameter also ends here, on the first clip.
      if (!(v > b.front().threshold)) return addClip(b.front().clip, 1.0f);
      if (!(v < b.back().threshold)) return addClip(b.back().clip, 1.0f);
      for (std::size_t i = 0; i + 1 < b.size(); ++i)
        if (v < b[i + 1].threshold) {
          // The earlier tests leave v at or above b[i] and below b[i + 1], so the divisor is
          // positive even when thresholds repeat. With thresholds 0 and 2, v = 0.5 gives shares of
          // 0.75 and 0.25.
          const float u = (v - b[i].threshold) / (b[i + 1].threshold - b[i].threshold);
          addClip(b[i].clip, 1.0f - u);
          addClip(b[i + 1].clip, u);
          return;
        }
      return;
    }
    if (!s.clip.empty()) addClip(s.clip, 1.0f);
  };
  const float w = c.fadeWeight();
  addState(c.stateIndex(), c.stateTime(), w);
  if (c.fadingState() >= 0) addState(c.fadingState(), c.fadingStateTime(), 1.0f - w);
  return out;
}

void PoseModel(const AnimationController& controller) {
  const std::vector<const Model*> models = DrivenModels(controller);
  if (models.empty()) return;
  const std::vector<ShownClip> shown = ShownClips(controller, models);
  // With no clip to show, the transforms stay as they are and are not reset to rest.
  if (shown.empty()) return;

  std::vector<Slot> slots;
  std::unordered_map<std::string_view, std::size_t> byName;
  for (const Model* m : models) CollectNodes(m->object(), *m, slots, byName);

  for (const ShownClip& s : shown) {
    for (const ModelChannel& ch : s.clip->channels) {
      auto it = byName.find(ch.node);
      if (it == byName.end()) continue;
      Slot& slot = slots[it->second];
      const glm::vec4 v = ch.Sample(s.time);
      switch (ch.path) {
        case ModelChannelPath::Translation:
          slot.translation += glm::vec3(v) * s.weight;
          slot.translationWeight += s.weight;
          break;
        case ModelChannelPath::Scale:
          slot.scale += glm::vec3(v) * s.weight;
          slot.scaleWeight += s.weight;
          break;
        case ModelChannelPath::Rotation:
          slot.rotation += SameHemisphere(v, slot.rotation) * s.weight;
          slot.rotationWeight += s.weight;
          break;
      }
    }
  }

  // What no clip says of a node comes from its rest pose.
  for (Slot& slot : slots) {
    const ModelNode& rest = *slot.rest;
    const glm::vec4 restRotation(rest.rotation.x, rest.rotation.y, rest.rotation.z,
                                 rest.rotation.w);
    // If a clip of weight 0.7 moves the node and one of 0.3 does not mention it, the rest pose
    // counts for 0.3. The clamp stops weights summing past 1 from subtracting it.
    const float t = std::max(0.0f, 1.0f - slot.translationWeight);
    const float r = std::max(0.0f, 1.0f - slot.rotationWeight);
    const float sc = std::max(0.0f, 1.0f - slot.scaleWeight);
    const glm::vec3 translation = slot.translation + rest.translation * t;
    const glm::vec3 scale = slot.scale + rest.scale * sc;
    glm::vec4 q = slot.rotation + SameHemisphere(restRotation, slot.rotation) * r;
    // A weighted sum of unit quaternions is usually shorter than 1, so it is normalised; one that
    // nearly cancels out has no usable direction and gives way to the rest rotation.
    const float length = glm::length(q);
    q = length > 1e-6f ? q / length : restRotation;
    Transform& tr = *slot.transform;
    if (tr.localPosition() != translation) tr.SetLocalPosition(translation);
    const glm::quat rotation(q.w, q.x, q.y, q.z);
    if (tr.localRotation() != rotation) tr.SetLocalRotation(rotation);
    if (tr.localScale() != scale) tr.SetLocalScale(scale);
  }
}

void PoseModels(Engine& engine) {
  for (AnimationController* c : engine.FindLive<AnimationController>()) PoseModel(*c);
}

}  // namespace engine
