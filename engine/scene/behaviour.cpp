/*
 * Forwards sequence control and clock access to the owning object's engine, passing this behaviour
 * along as the owner of its sequences.
 */
#include "engine/scene/behaviour.h"

#include "engine/core/engine.h"

namespace engine {

SequenceId Behaviour::StartSequence(Sequence sequence) {
  return engine().StartSequence(*this, std::move(sequence));
}
void Behaviour::StopSequence(SequenceId id) {
  engine().StopSequence(*this, id);
}
void Behaviour::StopAllSequences() {
  engine().StopAllSequences(*this);
}
const Time& Behaviour::time() const {
  return engine().time();
}

}  // namespace engine
