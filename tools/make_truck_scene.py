#!/usr/bin/env python3
"""Writes assets/Scenes/TruckScene.json: a small test drive for the axle-list vehicle
(`Dot_Truck_Controller`). A four-wheeled truck on a paved yard with cones, a ramp and a few
loose crates, followed by the chase camera; W/S (or the arrows) drive, A/D steer, Space pulls
the handbrake. Reached with --scene TruckScene. The truck has two axles: the front one
steers, the rear one is driven. Run from the repository root: python3 tools/make_truck_scene.py"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import make_levels_parts as parts  # noqa: E402
from make_levels_parts import comp, ent, rgb, shape, solid  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), ".."))

WHEEL_RADIUS = 0.5
TRACK = 1.05       # half the distance between left and right wheels, metres
AXLE_Z = 1.7       # front and rear axles, metres from the middle
WHEEL_Y = 0.75     # wheel collider height in the truck's frame (top of the travel)
CAB = rgb(0.9, 0.35, 0.1)
BED = rgb(0.25, 0.3, 0.36)
TYRE = rgb(0.07, 0.07, 0.08)
RIM = rgb(0.75, 0.75, 0.78)


def wheel_collider(name, x, z):
    # Spring and damper for about a quarter of the truck's 2.4 t on each wheel.
    return ent(name, (x, WHEEL_Y, z), comps=[comp(
        "WheelCollider", radius=WHEEL_RADIUS, suspensionDistance=0.3, spring=60000, damper=6000,
        targetPosition=0.5, mass=40, rollingResistance=0.015)])


def wheel_mesh(name):
    # Placed each frame where its collider says; the cylinder's axis turned to the axle.
    return ent(name, children=[
        shape("Tyre", "cylinder", (0, 0, 0), (1.0, 0.18, 1.0), TYRE, rot=(0, 0, 90), smoothness=0.1),
        shape("Rim", "cylinder", (0, 0, 0), (0.6, 0.2, 0.6), RIM, rot=(0, 0, 90), smoothness=0.8),
        shape("Spoke", "cube", (0, 0, 0), (0.42, 0.08, 0.5), RIM),
    ])


def truck():
    root = "Truck"
    names = [("FrontLeft", -TRACK, AXLE_Z), ("FrontRight", TRACK, AXLE_Z),
             ("RearLeft", -TRACK, -AXLE_Z), ("RearRight", TRACK, -AXLE_Z)]
    colliders = [wheel_collider(n + "Collider", x, z) for n, x, z in names]
    meshes = [wheel_mesh(n + "Wheel") for n, _, _ in names]
    controller = comp(
        "Dot_Truck_Controller", maxMotorTorque=1600, maxSteeringAngle=32,
        **{"truck_Infos.leftWheel": [f"{root}/FrontLeftCollider:WheelCollider",
                                     f"{root}/RearLeftCollider:WheelCollider"],
           "truck_Infos.rightWheel": [f"{root}/FrontRightCollider:WheelCollider",
                                      f"{root}/RearRightCollider:WheelCollider"],
           "truck_Infos.leftWheelMesh": ["TruckWheels/FrontLeftWheel", "TruckWheels/RearLeftWheel"],
           "truck_Infos.rightWheelMesh": ["TruckWheels/FrontRightWheel", "TruckWheels/RearRightWheel"],
           "truck_Infos.motor": [False, True],
           "truck_Infos.steering": [True, False],
           "truck_Infos.reverseTurn": [False, False]})
    body = [
        shape("Chassis", "cube", (0, 0.85, 0), (1.9, 0.3, 4.9), BED),
        shape("Cab", "cube", (0, 1.65, 1.35), (2.0, 1.35, 1.6), CAB, smoothness=0.6),
        shape("Windscreen", "cube", (0, 1.9, 2.16), (1.7, 0.6, 0.04), rgb(0.15, 0.2, 0.28), smoothness=1.0),
        shape("Bed", "cube", (0, 1.25, -1.0), (2.0, 0.5, 2.9), BED),
        shape("BedFloor", "cube", (0, 1.02, -1.0), (1.8, 0.05, 2.7), rgb(0.45, 0.33, 0.2)),
        shape("Bumper", "cube", (0, 0.75, 2.5), (2.1, 0.22, 0.12), rgb(0.6, 0.6, 0.62), smoothness=0.8),
        shape("LampL", "cube", (-0.75, 1.2, 2.17), (0.3, 0.18, 0.04), rgb(1, 0.95, 0.8),
              emission=rgb(1, 0.95, 0.8), castShadows=False),
        shape("LampR", "cube", (0.75, 1.2, 2.17), (0.3, 0.18, 0.04), rgb(1, 0.95, 0.8),
              emission=rgb(1, 0.95, 0.8), castShadows=False),
    ]
    return ent(root, (0, 0.3, 0), comps=[
        comp("RigidBody", mass=2400, drag=0.05, angularDrag=0.5),
        comp("BoxCollider", center=[0, 1.3, 0], size=[2.0, 1.3, 4.9]),
        controller,
    ], children=[ent("COM", (0, 0.6, 0)),
                 # What the chase camera follows: high over the truck, so the camera's pitch
                 # (height x 10 degrees) looks down at the truck and the yard before it.
                 ent("CameraTarget", (0, 2.4, 0))] + colliders + body), ent("TruckWheels", children=meshes)


def yard():
    pieces = [
        solid("Ground", (0, -0.5, 0), (400, 1, 400), rgb(0.32, 0.6, 0.25), smoothness=0.0),
        shape("Yard", "cube", (0, 0.005, 30), (40, 0.01, 110), rgb(0.36, 0.37, 0.4), smoothness=0.2,
              castShadows=False),
        # A ramp to drive over, and a low wall to steer round.
        solid("Ramp", (0, 0.4, 45), (6, 0.3, 10), rgb(0.8, 0.7, 0.45), rot=(-8, 0, 0)),
        solid("Wall", (-10, 0.6, 25), (0.6, 1.2, 14), rgb(0.7, 0.7, 0.72)),
    ]
    for i, z in enumerate(range(8, 80, 8)):
        for side in (-1, 1):
            pieces.append(shape(f"Cone{i}{'L' if side < 0 else 'R'}", "cylinder",
                                (side * 8, 0.35, z), (0.35, 0.35, 0.35), rgb(1, 0.45, 0.05)))
    for i, (x, z) in enumerate([(3, 20), (4, 21.2), (3.5, 20.6), (-4, 60), (-3, 61)]):
        box = solid(f"Crate{i}", (x, 0.45 + 0.0 * i, z), (0.9, 0.9, 0.9), rgb(0.6, 0.42, 0.2))
        box["components"].append(comp("RigidBody", mass=40))
        pieces.append(box)
    for i, (x, z, s) in enumerate([(-25, 10, 1.2), (22, 35, 1.0), (-20, 70, 1.4), (25, 80, 1.1)]):
        pieces.append(parts.tree(f"Tree{i}", x, 0, z, s, 0))
    return ent("Yard", children=pieces)


def help_canvas():
    return ent("TruckHelp", comps=[comp("Canvas", sortOrder=10), comp("UiRect")], children=[
        ent("Keys", comps=[
            comp("UiRect", anchorMin=[0.5, 0], anchorMax=[0.5, 0], pivot=[0.5, 0],
                 anchoredPosition=[0, 24], sizeDelta=[1100, 50]),
            comp("Text", text="W / S: drive    A / D: steer    SPACE: handbrake", fontSize=30,
                 bold=True, color=rgb(1, 1, 1), raycastTarget=False)]),
    ])


def scene():
    body, wheels = truck()
    return [
        ent("Scene", comps=[parts.render_settings("countryside")]),
        parts.sun("countryside"),
        yard(),
        body,
        wheels,
        # The chase camera reads its throttle from the control hub, fed by the keys.
        ent("gameScenario", comps=[comp("controlHub"), comp("keyboardControls")]),
        ent("PlayerCam", (0, 4, -10), tag="MainCamera", comps=[
            comp("Camera", fieldOfView=60, farClip=600),
            comp("camSwitcher", backCamera="PlayerCam:Camera", aroundCamera="AroundCam:Camera",
                 cameraTarget="Truck/CameraTarget", dist=10, height=1.6)]),
        ent("AroundCam", (0, 4, -10), active=False, comps=[comp("Camera", fieldOfView=60)]),
        help_canvas(),
    ]


def main():
    path = os.path.join(ROOT, "assets/Scenes/TruckScene.json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump({"entities": scene()}, f, ensure_ascii=False, separators=(",", ":"))
        f.write("\n")


if __name__ == "__main__":
    main()
