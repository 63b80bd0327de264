/*
 * Shows a policy text in a scrollable view whose canvas is set once, at start, from the screen's
 * shape. show only sends a request; the view opens in the SDK's answer, after the text is set and
 * its height fitted. hide closes the view but leaves the text in place for the next opening.
 */
#include "game/flow/nexa_pp_details.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "game/bridge/client_ide.h"
#include "game/bridge/client_ide_system.h"

namespace km::game {

KM_REGISTER_COMPONENT(NexaPPDetails);

void NexaPPDetails::VisitFields(FieldVisitor& v) {
  v.Field("contetText", contetText);
  v.Field("View", View);
  v.Field("scrollView", scrollView);
  v.Field("closeBtn", closeBtn);
}

NexaPPDetails* NexaPPDetails::Find() {
  return Engine::Current().FindObjectOfType<NexaPPDetails>();
}

void NexaPPDetails::OnStart() {
  SetUpCanvas(Screen::width(), Screen::height());
  Ref<NexaPPDetails> self(this);
  if (Button* b = closeBtn.Get())
    b->onClick.AddListener([self] {
      if (NexaPPDetails* d = self.Get(); d && !d->IsDestroyed()) d->hide();
    });
}

void NexaPPDetails::SetUpCanvas(int screenW, int screenH) {
  Canvas* canvas = GetComponent<Canvas>();
  if (!canvas) return;
  const bool landscape = screenW > screenH;
  // A 1920 x 1080 screen gets match 1 and a 1024 x 576 reference; a square one counts as portrait.
  canvas->matchWidthOrHeight = landscape ? 1.0f : 0.0f;
  canvas->referenceResolution = landscape ? Vec2{1024, 576} : Vec2{576, 1024};
}

void NexaPPDetails::show() {
  Ref<NexaPPDetails> self(this);
  ClientIdeSystem::Control(ClientIde::YsclVal, TextCallback([self](const std::string& text) {
                             NexaPPDetails* d = self.Get();
                             if (!d || d->IsDestroyed()) return;
                             if (text != "-1" && d->contetText) d->contetText->SetText(text);
                             // Fitted before the scroll position is set, as that position (1 is
                             // the top) is relative to the content's height.
                             d->FitContent();
                             if (d->View) d->View->SetActive(true);
                             if (d->scrollView) d->scrollView->SetVerticalPosition(1);
                           }));
}

// A preferred height of 600 gives 640, while 30 gives 70 and is raised to the minimum of 100.
void NexaPPDetails::FitContent() {
  Text* text = contetText.Get();
  UiRect* rect = text ? text->GetComponent<UiRect>() : nullptr;
  if (!rect) return;
  // Taller than the view by what the text needs, so the whole policy can be scrolled to.
  rect->SetHeight(std::max(text->PreferredHeight() + 40.0f, 100.0f));
}

void NexaPPDetails::hide() {
  if (View) View->SetActive(false);
}

}  // namespace km::game
