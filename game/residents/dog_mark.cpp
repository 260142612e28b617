/*
 * Turns the dog's `run` and `first` flags into a visible mark. OnStart finds and hides the mark;
 * after that each OnAfterFrame updates a small timer and passes it to MarkPopScale for the size.
 */
#include "game/residents/dog_mark.h"

#include "engine/scene/scene_object.h"
#include "game/residents/npc_dog.h"
#include "game/residents/resident_marks.h"

namespace game::residents {

void DogMark::Reflect(engine::TypeBuilder<DogMark>& t) {
  t.Field("mark", &DogMark::mark).Field("afterTime", &DogMark::afterTime);
}

void DogMark::OnStart() {
  if (!mark)
    if (engine::Transform* t = transform().Find("MarkAlarm")) mark = &t->object();
  if (engine::SceneObject* m = mark.get()) m->SetActive(false);
}

void DogMark::OnAfterFrame() {
  engine::SceneObject* m = mark.get();
  const NpcDog* dog = dog_.Get(object());
  if (!m || !dog) return;
  const bool alarm = dog->run && !dog->first;
  const float dt = time().deltaTime;
  if (alarm) {
    if (!up_)
      shown_ = 0.0f;
    else
      shown_ += dt;
    up_ = true;
    // Refilled on every alarm frame, so the countdown starts from the full afterTime once the
    // alarm ends.
    left_ = afterTime;
  } else if (up_) {
    shown_ += dt;
    left_ -= dt;
    if (left_ <= 0.0f) up_ = false;
  }
  if (m->activeSelf() != up_) m->SetActive(up_);
  // The constant 1 during the alarm exceeds the 0.15 s shrink time, so the mark cannot shrink
  // until the countdown runs.
  if (up_) m->transform().SetLocalScale(glm::vec3(MarkPopScale(shown_, alarm ? 1.0f : left_)));
}

}  // namespace game::residents
