#pragma once
// The six planes of a camera's view volume, for the game world's activation pass: near, far,
// left, right, top and bottom, normals pointing out (a point p is inside a plane when
// n.p + d < 0). The camera's rotation rows are its right, forward and up axes.

class Transform;
struct Matrix4;
namespace Gameplay {
struct SphereTreePlane;
}

// fovDegrees: the vertical field of view (at most 179); aspect: width / height.
void BuildViewVolume(const Transform& camera, float fovDegrees, float aspect, float nearClip, float farClip,
                     Gameplay::SphereTreePlane out[6]);

// The same six planes from a viewer's view-projection matrix (row vectors), normalised, as the
// model world's frustum takes them from it.
void ViewVolumeFromMatrix(const Matrix4& viewProjection, Gameplay::SphereTreePlane out[6]);
