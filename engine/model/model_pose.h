#pragma once
// Poses: what the window shows of the animation controllers that drive models.
//
// An AnimationController's states name clips (a state's "clip", or the clips of its "blend";
// see engine/anim/animation_controller_asset.h). A clip is looked up by name in the Models on
// the controller's object and below it (each with its own clips, then its `clips` files), the
// first one in tree order that has it; its channels
// animate nodes by name, in whichever of those models has a node of that name. PoseModel sets
// each such node's local translation, rotation and scale from the clips shown now: the current
// state's, cross-faded with the state before it while the transition's duration runs, each
// blend clip in its share. A node no shown clip animates is put back at its rest pose.
//
// The drawing backend poses the world just before it draws; headless runs never do, so poses
// cost nothing there and never reach the rules or the trace.
#include <vector>

#include "engine/model/model_asset.h"

namespace engine {

class AnimationController;
class Engine;
class Model;

struct ShownClip {
  const ModelClip* clip = nullptr;
  const Model* provider = nullptr;  // the model the clip was found in
  float time = 0.0f;                // [Units: s] into the clip
  float weight = 0.0f;              // [Limit: 0..1] the weights of one controller sum to 1
};

// The Models a controller drives: those on its object and below it, active ones, in tree order.
std::vector<const Model*> DrivenModels(const AnimationController& controller);
// The clips `controller` shows now, found in `models`; a clip no model has is left out.
std::vector<ShownClip> ShownClips(const AnimationController& controller,
                                  const std::vector<const Model*>& models);
// Poses the models below one controller / below every live controller of `engine`.
void PoseModel(const AnimationController& controller);
void PoseModels(Engine& engine);

}  // namespace engine
