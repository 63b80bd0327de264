#pragma once
// The panel manager: owns the UI canvas (made from "UI/Canvas", kept across scene loads),
// makes each panel from "UI/<Type>" the first time it is asked for, keeps one per type,
// brings a panel shown again to the front and destroys it after its closing when it is
// hidden through here. One per run (per engine), made on first use.
#include <map>
#include <string>

#include "engine/core/engine.h"
#include "game/ui/base_panel.h"

namespace km::game {

class UIManager : public Service {
 public:
  static UIManager& Instance();

  // Shows the panel of type T, making it if needed; nullptr (logged) when its layout is
  // missing or broken, and then nothing is registered.
  template <class T>
  T* ShowPanel() {
    return dynamic_cast<T*>(ShowPanel(T::kPanelName));
  }
  // Closes the panel of type T and destroys it once closed; nothing if none is registered.
  template <class T>
  void HidePanel() {
    HidePanel(T::kPanelName);
  }
  // The panel of type T without showing it; made hidden if needed.
  template <class T>
  T* GetPanel() {
    return dynamic_cast<T*>(GetPanel(T::kPanelName));
  }

  BasePanel* ShowPanel(const std::string& key);
  void HidePanel(const std::string& key);
  BasePanel* GetPanel(const std::string& key);
  // The registered panel or nullptr; never makes one.
  BasePanel* Find(const std::string& key) const;
  bool IsRegistered(const std::string& key) const { return Find(key) != nullptr; }

  // The canvas root (made on first use).
  Entity* canvasTrans();

 private:
  BasePanel* Make(const std::string& key);
  std::map<std::string, Ref<BasePanel>> panelDic;
  Ref<Entity> canvas_;
  bool makingCanvas_ = false;
};

}  // namespace km::game
