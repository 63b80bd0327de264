/*
 * Makes panels from layouts, keeps one live panel per key and destroys it when its closing ends.
 * ShowPanel and GetPanel look in panelDic first and fall back on Make, which puts the panel under
 * the shared canvas and registers it only after its checks pass. The dictionary holds Refs, and
 * Find treats one whose panel is gone or destroyed as absent.
 */
#include "game/ui/ui_manager.h"

#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"

namespace km::game {

UIManager& UIManager::Instance() { return Engine::Current().Service<UIManager>(); }

Entity* UIManager::canvasTrans() {
  if (Entity* c = canvas_.Get(); c && !c->IsDestroyed()) return c;
  // Null makes Make give up too, so a nested request cannot start a second canvas or recurse
  // without end.
  if (makingCanvas_) return nullptr;  // asked again while the canvas is being made
  makingCanvas_ = true;
  Engine& engine = Engine::Current();
  Entity* c = Resources::Instantiate("UI/Canvas");
  if (c && !c->GetComponent<Canvas>()) {
    Log::Error("UI/Canvas: the root has no Canvas component; using a plain canvas");
    DestroyImmediate(c);
    c = nullptr;
  }
  if (!c) {
    // Keep the game usable: a bare canvas with the default scaler.
    c = engine.CreateEntity("Canvas");
    c->AddComponent<Canvas>();
  }
  // Panels hang under this canvas, so keeping it also keeps them through a scene load.
  engine.KeepAcrossScenes(c);
  canvas_ = c;
  makingCanvas_ = false;
  return c;
}

BasePanel* UIManager::Find(const std::string& key) const {
  auto it = panelDic.find(key);
  if (it == panelDic.end()) return nullptr;
  BasePanel* p = it->second.Get();
  return p && !p->IsDestroyed() ? p : nullptr;
}

BasePanel* UIManager::Make(const std::string& key) {
  Entity* canvas = canvasTrans();
  if (!canvas) return nullptr;
  const std::string layout = "UI/" + key;
  Entity* root = Resources::Instantiate(layout, canvas, false);
  if (!root) {
    Log::Error("panel " + key + " cannot be made: layout " + layout + " is missing or broken");
    return nullptr;
  }
  BasePanel* panel = nullptr;
  // The type name must equal the key: for "TipsPanel", a root that carries only some other
  // BasePanel is refused.
  for (auto& c : root->Components())
    if (auto* p = dynamic_cast<BasePanel*>(c.get()); p && key == p->TypeName()) panel = p;
  if (!panel) {
    Log::Error(layout + ": the root has no " + key + " component");
    DestroyImmediate(root);
    return nullptr;
  }
  if (!panel->CheckLayout()) {
    Log::Error("panel " + key + " is not shown: its layout " + layout + " is incomplete");
    DestroyImmediate(root);
    return nullptr;
  }
  panelDic[key] = Ref<BasePanel>(panel);
  return panel;
}

BasePanel* UIManager::ShowPanel(const std::string& key) {
  BasePanel* panel = Find(key);
  if (panel) {
    Log::Info("显示");
    panel->entity().SetAsLastSibling();
  } else {
    // Drops an entry whose panel has died, so a failed Make leaves nothing under the key.
    panelDic.erase(key);
    panel = Make(key);
    if (!panel) return nullptr;
  }
  panel->ShowPanel();
  return panel;
}

BasePanel* UIManager::GetPanel(const std::string& key) {
  if (auto it = panelDic.find(key); it != panelDic.end()) {
    if (BasePanel* p = Find(key)) return p;
    panelDic.erase(it);
  }
  BasePanel* panel = Make(key);
  if (!panel) return nullptr;
  panel->entity().SetAsLastSibling();
  panel->entity().SetActive(false);
  return panel;
}

void UIManager::HidePanel(const std::string& key) {
  BasePanel* panel = Find(key);
  if (!panel) return;
  // The closing may end after the panel is already gone; the Ref then gives null where a raw
  // pointer would dangle.
  Ref<BasePanel> ref(panel);
  panel->HidePanel([this, key, ref] {
    Log::Info("删除面板");
    if (BasePanel* p = ref.Get()) Destroy(&p->entity());
    // Only forget the key if it still names this instance.
    auto it = panelDic.find(key);
    if (it != panelDic.end() && (it->second.Get() == ref.Get() || !it->second))
      panelDic.erase(it);
  });
}

}  // namespace km::game
