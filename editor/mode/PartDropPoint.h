#pragma once
// Where a part dragged out of a palette lands: the screen ray through the pointer meets a plane
// in front of the model, facing the camera, at nine tenths of the camera's distance from the
// origin (the plane point P). A part whose block asks to be aligned, seen from the side, lands on
// the symmetry plane x = 0 instead. A ray that misses its plane, or meets it behind the pointer,
// lands the part at P.

struct cPartDropPoint
{
    float mPoint[3] = {0, 0, 0};
    // -1, 0 or 1: the sign of the point's x.
    int mSide = 0;
    bool mbCentred = true;
};

// camera, forward: the camera's position and view direction. rayOrigin and rayDirection may be
// null when the pointer gives no ray.
cPartDropPoint ComputePartDropPoint(const float camera[3], const float forward[3], const float* rayOrigin,
                                    const float* rayDirection, bool aligned);

// Whether a part moving from side before to side after changes side: -1 to +1, +1 to 0 or -1,
// and 0 to +1.
bool PartSideChanged(int before, int after);
