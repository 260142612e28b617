/*
 * Draws the inspector panel with Dear ImGui over the game's picture and passes the user's edits on
 * to the Inspector and the scene objects. Create sets up a private ImGui context and its backends,
 * Process feeds it window events, and Draw builds and renders the whole panel anew from the
 * engine's current state. Code that touches ImGui first makes the right context current through
 * ContextScope. Without a window there is no SDL backend, and Draw supplies the size and time step
 * itself. OverlayTextMask stands apart: it rasterises a text with the default font on the CPU, in
 * a temporary context.
 */
#include "app/inspector/inspector_overlay.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <imgui_stdlib.h>

#include "app/inspector/inspector.h"
#include "app/inspector/panel_place.h"
#include "app/inspector/phase_times.h"
#include "engine/core/engine.h"
#include "engine/scene/transform.h"
#include "engine/storage/stored_settings.h"

namespace burglar {

namespace {

constexpr std::size_t kLinesShown = 30;
// The order must match the indices of PhaseTimes::lastFrame(), as DrawPhases pairs names and times
// by index. If kPhases grows without a new name here, the last entry is a null pointer.
constexpr const char* kPhaseNames[PhaseTimes::kPhases] = {
    "start", "physics", "input", "frame", "sequences", "nav+anim", "after", "render", "end"};

const ImVec4 kDimmed{0.55f, 0.55f, 0.55f, 1.0f};
const ImVec4 kError{1.0f, 0.38f, 0.32f, 1.0f};

// Makes the overlay's context current for as long as it lives, and restores the one before.
class ContextScope {
 public:
  // ImGui calls act on one global current context, so scopes must end in the reverse order of
  // their start, as locals do.
  explicit ContextScope(ImGuiContext* context) : previous_(ImGui::GetCurrentContext()) {
    ImGui::SetCurrentContext(context);
  }
  ~ContextScope() { ImGui::SetCurrentContext(previous_); }
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;

