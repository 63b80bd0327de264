#pragma once
// A stand-in ride scene for looking at the drawing and measuring it before the levels
// exist: a road across rolling ground, ~200 lit boxes (crates, barriers, buildings), lamp
// posts with point lights, a sun with shadows, fog and sky. Built in code.
namespace km {

class Engine;

struct DemoSceneOptions {
  int boxes = 200;
  int lamps = 8;
  bool shadows = true;
};

// Fills the active scene; returns the camera's entity name ("Main Camera").
void BuildDemoScene(Engine& engine, const DemoSceneOptions& options = {});

}  // namespace km
