/*
 * Makes the image's touch catching follow the Flag of each bus record. Enabling looks up the image
 * before connecting, so the handler has it from the first record on.
 */
#include "game/services/game_input.h"

#include "game/services/global_events.h"

namespace Quillmoor::Scripts::Utils {

void GameInput::OnEnable() {
  _image = engine::Ref<engine::Image>(object().GetComponent<engine::Image>());
  busConnection_ = GlobalEvents<Utils::OnGameInputEnable>::Happened.Connect(
      Delegate<Utils::OnGameInputEnable>::Bind<&GameInput::OnGameInputEnable>(this));
}

void GameInput::OnDisable() {
  busConnection_.Reset();
}

void GameInput::OnGameInputEnable(Utils::OnGameInputEnable record) {
  // Without an image on the object, the record has no effect.
  if (engine::Image* image = _image.get()) image->raycastTarget = record.Flag;
}

}  // namespace Quillmoor::Scripts::Utils