 private:
  ImGuiContext* previous_;
};

// Draws one row and then, if it is open, its children by recursion. The object's address is pushed
// as ID because the rows share the labels "##active" and "node"; without it their clicks and open
// states would be mixed up.
void DrawTree(Inspector& inspector, engine::SceneObject& object) {
  if (object.isDestroyed()) return;
  ImGui::PushID(&object);
  bool active = object.activeSelf();
  if (ImGui::Checkbox("##active", &active)) object.SetActive(active);
  ImGui::SameLine();
  ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
  if (object.transform().childCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
  if (inspector.selected() == &object) flags |= ImGuiTreeNodeFlags_Selected;
  const bool dim = !object.activeInHierarchy();
  if (dim) ImGui::PushStyleColor(ImGuiCol_Text, kDimmed);
  // The ID is the fixed "node" and the name is only an argument, so renaming an object keeps its
  // row open and a percent sign in a name is printed as it is.
  const bool open = ImGui::TreeNodeEx("node", flags, "%s", object.name().c_str());
  if (dim) ImGui::PopStyleColor();
  // A click on the arrow only folds or unfolds the row and leaves the selection alone.
  if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) inspector.Select(&object);
  if (open) {
    // A copy: a checkbox above may change the tree below while it is walked.
    const std::vector<engine::Transform*> children = object.transform().children();
    for (engine::Transform* child : children) DrawTree(inspector, child->object());
    ImGui::TreePop();
  }
  ImGui::PopID();
}

// One reflected field: a widget for the basic kinds, text for the rest.
void DrawField(engine::Component& component, const engine::FieldInfo& field) {
  // The widgets edit this copy. It is written back through SetField only when a widget reports a
  // change, so a field nobody touches is never set. A refused value vanishes by itself, since the
  // next frame reads the component again.
  engine::FieldValue value = field.get(component);
  const char* name = field.name.c_str();
  bool changed = false;
  std::visit(
      [&](auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, engine::FieldText>) {
          ImGui::LabelText(name, "%s", v.text.c_str());
        } else if constexpr (std::is_same_v<V, bool>) {
          changed = ImGui::Checkbox(name, &v);
        } else if constexpr (std::is_same_v<V, int32_t>) {
          changed = ImGui::DragInt(name, &v);
        } else if constexpr (std::is_same_v<V, float>) {
          // Equal minimum and maximum mean no clamping; 0.01 is the change per pixel dragged.
          changed = ImGui::DragFloat(name, &v, 0.01f, 0.0f, 0.0f, "%.3f");
        } else if constexpr (std::is_same_v<V, std::string>) {
          // Reports a change only on Enter, so half-typed text does not reach the component.
          changed = ImGui::InputText(name, &v, ImGuiInputTextFlags_EnterReturnsTrue);
        } else if constexpr (std::is_same_v<V, glm::vec2>) {
          changed = ImGui::DragFloat2(name, &v.x, 0.01f);
        } else if constexpr (std::is_same_v<V, glm::vec3>) {
          changed = ImGui::DragFloat3(name, &v.x, 0.01f);
        } else if constexpr (std::is_same_v<V, glm::vec4>) {
          changed = ImGui::ColorEdit4(name, &v.x, ImGuiColorEditFlags_Float);
        } else if constexpr (std::is_same_v<V, glm::quat>) {
          // The rotation is edited as Euler angles and converted back only after a drag;
          // converting in each frame would let rounding alter a rotation nobody touched.
          glm::vec3 euler = engine::QuatToEuler(v);
          if (ImGui::DragFloat3(name, &euler.x, 0.5f)) {
            v = engine::EulerToQuat(euler);
            changed = true;
          }
        }
      },
      value);
  if (changed) Inspector::SetField(component, field.name, value);
}

// Position, rotation and scale are each written only when their own widget was dragged, so showing
// a transform does not set it.
void DrawTransform(engine::Transform& t) {
  glm::vec3 position = t.localPosition();
  if (ImGui::DragFloat3("position", &position.x, 0.01f, 0.0f, 0.0f, "%.2f"))
    t.SetLocalPosition(position);
  glm::vec3 euler = t.localEulerAngles();
  if (ImGui::DragFloat3("rotation", &euler.x, 0.5f, 0.0f, 0.0f, "%.1f"))
    t.SetLocalEulerAngles(euler);
  glm::vec3 scale = t.localScale();
  if (ImGui::DragFloat3("scale", &scale.x, 0.01f, 0.0f, 0.0f, "%.2f")) t.SetLocalScale(scale);
}

void DrawSelected(engine::SceneObject& object) {
  // The widgets take what the labels leave: the transform's three numbers need the room more
  // in a narrow panel, the components' field names (mostly one value each) a little more room.
  const float avail = ImGui::GetContentRegionAvail().x;
  ImGui::TextUnformatted(object.path().c_str());
  ImGui::Text("tag %s, layer %d%s", object.tag().c_str(), object.layer(),
              object.isStatic() ? ", static" : "");
  // The labels get 45 percent of the width but at most 84 pixels: a width of 300 leaves 216 for
  // the widgets, a width of 100 leaves 55.
  ImGui::PushItemWidth(avail - std::min(avail * 0.45f, 84.0f));
  DrawTransform(object.transform());
  ImGui::PopItemWidth();
  // Here the labels may take up to 120, so the same width of 300 leaves 180.
  ImGui::PushItemWidth(avail - std::min(avail * 0.5f, 120.0f));
  const engine::TypeRegistry& types = object.engine().types();
  for (const auto& owned : object.components()) {
    engine::Component& component = *owned;
    if (component.isDestroyed()) continue;
    const engine::TypeInfo* type = types.Of(component);
    // Keeps two components of the same type apart, since their tree nodes share the label
    // "component".
    ImGui::PushID(&component);
    const char* typeName = type ? type->name.c_str() : "(unregistered component)";
    if (ImGui::TreeNodeEx("component", ImGuiTreeNodeFlags_DefaultOpen, "%s", typeName)) {
      bool enabled = component.isEnabled();
      if (ImGui::Checkbox("(enabled)", &enabled)) component.SetEnabled(enabled);
      // An unregistered component has no field list to walk, so it shows just its enabled box.
      if (type)
        for (const engine::FieldInfo& field : type->fields) {
          ImGui::PushID(field.name.c_str());
          DrawField(component, field);
          ImGui::PopID();
        }
      ImGui::TreePop();
    }
    ImGui::PopID();
  }
  ImGui::PopItemWidth();
}

// Shows the last frame as a sum, a bar for each phase and a legend, then a curve of past frames.
// Before the first measured frame there is only a note.
void DrawPhases(const PhaseTimes& phases) {
  if (phases.framesMeasured() == 0) {
    ImGui::TextUnformatted("(measured from the next frame on)");
    return;
  }
  const auto& last = phases.lastFrame();
  float total = 0.0f;
  for (float ms : last) total += ms;
  ImGui::Text("last frame %.2f ms", static_cast<double>(total));
  // FLT_MAX as the upper bound lets ImGui scale to the tallest bar, while the lower bound stays at
  // zero.
  ImGui::PlotHistogram("##phases", last.data(), PhaseTimes::kPhases, 0, nullptr, 0.0f, FLT_MAX,
                       ImVec2(0.0f, 48.0f));
  std::string legend;
  for (int i = 0; i < PhaseTimes::kPhases; ++i) {
    // A longer item would be cut at 47 characters by snprintf. Index 1 with 0.5 ms gives "1
    // physics 0.50", set off from the item before it by two spaces.
    char item[48];
    std::snprintf(item, sizeof item, "%s%d %s %.2f", i ? "  " : "", i, kPhaseNames[i],
                  static_cast<double>(last[static_cast<std::size_t>(i)]));
    legend += item;
  }
  ImGui::TextWrapped("%s", legend.c_str());
  const auto& history = phases.history();
  // historyStart() is the array element drawn first; the plot wraps round to the front of the
  // array after the last element.
  ImGui::PlotLines("##frames", history.data(), static_cast<int>(history.size()),
                   static_cast<int>(phases.historyStart()), "Step, ms", 0.0f, FLT_MAX,
                   ImVec2(0.0f, 40.0f));
}

void DrawSettings(const engine::StoredSettings& settings) {
  const auto entries = settings.Entries();
  if (entries.empty()) {
    ImGui::TextUnformatted("(nothing stored)");
    return;
  }
  // EndTable may be called only when BeginTable returned true, hence the early return.
  if (!ImGui::BeginTable("settings", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchProp))
    return;
  for (const auto& [key, value] : entries) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(key.c_str());
    ImGui::TableNextColumn();
    // Text is shown in quotes, so a stored "3" can be told from the number 3.
    if (const int32_t* i = std::get_if<int32_t>(&value))
      ImGui::Text("%d", *i);
    else
      ImGui::Text("\"%s\"", std::get<std::string>(value).c_str());
  }
  ImGui::EndTable();
}

}  // namespace

