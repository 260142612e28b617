#include "app/input_sink.h"

#include "engine/input/input.h"
#include "engine/ui/ui_system.h"

namespace burglar {

void EngineInputSink::Deliver(const InputEvent& event) {
  using Op = InputEvent::Op;
  if (event.op == Op::Click) {
    ui_.ClickObject(event.target);  // an unknown target is warned about by the UI system
    return;
  }
  engine::RawPointerEvent raw;
  raw.pointerId = event.id;
  raw.position = event.position;
  raw.kind = event.op == Op::Down   ? engine::PointerKind::Down
             : event.op == Op::Move ? engine::PointerKind::Move
                                    : engine::PointerKind::Up;
  input_.Push(raw);
}

}  // namespace burglar
