// The oriented-box frustum test written plainly with GLM types: the peer of CFrustum::IsVisibleOBB
// in the benchmark and its independent transcription in the tests.
#pragma once

#include <glm/glm.hpp>

namespace VornTest {

// Six planes (nx, ny, nz, d), normals inwards: s(p) = n . p + d > 0 inside.
struct GlmFrustum {
  glm::vec4 planes[6];
};

// False when all eight corners of the box [a, b], placed by m, lie outside one plane (a NaN
// distance is not outside).
inline bool GlmIsVisibleOBB(const GlmFrustum& frustum, const glm::mat4& m, const glm::vec3& a,
                            const glm::vec3& b) {
  glm::vec3 corners[8];
  for (int i = 0; i < 8; ++i) {
    const glm::vec4 corner((i & 1) ? b.x : a.x, (i & 2) ? b.y : a.y, (i & 4) ? b.z : a.z, 1.0f);
    corners[i] = glm::vec3(m * corner);
  }
  for (const glm::vec4& plane : frustum.planes) {
    const glm::vec3 normal(plane);
    bool inside = false;
    for (const glm::vec3& corner : corners)
      if (!(glm::dot(normal, corner) + plane.w <= 0.0f)) {
        inside = true;
        break;
      }
    if (!inside) return false;
  }
  return true;
}

} // namespace VornTest