// Returns null and fills `error` when a backend fails to start. The half-built overlay is then
// destroyed, and its destructor shuts down only the backends whose flag was set. A null window
// leaves out the SDL backend, so the overlay takes no input.
std::unique_ptr<InspectorOverlay> InspectorOverlay::Create(SDL_Window* window, void* glContext,
                                                           std::string& error) {
  std::unique_ptr<InspectorOverlay> o(new InspectorOverlay());
  o->window_ = window;
  o->context_ = ImGui::CreateContext();
  ContextScope scope(o->context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini in the working folder
  io.LogFilename = nullptr;
  ImGui::StyleColorsDark();
  ImGui::GetStyle().WindowRounding = 0.0f;
  if (window) {
    o->sdlBackend_ = ImGui_ImplSDL2_InitForOpenGL(window, glContext);
    if (!o->sdlBackend_) {
      error = "the inspector cannot take the window's input";
      return nullptr;
    }
  }
  o->glBackend_ = ImGui_ImplOpenGL3_Init("#version 330 core");
  if (!o->glBackend_) {
    error = "the inspector cannot draw with this OpenGL context";
    return nullptr;
  }
  return o;
}

// The backends are shut down while their context is current, and before it is destroyed, because
// they keep their state in it. The inner block ends the scope first, so the previous context is
// restored before this one goes away.
InspectorOverlay::~InspectorOverlay() {
  if (!context_) return;
  {
    ContextScope scope(context_);
    if (glBackend_) ImGui_ImplOpenGL3_Shutdown();
    if (sdlBackend_) ImGui_ImplSDL2_Shutdown();
  }
  ImGui::DestroyContext(context_);
}

// Besides passing the event to ImGui, remembers the pointer position the event carried, which Draw
// then uses. Once the pointer leaves the window that position no longer counts.
void InspectorOverlay::Process(const SDL_Event& event) {
  if (!sdlBackend_) return;
  ContextScope scope(context_);
  ImGui_ImplSDL2_ProcessEvent(&event);
  if (event.type == SDL_MOUSEMOTION) {
    mouse_ = {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
    mouseKnown_ = true;
  } else if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
    mouse_ = {static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
    mouseKnown_ = true;
  } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_LEAVE) {
    mouseKnown_ = false;
  }
}

// Uses the rectangle recorded by the last Build. The right and bottom edges are outside: a panel
// from 0 to 300 contains x = 299 but not x = 300.
bool InspectorOverlay::OverPanel(glm::vec2 point) const {
  return point.x >= panelMin_.x && point.y >= panelMin_.y && point.x < panelMax_.x &&
         point.y < panelMax_.y;
}

// ImGui works out this flag when a frame starts, so the answer reflects the last panel drawn, not
// events that arrived since.
bool InspectorOverlay::wantsPointer() const {
  ContextScope scope(context_);
  return ImGui::GetIO().WantCaptureMouse;
}

bool InspectorOverlay::wantsKeyboard() const {
  ContextScope scope(context_);
  return ImGui::GetIO().WantCaptureKeyboard || ImGui::GetIO().WantTextInput;
}

// The order is fixed: backends first, then ImGui::NewFrame, the widgets, Render, and last the
// drawing of the result.
void InspectorOverlay::Draw(Inspector& inspector, const OverlayFeeds& feeds, glm::ivec2 size,
                            unsigned framebuffer) {
  ContextScope scope(context_);
  ImGui_ImplOpenGL3_NewFrame();
  if (sdlBackend_) {
    ImGui_ImplSDL2_NewFrame();
    // Set after the SDL backend, which writes a position of its own, and before ImGui::NewFrame,
    // which reads it.
    if (mouseKnown_) ImGui::GetIO().MousePos = ImVec2(mouse_.x, mouse_.y);
  } else {
    ImGuiIO& io = ImGui::GetIO();
    // With no window to ask, one unit is one pixel and each frame counts as a sixtieth of a
    // second.
    io.DisplaySize = ImVec2(static_cast<float>(size.x), static_cast<float>(size.y));
    io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
    io.DeltaTime = 1.0f / 60.0f;
  }
  ImGui::NewFrame();
  Build(inspector, feeds);
  ImGui::Render();
  // The OpenGL backend draws into whichever framebuffer is bound.
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void InspectorOverlay::Build(Inspector& inspector, const OverlayFeeds& feeds) {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  engine::Engine& engine = inspector.engine();
  // Placed anew whenever the window's size changes (and at first); in between, where the user
  // moves or sizes it.
  const glm::vec2 displaySize{display.x, display.y};
  // When the display goes from 1280x720 to 1600x900, one frame places the panel by force; in the
  // next the sizes are equal again and the user's own placement holds.
  const ImGuiCond placing = displaySize != placedFor_ ? ImGuiCond_Always : ImGuiCond_Once;
  placedFor_ = displaySize;
  const PanelPlace place = PlacePanel(displaySize, engine.screenSize());
  ImGui::SetNextWindowPos(ImVec2(place.origin.x, place.origin.y), placing);
  ImGui::SetNextWindowSize(ImVec2(place.size.x, place.size.y), placing);
  ImGui::SetNextWindowBgAlpha(0.88f);
  // The part after ### alone forms the window's ID, so the visible title can change without ImGui
  // taking it for a new window.
  const bool open = ImGui::Begin("Inspector: F1 hides, F5 reloads###inspector");
  const ImVec2 at = ImGui::GetWindowPos(), extent = ImGui::GetWindowSize();
  // Recorded before the early return, so OverPanel also works for a collapsed panel. End must be
  // called in that case too.
  panelMin_ = {at.x, at.y};
  panelMax_ = {at.x + extent.x, at.y + extent.y};
  if (!open) {
    ImGui::End();
    return;
  }
  if (!inspector.contentError().empty()) {
    ImGui::TextColored(kError, "Content error; the scene was not reloaded:");
    ImGui::PushStyleColor(ImGuiCol_Text, kError);
    ImGui::TextWrapped("%s", inspector.contentError().c_str());
    ImGui::PopStyleColor();
  }
  // Read once for the whole frame: a click in the tree below changes the inspector's selection,
  // but the "Selected" section follows in the next frame.
  engine::SceneObject* selected = inspector.selected();
  const ImVec4 nameColour{kSelectedNameColour[0], kSelectedNameColour[1], kSelectedNameColour[2],
                          kSelectedNameColour[3]};
  if (selected)
    ImGui::TextColored(nameColour, "%s", selected->name().c_str());
  else
    ImGui::TextColored(kDimmed, "nothing selected");
  ImGui::SameLine();
  ImGui::Checkbox("click picks", &picking_);

  if (ImGui::CollapsingHeader("Scene", ImGuiTreeNodeFlags_DefaultOpen)) {
    ImGui::Text("%d: %s", engine.activeSceneIndex(), engine.activeSceneName().c_str());
    ImGui::BeginChild("tree", ImVec2(0.0f, display.y * 0.2f), true);
    for (engine::SceneObject* root : engine.roots()) DrawTree(inspector, *root);
    ImGui::EndChild();
  }
  if (selected && ImGui::CollapsingHeader("Selected", ImGuiTreeNodeFlags_DefaultOpen))
    DrawSelected(*selected);
  if (feeds.phases && ImGui::CollapsingHeader("Frame phases", ImGuiTreeNodeFlags_DefaultOpen))
    DrawPhases(*feeds.phases);
  if (ImGui::CollapsingHeader("Trace", ImGuiTreeNodeFlags_DefaultOpen)) {
    // The last lines, wrapped to the panel's width, the newest at the bottom.
    ImGui::BeginChild("trace", ImVec2(0.0f, std::max(display.y * 0.22f, 90.0f)), true);
    // With 100 lines this starts at 70, with 12 at 0; the comparison keeps the unsigned
    // subtraction from wrapping.
    const std::size_t from =
        feeds.lines.size() > kLinesShown ? feeds.lines.size() - kLinesShown : 0;
    ImGui::PushTextWrapPos(0.0f);
    for (std::size_t i = from; i < feeds.lines.size(); ++i)
      ImGui::TextUnformatted(feeds.lines[i].data(), feeds.lines[i].data() + feeds.lines[i].size());
    ImGui::PopTextWrapPos();
    // Follows new lines while scrolled to the bottom; scrolled up, it stays there.
    if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1.0f);
    ImGui::EndChild();
  }
  if (ImGui::CollapsingHeader("Stored settings")) DrawSettings(engine.settings());
  ImGui::End();
}

// Measures the text in a first pass and copies the glyphs' coverage from the font atlas in a
// second. It needs neither a window nor OpenGL. Each byte is looked up as one character code, and
// an empty text gives a mask of width 0.
TextMask OverlayTextMask(std::string_view text) {
  ImGuiContext* context = ImGui::CreateContext();
  TextMask mask;
  {
    ContextScope scope(context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    unsigned char* pixels = nullptr;
    int atlasWidth = 0, atlasHeight = 0;
    // This call builds the atlas and adds the default font when none was loaded, so Fonts[0] may
    // be read only after it. The atlas owns the pixels, which is why they are copied into the mask
    // before the context is destroyed.
    io.Fonts->GetTexDataAsAlpha8(&pixels, &atlasWidth, &atlasHeight);
    const ImFont* font = io.Fonts->Fonts[0];
    mask.height = static_cast<int>(font->FontSize);
    float pen = 0.0f;
    for (char c : text)
      if (const ImFontGlyph* g =
              font->FindGlyph(static_cast<ImWchar>(static_cast<unsigned char>(c))))
        pen += g->AdvanceX;
    // Rounded up so that a fractional last advance still gets its column: 20.3 becomes 21.
    mask.width = static_cast<int>(std::ceil(pen));
    mask.alpha.assign(static_cast<std::size_t>(mask.width) * static_cast<std::size_t>(mask.height),
                      0);
    pen = 0.0f;
    for (char c : text) {
      const ImFontGlyph* g = font->FindGlyph(static_cast<ImWchar>(static_cast<unsigned char>(c)));
      if (!g) continue;
      // Texture coordinates are fractions of the atlas: 0.25 in an atlas 512 wide is column 128.
      const int u0 = static_cast<int>(std::lround(g->U0 * static_cast<float>(atlasWidth)));
      const int v0 = static_cast<int>(std::lround(g->V0 * static_cast<float>(atlasHeight)));
      const int x0 = static_cast<int>(std::floor(pen + g->X0));
      const int y0 = static_cast<int>(std::floor(g->Y0));
      const int w = static_cast<int>(std::lround(g->X1 - g->X0));
      const int h = static_cast<int>(std::lround(g->Y1 - g->Y0));
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const int mx = x0 + x, my = y0 + y;
          // A glyph may reach past its advance or the line height; those pixels are dropped so the
          // write below stays inside the mask.
          if (mx < 0 || my < 0 || mx >= mask.width || my >= mask.height) continue;
          // Both images are stored row by row: in a mask 21 wide, column 3 of row 2 is element 2 *
          // 21 + 3 = 45.
          mask.alpha[static_cast<std::size_t>(my * mask.width + mx)] =
              pixels[static_cast<std::size_t>((v0 + y) * atlasWidth + u0 + x)];
        }
      pen += g->AdvanceX;
    }
  }
  ImGui::DestroyContext(context);
  return mask;
}

}  // namespace burglar
