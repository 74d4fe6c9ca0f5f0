#pragma once
// The collection room's small maths: the carousel's blend between two spawn points'
// orientations, and the mouse segment brought into a creature's local space for picking.
// Quaternions are {x, y, z, w}; boxes {min x, min y, min z, max x, max y, max z}.

namespace Collection {

// The shorter arc from a to b at t: b's sign flipped when the dot product is negative; within
// 5 degrees (cosine above cos 0.0872665) the normalized linear blend, else the spherical one.
void CarouselSlerp(float out[4], const float a[4], const float b[4], float t);
// a + (b - a) t in each axis.
void Lerp3(float out[3], const float a[3], const float b[3], float t);

// The world segment p0-p1 in the local space of an object at position, turned by orientation,
// of uniform scale: subtract the position, divide by the scale (when not 1), turn by the
// inverse orientation. False (nothing written) for a scale of 0, which has no local space.
bool SegmentToLocal(const float p0[3], const float p1[3], const float position[3], const float orientation[4],
                    float scale, float local0[3], float local1[3]);

// The box of the creature already under the mouse, widened so the hover holds while the mouse
// moves a little off it: its minimum x by 4.5, and its maximum z by 1.5 unless it stands on the
// deck.
void WidenHoveredBox(float box[6], bool onDeck);

} // namespace Collection
