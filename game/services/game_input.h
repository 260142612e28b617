#pragma once
// The input relay: three pointer events for whoever listens, raised by operations a scene binds
// to pointer events, and an image whose touch catching follows the OnGameInputEnable record on
// the event bus. It listens to the bus only while enabled (the connection is dropped when it is
// disabled or destroyed, so the bus never calls a relay that is gone).
#include "engine/core/object.h"
#include "engine/core/reflection.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/image.h"
#include "game/services/event.h"
#include "game/services/on_game_input_enable.h"
#include "game/services/scoped_connection.h"

namespace Quillmoor::Scripts::Utils {

class GameInput : public engine::Behaviour {
 public:
  static inline Event<> OnPointerDown{WithEmptyHandler{}};
  static inline Event<> OnPointerUp{WithEmptyHandler{}};
  static inline Event<> OnPointerMove{WithEmptyHandler{}};

  engine::Ref<engine::Image> _image;  // the image on this scene object, taken when enabled

  static void Reflect(engine::TypeBuilder<GameInput>& t) {
    t.Operation("PointerDown", &GameInput::PointerDown)
        .Operation("PointerUp", &GameInput::PointerUp)
        .Operation("PointerMove", &GameInput::PointerMove);
  }

  void PointerDown() { OnPointerDown.Raise(); }
  void PointerUp() { OnPointerUp.Raise(); }
  void PointerMove() { OnPointerMove.Raise(); }

  // Bus handler: whether the image catches pointer events.
  void OnGameInputEnable(Utils::OnGameInputEnable record);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  ScopedConnection busConnection_;
};

}  // namespace Quillmoor::Scripts::Utils
