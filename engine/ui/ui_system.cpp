/*
 * Turns the frame's pointer events into calls on behaviours. Root canvases are laid out first,
 * then each event goes to Press, Move or Release. Press finds the topmost target by walking the
 * draw order backwards, resolves the handlers for down, up, click and drag, and keeps them in
 * pointers_. Later events of that pointer go to those stored handles, so what lies under it
 * matters again only for the click test at release. Drawing order and raycasts share the same
 * mutable buffers.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory_resource>

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/model_view.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"

namespace engine {

namespace {

// The first object from `from` upward with an active behaviour handling any hook in `mask`.
SceneObject* Bubble(SceneObject* from, unsigned mask) {
  for (SceneObject* o = from; o;) {
    // An inactive object is passed over, but the climb goes on to its parents.
    if (o->activeInHierarchy()) {
      for (const auto& c : o->components()) {
        auto* b = dynamic_cast<Behaviour*>(c.get());
        if (b && b->isActiveAndEnabled() && (b->pointerHooks() & mask)) return o;
      }
    }
    Transform* parent = o->transform().parent();
    o = parent ? &parent->object() : nullptr;
  }
  return nullptr;
}

// Calls every behaviour on the object that handles `kind`, not just the first. The list is fixed
// before the first call, so a component added by a handler does not get this event.
void Deliver(const Ref<SceneObject>& target, unsigned kind, const PointerEvent& event) {
  SceneObject* obj = target.get();
  if (!obj || !obj->activeInHierarchy()) return;
  // Handlers may add or remove components; walk a list of handles, kept on the stack for an
  // object with the usual handful of components.
  std::array<std::byte, 64 * sizeof(Ref<Behaviour>)> stack;
  // Declared before the vector so that it outlives it. A list too long for the stack block falls
  // back to the default memory resource.
  std::pmr::monotonic_buffer_resource arena(stack.data(), stack.size());
  std::pmr::vector<Ref<Behaviour>> handlers(&arena);
  handlers.reserve(obj->components().size());
  for (const auto& c : obj->components())
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) handlers.emplace_back(b);
  for (const Ref<Behaviour>& ref : handlers) {
    Behaviour* b = ref.get();
    // Tested again just before each call, since an earlier handler may have destroyed or disabled
    // this one.
    if (!b || !b->isActiveAndEnabled() || !(b->pointerHooks() & kind)) continue;
    switch (kind) {
      case kPointerDown:
        b->OnPointerDown(event);
        break;
      case kPointerUp:
        b->OnPointerUp(event);
        break;
      case kPointerClick:
        b->OnPointerClick(event);
        break;
      case kPointerBeginDrag:
        b->OnBeginDrag(event);
        break;
      case kPointerDrag:
        b->OnDrag(event);
        break;
      case kPointerEndDrag:
        b->OnEndDrag(event);
        break;
      default:
        break;
    }
  }
}

template <class Drawn>
void Collect(SceneObject& obj, std::vector<Drawn>& out) {
  // An inactive object ends its whole branch, so testing activeSelf is enough: its ancestors up to
  // the root have already passed.
  if (!obj.activeSelf() || obj.isDestroyed()) return;
  for (const auto& c : obj.components()) {
    auto* g = dynamic_cast<Graphic*>(c.get());
    if (!g || !g->isEnabled() || g->isDestroyed()) continue;
    Canvas* canvas = g->canvas();
    if (!canvas || !canvas->isActiveAndEnabled()) continue;
    // The list's length serves as the sequence number, so a parent comes before its children and
    // siblings keep their order.
    out.push_back({g, canvas->effectiveSortingOrder(), out.size()});
  }
  for (Transform* child : obj.transform().children()) Collect(child->object(), out);
}

}  // namespace

float UISystem::dragThreshold() const {
  // Negative means unset, while 0 is a real setting that starts a drag on the first move. Unset, a
  // screen 540 px wide gives 5 px.
  if (dragThreshold_ >= 0.0f) return dragThreshold_;
  return 10.0f * engine_.screenSize().x / 1080.0f;
}

// Rebuilds the list on every call, and Raycast and RaycastAll call it too, so a span held across
// either of them is no longer valid.
std::span<Graphic* const> UISystem::DrawOrder() const {
  drawn_.clear();
  engine_.CollectRoots(roots_);
  // A graphic is drawn only inside a canvas at or above it, so only the top-level objects that
  // hold a canvas somewhere below them are walked: the level's furniture, characters and their
  // model parts hold none.
  canvasTops_.clear();
  for (const Component* c : engine_.CreatedComponents<Canvas>()) {
    const Transform* t = &c->transform();
    while (t->parent()) t = t->parent();
    const SceneObject* top = &t->object();
    if (std::find(canvasTops_.begin(), canvasTops_.end(), top) == canvasTops_.end())
      canvasTops_.push_back(top);
  }
  // Walks roots_ and uses canvasTops_ only as a filter, so the sequence numbers follow the order
  // of the roots and not that in which canvases were listed.
  for (SceneObject* root : roots_)
    if (std::find(canvasTops_.begin(), canvasTops_.end(), root) != canvasTops_.end())
      Collect(*root, drawn_);
  // By sort order, then hierarchy order (the sequence): a stable order without the buffer a
  // stable sort would allocate.
  std::sort(drawn_.begin(), drawn_.end(), [](const Drawn& a, const Drawn& b) {
    return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
  });
  order_.clear();
  for (const Drawn& d : drawn_) order_.push_back(d.graphic);
  return order_;
}

namespace {
bool IsHit(const Graphic& g, glm::vec2 screen) {
  if (!g.raycastTarget) return false;
  const UIRect* r = g.rect();
  return r && r->ContainsScreenPoint(screen);
}
}  // namespace

std::vector<Graphic*> UISystem::RaycastAll(glm::vec2 screen) const {
  const std::span<Graphic* const> order = DrawOrder();
  std::vector<Graphic*> hits;
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (IsHit(**it, screen)) hits.push_back(*it);
  return hits;
}

SceneObject* UISystem::Raycast(glm::vec2 screen) const {
  const std::span<Graphic* const> order = DrawOrder();
  // Back to front reversed: the first hit is the one drawn last, so the search can stop there.
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (IsHit(**it, screen)) return &(*it)->object();
  return nullptr;
}

const UISystem::PointerState* UISystem::FindPointer(int pointerId) const {
  for (const PointerState& s : pointers_)
    if (s.pointerId == pointerId) return &s;
  return nullptr;
}

PointerEvent UISystem::MakeEvent(const PointerState& s, glm::vec2 position, glm::vec2 delta) const {
  PointerEvent e;
  e.pointerId = s.pointerId;
  e.position = position;
  e.delta = delta;
  e.pressPosition = s.pressPosition;
  // The down handler is the target for every kind of event, click and drag included; the object
  // hit at the press stands in when there is none or it is gone.
  e.target = s.downHandler.get() ? s.downHandler.get() : s.hit.get();
  return e;
}

void UISystem::Press(int id, glm::vec2 position) {
  // A second down for a held id first ends the old press, with its up and any click or end drag,
  // so the id does not get two entries.
  if (FindPointer(id)) Release(id, position);
  PointerState s;
  s.pointerId = id;
  s.pressPosition = position;
  s.position = position;
  SceneObject* hit = Raycast(position);
  s.hit = Ref<SceneObject>(hit);
  // Each hook climbs from the hit on its own, so a button can take the click while a parent takes
  // the drag. With no hit, all the handlers are null and Deliver ignores them.
  s.downHandler = Ref<SceneObject>(Bubble(hit, kPointerDown));
  s.upHandler = Ref<SceneObject>(Bubble(hit, kPointerUp));
  s.clickHandler = Ref<SceneObject>(Bubble(hit, kPointerClick));
  s.dragHandler = Ref<SceneObject>(Bubble(hit, kPointerBeginDrag | kPointerDrag | kPointerEndDrag));
  // Stored before delivery, so a handler that looks the pointer up finds it.
  pointers_.push_back(s);
  Deliver(s.downHandler, kPointerDown, MakeEvent(s, position, glm::vec2(0.0f)));
}

void UISystem::Move(int id, glm::vec2 position) {
  auto it = std::find_if(pointers_.begin(), pointers_.end(),
                         [id](const PointerState& s) { return s.pointerId == id; });
  if (it == pointers_.end()) return;
  // Measured from the previous event, whereas the drag test below measures from the press.
  glm::vec2 delta = position - it->position;
  it->position = position;
  PointerState s = *it;  // handlers may press or release other pointers
  if (s.dragHandler && !s.dragging && glm::length(position - s.pressPosition) >= dragThreshold()) {
    // Set in both the stored state and the copy: the first keeps begin drag from being sent twice,
    // the second lets the drag below follow at once. With a threshold of 10 and a press at (100,
    // 100), a move to (106, 100) sends nothing; one on to (106, 108) is 10 away and sends both,
    // each with delta (0, 8).
    it->dragging = s.dragging = true;
    Deliver(s.dragHandler, kPointerBeginDrag, MakeEvent(s, position, delta));
  }
  if (s.dragging) Deliver(s.dragHandler, kPointerDrag, MakeEvent(s, position, delta));
}

void UISystem::Release(int id, glm::vec2 position) {
  auto it = std::find_if(pointers_.begin(), pointers_.end(),
                         [id](const PointerState& s) { return s.pointerId == id; });
  if (it == pointers_.end()) return;
  PointerState s = *it;
  // Removed before any handler runs, so the pointer already counts as free during up, click and
  // end drag.
  pointers_.erase(it);
  glm::vec2 delta = position - s.position;
  s.position = position;
  PointerEvent e = MakeEvent(s, position, delta);
  Deliver(s.upHandler, kPointerUp, e);
  // The raycast runs after pointer up was delivered, so an up handler that hides the target also
  // stops the click. Without a drag handler `dragging` stays false, and a long move that ends over
  // the same click handler still clicks.
  if (!s.dragging && s.clickHandler &&
      Bubble(Raycast(position), kPointerClick) == s.clickHandler.get())
    Deliver(s.clickHandler, kPointerClick, e);
  if (s.dragging) Deliver(s.dragHandler, kPointerEndDrag, e);
}

void UISystem::DispatchInput() {
  // Every canvas on an active object, enabled or not (as a walk of the world would find them).
  canvases_.assign(engine_.CreatedComponents<Canvas>().begin(),
                   engine_.CreatedComponents<Canvas>().end());
  // Layout comes before the events so that hits are tested against this frame's screen size.
  for (Component* live : canvases_) {
    auto* c = static_cast<Canvas*>(live);
    if (!c->isDestroyed() && !c->object().isDestroyed() && c->object().activeInHierarchy() &&
        c->isRootCanvas())
      c->UpdateLayout();
  }
  for (const RawPointerEvent& e : input_.frameEvents()) {
    switch (e.kind) {
      case PointerKind::Down:
        Press(e.pointerId, e.position);
        break;
      case PointerKind::Move:
        Move(e.pointerId, e.position);
        break;
      case PointerKind::Up:
        Release(e.pointerId, e.position);
        break;
    }
  }
}

bool UISystem::ClickObject(std::string_view name) {
  SceneObject* obj = engine_.FindObject(name);
  if (!obj) {
    engine_.diagnostics().Warn(fmt::format("click: no active object '{}'", name));
    return false;
  }
  UIRect* rect = obj->GetComponent<UIRect>();
  if (rect && rect->canvas()) {
    glm::vec2 centre = rect->ScreenCenter();
    SceneObject* top = Raycast(centre);
    // Only a warning: the click is still sent and goes to whatever is on top.
    if (!top || !top->transform().IsChildOf(obj->transform()))
      engine_.diagnostics().Warn(
          fmt::format("click on '{}': its centre ({}, {}) is covered by '{}'", obj->path(),
                      centre.x, centre.y, top ? top->path() : std::string("nothing")));
    // A pointer id that is free now, so the click does not disturb a held touch.
    int id = 0;
    while (id < Input::kMaxPointers && (FindPointer(id) || input_.FindTouch(id))) ++id;
    // Both events share one position, so no drag can begin between them. True means they were
    // queued, not that a handler took them.
    input_.Push({id, PointerKind::Down, centre});
    input_.Push({id, PointerKind::Up, centre});
    return true;
  }
  if (Button* button = obj->GetComponent<Button>()) return button->Click();
  engine_.diagnostics().Warn(
      fmt::format("click: object '{}' has no rectangle or button", obj->path()));
  return false;
}

void RegisterUITypes(TypeRegistry& types) {
  types.Add<Canvas>("Canvas");
  types.Add<UIRect>("UIRect");
  types.Add<Image>("Image");
  types.Add<RawImage>("RawImage");
  types.Add<ModelView>("ModelView");
  types.Add<Text>("Text");
  types.Add<Button>("Button");
}

UISystem& AddUISystem(Engine& engine, Input& input) {
  // A repeated call returns the system already added and ignores `input`.
  if (UISystem* existing = engine.Get<UISystem>()) return *existing;
  return engine.AddSubsystem<UISystem>(engine, input);
}

}  // namespace engine
