#pragma once
// The six planes of a camera's view volume, for the game world's activation pass: near, far,
// left, right, top and bottom, normals pointing out (a point p is inside a plane when
// n.p + d < 0). The camera's rotation rows are its right, forward and up axes.

class Transform;
namespace Gameplay {
struct SphereTreePlane;
}

// fovDegrees: the vertical field of view (at most 179); aspect: width / height.
void BuildViewVolume(const Transform& camera, float fovDegrees, float aspect, float nearClip, float farClip,
                     Gameplay::SphereTreePlane out[6]);
