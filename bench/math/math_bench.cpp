// VornCore math beside its peers: each BM_<Op>_Vorn has a twin doing the same work on the same
// data, BM_<Op>_Glm with GLM and, where the C library's functions set the pace, BM_<Op>_Libm, a
// plain loop making the same double-precision calls in the same order. The program ends with a
// table of the time ratios Vorn / peer.
//
// Both sides are compiled without contraction into fused multiply-adds (as the library is), so
// the comparison is of the same arithmetic. Our functions are called out of line through the
// shared library, except the point and vector products (p *= m, m * p and the CVector4 forms),
// which are inline; the peers are inlined into the loop. The point loops are also measured
// against our batch functions (TransformPoints, TransformVectors), in a column of their own.
#define GLM_ENABLE_EXPERIMENTAL
#include "math/glm_frustum.h"

#include <VornCore/VornCore.h>

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/euler_angles.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace VornCore;

namespace {

// Copies the floats as they lie in memory, which is right only while both matrix types store their
// 16 elements column by column.
glm::mat4 ToGlm(const CMatrix4& m) {
  glm::mat4 g;
  std::memcpy(static_cast<void*>(&g), m.m, sizeof g);
  return g;
}

// A few well-conditioned transforms to work on; the loops cycle through them so that no result
// can be computed once and reused.
constexpr int kInputs = 64;

// Slot i of each GLM array holds the same value as slot i of ours, so twins that walk the indices
// alike work on equal data.
struct Inputs {
  CMatrix4 matrices[kInputs];
  glm::mat4 glmMatrices[kInputs];
  CVector4 vectors[kInputs];
  glm::vec4 glmVectors[kInputs];
  CQuat quats[kInputs];
  glm::quat glmQuats[kInputs];
  float angles[kInputs][3];

  // The seed is fixed, so a given build draws the same inputs in each run. The order in which the
  // arguments of one call are drawn is the compiler's choice, but the twins agree regardless, as
  // the GLM side is copied from ours.
  Inputs() {
    std::mt19937 engine(7);
    // Dividing by 2^32 maps the engine's 32-bit output to 0 up to just below 1, in double. An
    // output of 2^31 gives 0.5, so uniform(-10, 10) returns 0.
    auto uniform = [&](float lo, float hi) {
      return static_cast<float>(lo + (hi - lo) * (engine() / 4294967296.0));
    };
    for (int i = 0; i < kInputs; ++i) {
      CMatrix4 m;
      m.RotateYXZMatrix(uniform(-3, 3), uniform(-3, 3), uniform(-3, 3));
      // Scales between 0.5 and 2 stay well away from 0, which would make the matrix singular and
      // leave Inverse nothing to compute.
      m = MatrixMult(m, ScaleMatrix(uniform(0.5f, 2), uniform(0.5f, 2), uniform(0.5f, 2)));
      m.SetTrans(uniform(-10, 10), uniform(-10, 10), uniform(-10, 10));
      m(3, 0) = uniform(-0.1f, 0.1f); // not affine, so that nothing can be skipped
      matrices[i] = m;
      glmMatrices[i] = ToGlm(m);
      vectors[i] = CVector4(uniform(-5, 5), uniform(-5, 5), uniform(-5, 5), 1);
      glmVectors[i] = glm::vec4(vectors[i].x, vectors[i].y, vectors[i].z, vectors[i].w);
      quats[i] = AngToQuat(CVector3(uniform(-180, 180), uniform(-90, 90), uniform(-180, 180)));
      // GLM's constructor takes w first, then x, y and z.
      glmQuats[i] = glm::quat(quats[i].w, quats[i].x, quats[i].y, quats[i].z);
      // Radians: PlainRotateYXZ hands these angles straight to std::cos and std::sin.
      for (float& a : angles[i]) a = uniform(-3, 3);
    }
  }
};

// Built on the first call. The benchmarks call this ahead of their timing loop, so the
// construction is not timed.
const Inputs& GetInputs() {
  static const Inputs inputs;
  return inputs;
}

void BM_MatrixMult_Vorn(benchmark::State& state) {
  const Inputs& in = GetInputs();
  int i = 0;
  for (auto _ : state) {
    CMatrix4 r = MatrixMult(in.matrices[i], in.matrices[(i + 1) & (kInputs - 1)]);
    benchmark::DoNotOptimize(r);
    // The mask wraps the index only because kInputs is a power of two: (63 + 1) & 63 = 0. Another
    // count would need a remainder instead.
    i = (i + 1) & (kInputs - 1);
  }
}
void BM_MatrixMult_Glm(benchmark::State& state) {
  const Inputs& in = GetInputs();
  int i = 0;
  for (auto _ : state) {
    glm::mat4 r = in.glmMatrices[i] * in.glmMatrices[(i + 1) & (kInputs - 1)];
    benchmark::DoNotOptimize(r);
    i = (i + 1) & (kInputs - 1);
  }
}
BENCHMARK(BM_MatrixMult_Vorn);
BENCHMARK(BM_MatrixMult_Glm);

void BM_Inverse_Vorn(benchmark::State& state) {
  const Inputs& in = GetInputs();
  int i = 0;
  for (auto _ : state) {
    // The inputs are const and shared, so the call gets a fresh copy in each pass, and the time
    // includes that copy. Both the returned value and the matrix are marked as used.
    CMatrix4 r = in.matrices[i];
    benchmark::DoNotOptimize(r.Inverse());
    benchmark::DoNotOptimize(r);
    i = (i + 1) & (kInputs - 1);
  }
}
void BM_Inverse_Glm(benchmark::State& state) {
  const Inputs& in = GetInputs();
  int i = 0;
  for (auto _ : state) {
    glm::mat4 r = glm::inverse(in.glmMatrices[i]);
    benchmark::DoNotOptimize(r);
    i = (i + 1) & (kInputs - 1);
  }
}
BENCHMARK(BM_Inverse_Vorn);
BENCHMARK(BM_Inverse_Glm);

void BM_VectorMult_Vorn(benchmark::State& state) {
  const Inputs& in = GetInputs();
  int i = 0;
  for (auto _ : state) {
    CVector4 r;
    VectorMult(in.matrices[i], in.vectors[i], r);
    benchmark::DoNotOptimize(r);
    i = (i + 1) & (kInputs - 1);
  }
}
void BM_VectorMult_Glm(benchmark::State& state) {
  const Inputs& in = GetInputs();
  int i = 0;
  for (auto _ : state) {
    glm::vec4 r = in.glmMatrices[i] * in.glmVectors[i];
    benchmark::DoNotOptimize(r);
    i = (i + 1) & (kInputs - 1);
  }
}
BENCHMARK(BM_VectorMult_Vorn);
BENCHMARK(BM_VectorMult_Glm);

void BM_RotateYXZMatrix_Vorn(benchmark::State& state) {
  const Inputs& in = GetInputs();
  int i = 0;
  for (auto _ : state) {
    CMatrix4 r;
    r.RotateYXZMatrix(in.angles[i][0], in.angles[i][1], in.angles[i][2]);
    benchmark::DoNotOptimize(r);
    i = (i + 1) & (kInputs - 1);
  }
}
void BM_RotateYXZMatrix_Glm(benchmark::State& state) {
  const Inputs& in = GetInputs();
  int i = 0;
  for (auto _ : state) {
    // eulerAngleYXZ takes its angles in the order of its name, Y, X, Z, while RotateYXZMatrix
    // takes x, y, z; hence index 1 comes before index 0.
    glm::mat4 r = glm::eulerAngleYXZ(in.angles[i][1], in.angles[i][0], in.angles[i][2]);
    benchmark::DoNotOptimize(r);
    i = (i + 1) & (kInputs - 1);
  }
}
BENCHMARK(BM_RotateYXZMatrix_Vorn);
BENCHMARK(BM_RotateYXZMatrix_Glm);

void BM_quatSlerp_Vorn(benchmark::State& state) {
  const Inputs& in = GetInputs();
  int i = 0;
  float t = 0.0f;
  for (auto _ : state) {
    CQuat r = quatSlerp(in.quats[i], in.quats[(i + 1) & (kInputs - 1)], t);
    benchmark::DoNotOptimize(r);
    i = (i + 1) & (kInputs - 1);
    // Climbs from 0 to about 0.9 once, then goes round the ten values 0.05, 0.15 up to 0.95. The
    // GLM and libm twins must step t in the same way, or the sides would blend with different
    // weights.
    t = t < 0.9f ? t + 0.1f : 0.05f;
  }
}
void BM_quatSlerp_Glm(benchmark::State& state) {
  const Inputs& in = GetInputs();
  int i = 0;
  float t = 0.0f;
  for (auto _ : state) {
    glm::quat r = glm::slerp(in.glmQuats[i], in.glmQuats[(i + 1) & (kInputs - 1)], t);
    benchmark::DoNotOptimize(r);
    i = (i + 1) & (kInputs - 1);
    t = t < 0.9f ? t + 0.1f : 0.05f;
  }
}
BENCHMARK(BM_quatSlerp_Vorn);
BENCHMARK(BM_quatSlerp_Glm);

// The plain loops of the C library's calls: what RotateYXZMatrix and quatSlerp compute, written
// out here so that the compiler sees all of it. Each is checked once against the library, so that
// the two sides are known to do the same work.
float Rounded(double v) { return static_cast<float>(v); }

// Fills e with 16 floats, taking the angles in radians. Each sine and cosine is rounded to float
// before the products; carrying doubles further could change the last bits and fail the comparison
// in BM_RotateYXZMatrix_Libm.
void PlainRotateYXZ(float x, float y, float z, float* e) {
  const float cx = Rounded(std::cos(double(x))), sx = Rounded(std::sin(double(x)));
  const float cy = Rounded(std::cos(double(y))), sy = Rounded(std::sin(double(y)));
  const float cz = Rounded(std::cos(double(z))), sz = Rounded(std::sin(double(z)));
  // Column by column.
  e[0] = cz * cy + sz * sy * sx;
  e[1] = sz * cx;
  e[2] = sz * sx * cy - cz * sy;
  e[3] = 0;
  e[4] = cz * sy * sx - sz * cy;
  e[5] = cz * cx;
  e[6] = sy * sz + cz * sx * cy;
  e[7] = 0;
  e[8] = sy * cx;
  e[9] = -sx;
  e[10] = cx * cy;
  e[11] = 0;
  e[12] = 0;
  e[13] = 0;
  e[14] = 0;
  e[15] = 1;
}

// Blends two quaternions of four floats each, from a at t = 0 to b at t = 1, except that a is
// negated first when the two point apart. Both are taken to be of unit length, so that their dot
// product is the cosine of the angle between them.
void PlainSlerp(const float* a, const float* b, float t, float* out) {
  float c = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
  float first[4] = {a[0], a[1], a[2], a[3]};
  // q and -q are the same rotation, so flipping one of them picks the shorter arc: c = -0.5, an
  // angle of 120 degrees, becomes 0.5, or 60 degrees.
  if (c < 0.0f) {
    for (float& f : first) f = -f;
    c = -c;
  }
  // Linear weights, kept when the quaternions nearly coincide, where sinTheta would be close to 0
  // and the divisions below would lose their accuracy.
  float s0 = 1.0f - t, s1 = t;
  // c = 0.9995 leaves 0.0005 and stays linear. So does a c that rounding has pushed above 1, which
  // keeps acos within its domain. For c = 0.5 and t = 0.5, theta is 1.047 and both weights are 0.5
  // / 0.866 = 0.577.
  if (1.0 - c > 0.001) {
    const float theta = Rounded(std::acos(double(c)));
    const float sinTheta = Rounded(std::sin(double(theta)));
    s0 = Rounded(std::sin(double((1.0f - t) * theta))) / sinTheta;
    s1 = Rounded(std::sin(double(t * theta))) / sinTheta;
  }
  for (int k = 0; k < 4; ++k) out[k] = s0 * first[k] + s1 * b[k];
}

// Stricter than comparing floats: 0.0 and -0.0 differ here, so even the sign of a zero has to
// match.
bool SameBits(const void* a, const void* b, std::size_t size) {
  return std::memcmp(a, b, size) == 0;
}

void BM_RotateYXZMatrix_Libm(benchmark::State& state) {
  const Inputs& in = GetInputs();
  // This check of all 64 angle triples runs ahead of the timing loop and adds nothing to the
  // measured time. A mismatch leaves the benchmark without a result, and the final table then
  // shows "-" for it.
  for (int k = 0; k < kInputs; ++k) {
    CMatrix4 ours, plain;
    ours.RotateYXZMatrix(in.angles[k][0], in.angles[k][1], in.angles[k][2]);
    PlainRotateYXZ(in.angles[k][0], in.angles[k][1], in.angles[k][2], plain.m);
    if (!SameBits(ours.m, plain.m, sizeof ours.m))
      return state.SkipWithError("the plain loop differs from RotateYXZMatrix");
  }
  int i = 0;
  for (auto _ : state) {
    float r[16];
    PlainRotateYXZ(in.angles[i][0], in.angles[i][1], in.angles[i][2], r);
    benchmark::DoNotOptimize(r);
    i = (i + 1) & (kInputs - 1);
  }
}
BENCHMARK(BM_RotateYXZMatrix_Libm);

void BM_quatSlerp_Libm(benchmark::State& state) {
  const Inputs& in = GetInputs();
  float t = 0.0f;
  // Four rounds over the 64 pairs while t runs on. The cycle of t has ten values and 64 is no
  // multiple of ten, so a pair meets a different t in each round: the first pair gets 0, 0.45,
  // 0.85 and 0.25.
  for (int k = 0; k < 4 * kInputs; ++k) {
    const CQuat& a = in.quats[k & (kInputs - 1)];
    const CQuat& b = in.quats[(k + 1) & (kInputs - 1)];
    const CQuat ours = quatSlerp(a, b, t);
    float plain[4];
    // Reads each quaternion as four consecutive floats starting at x, so CQuat must keep its
    // components adjacent, with x first.
    PlainSlerp(&a.x, &b.x, t, plain);
    if (!SameBits(&ours.x, plain, sizeof plain))
      return state.SkipWithError("the plain loop differs from quatSlerp");
    t = t < 0.9f ? t + 0.1f : 0.05f;
  }
  int i = 0;
  // Back to 0, so that the timed loop goes through the same values of t as BM_quatSlerp_Vorn.
  t = 0.0f;
  for (auto _ : state) {
    float r[4];
    PlainSlerp(&in.quats[i].x, &in.quats[(i + 1) & (kInputs - 1)].x, t, r);
    benchmark::DoNotOptimize(r);
    i = (i + 1) & (kInputs - 1);
    t = t < 0.9f ? t + 0.1f : 0.05f;
  }
}
BENCHMARK(BM_quatSlerp_Libm);

// A mesh's 100,000 vertices transformed by one matrix (1.2 MB each way, so the loops measure the
// arithmetic rather than the memory): our point product applied point by point, as p *= m and
// as m * p, our batch TransformPoints, and GLM's mat4 * vec4(p, 1) loop. The matrix changes from
// one pass to the next. The loops run over the arrays' data pointers, held in locals as a mesh
// loop holds them: through the vectors of a static object, Clang reloads the pointer after every
// store, which would time that rather than the products.
constexpr int kPoints = 100000;

// Inputs and results for both sides. The three point benchmarks share one instance, so they may
// write to the out arrays only; changing in would give a later benchmark other data than its peer.
struct Points {
  std::vector<CVector3> in, out;
  std::vector<glm::vec3> glmIn, glmOut;

  Points() : in(kPoints), out(kPoints), glmIn(kPoints), glmOut(kPoints) {
    std::mt19937 engine(13);
    auto uniform = [&](float lo, float hi) {
      return static_cast<float>(lo + (hi - lo) * (engine() / 4294967296.0));
    };
    for (int i = 0; i < kPoints; ++i) {
      in[i] = CVector3(uniform(-100, 100), uniform(-100, 100), uniform(-100, 100));
      glmIn[i] = glm::vec3(in[i].x, in[i].y, in[i].z);
    }
  }
};

Points& GetPoints() {
  static Points points;
  return points;
}

void BM_TransformPointsEach_Vorn(benchmark::State& state) {
  Points& points = GetPoints();
  const Inputs& in = GetInputs();
  int i = 0;
  for (auto _ : state) {
    const CMatrix4& m = in.matrices[i];
    const CVector3* source = points.in.data();
    CVector3* target = points.out.data();
    for (int k = 0; k < kPoints; ++k) {
      CVector3 p = source[k];
      p *= m;
      target[k] = p;
    }
    benchmark::DoNotOptimize(points.out.data());
    benchmark::ClobberMemory();
    i = (i + 1) & (kInputs - 1);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
void BM_TransformPointsProduct_Vorn(benchmark::State& state) {
  Points& points = GetPoints();
  const Inputs& in = GetInputs();
  int i = 0;
  for (auto _ : state) {
    const CMatrix4& m = in.matrices[i];
    const CVector3* source = points.in.data();
    CVector3* target = points.out.data();
    for (int k = 0; k < kPoints; ++k) target[k] = m * source[k];
    benchmark::DoNotOptimize(points.out.data());
    benchmark::ClobberMemory();
    i = (i + 1) & (kInputs - 1);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
void BM_TransformPoints_Glm(benchmark::State& state) {
  Points& points = GetPoints();
  const Inputs& in = GetInputs();
  int i = 0;
  for (auto _ : state) {
    const glm::mat4& m = in.glmMatrices[i];
    const glm::vec3* source = points.glmIn.data();
    glm::vec3* target = points.glmOut.data();
    for (int k = 0; k < kPoints; ++k) target[k] = glm::vec3(m * glm::vec4(source[k], 1.0f));
    benchmark::DoNotOptimize(points.glmOut.data());
    benchmark::ClobberMemory();
    i = (i + 1) & (kInputs - 1);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
void BM_TransformPoints_Vorn(benchmark::State& state) {
  Points& points = GetPoints();
  const Inputs& in = GetInputs();
  int i = 0;
  for (auto _ : state) {
    TransformPoints(in.matrices[i], points.in.data(), points.out.data(), kPoints);
    benchmark::DoNotOptimize(points.out.data());
    benchmark::ClobberMemory();
    i = (i + 1) & (kInputs - 1);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_TransformPointsEach_Vorn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TransformPointsProduct_Vorn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TransformPoints_Vorn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TransformPoints_Glm)->Unit(benchmark::kMicrosecond);

// The same with homogeneous vectors: M * v, w included.
struct Vectors {
  std::vector<CVector4> in, out;
  std::vector<glm::vec4> glmIn, glmOut;

  Vectors() : in(kPoints), out(kPoints), glmIn(kPoints), glmOut(kPoints) {
    std::mt19937 engine(17);
    auto uniform = [&](float lo, float hi) {
      return static_cast<float>(lo + (hi - lo) * (engine() / 4294967296.0));
    };
    for (int i = 0; i < kPoints; ++i) {
      // A w between -2 and 2 makes the translation count by a different amount for each vector, so
      // the w of the input cannot be taken as 1.
      in[i] = CVector4(uniform(-100, 100), uniform(-100, 100), uniform(-100, 100), uniform(-2, 2));
      glmIn[i] = glm::vec4(in[i].x, in[i].y, in[i].z, in[i].w);
    }
  }
};

Vectors& GetVectors() {
  static Vectors vectors;
  return vectors;
}

void BM_TransformVectorsEach_Vorn(benchmark::State& state) {
  Vectors& vectors = GetVectors();
  const Inputs& in = GetInputs();
  int i = 0;
  for (auto _ : state) {
    const CMatrix4& m = in.matrices[i];
    const CVector4* source = vectors.in.data();
    CVector4* target = vectors.out.data();
    for (int k = 0; k < kPoints; ++k) {
      CVector4 v = source[k];
      v *= m;
      target[k] = v;
    }
    benchmark::DoNotOptimize(vectors.out.data());
    benchmark::ClobberMemory();
    i = (i + 1) & (kInputs - 1);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
void BM_TransformVectorsProduct_Vorn(benchmark::State& state) {
  Vectors& vectors = GetVectors();
  const Inputs& in = GetInputs();
  int i = 0;
  for (auto _ : state) {
    const CMatrix4& m = in.matrices[i];
    const CVector4* source = vectors.in.data();
    CVector4* target = vectors.out.data();
    for (int k = 0; k < kPoints; ++k) target[k] = m * source[k];
    benchmark::DoNotOptimize(vectors.out.data());
    benchmark::ClobberMemory();
    i = (i + 1) & (kInputs - 1);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
void BM_TransformVectors_Vorn(benchmark::State& state) {
  Vectors& vectors = GetVectors();
  const Inputs& in = GetInputs();
  int i = 0;
  for (auto _ : state) {
    TransformVectors(in.matrices[i], vectors.in.data(), vectors.out.data(), kPoints);
    benchmark::DoNotOptimize(vectors.out.data());
    benchmark::ClobberMemory();
    i = (i + 1) & (kInputs - 1);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
void BM_TransformVectors_Glm(benchmark::State& state) {
  Vectors& vectors = GetVectors();
  const Inputs& in = GetInputs();
  int i = 0;
  for (auto _ : state) {
    const glm::mat4& m = in.glmMatrices[i];
    const glm::vec4* source = vectors.glmIn.data();
    glm::vec4* target = vectors.glmOut.data();
    for (int k = 0; k < kPoints; ++k) target[k] = m * source[k];
    benchmark::DoNotOptimize(vectors.glmOut.data());
    benchmark::ClobberMemory();
    i = (i + 1) & (kInputs - 1);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_TransformVectorsEach_Vorn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TransformVectorsProduct_Vorn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TransformVectors_Vorn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TransformVectors_Glm)->Unit(benchmark::kMicrosecond);

// One million placed boxes in front of, around and behind a view frustum.
constexpr int kBoxes = 1 << 20;

// Each box has a placement matrix and two opposite corners in its own space, held once in our
// types and once in GLM's.
struct Boxes {
  CFrustum frustum;
  VornTest::GlmFrustum glmFrustum;
  std::vector<CMatrix4> placements;
  std::vector<CVector3> low, high;
  std::vector<glm::mat4> glmPlacements;
  std::vector<glm::vec3> glmLow, glmHigh;

  Boxes()
      : placements(kBoxes), low(kBoxes), high(kBoxes), glmPlacements(kBoxes), glmLow(kBoxes),
        glmHigh(kBoxes) {
    frustum.Generate(30, 16.0f / 9.0f, 0.5f, 500);
    // The planes are copied, not derived a second time, so both sides test against identical
    // numbers. This relies on the two plane arrays having the same layout.
    std::memcpy(static_cast<void*>(glmFrustum.planes), frustum.planes, sizeof frustum.planes);
    std::mt19937 engine(11);
    auto uniform = [&](float lo, float hi) {
      return static_cast<float>(lo + (hi - lo) * (engine() / 4294967296.0));
    };
    for (int i = 0; i < kBoxes; ++i) {
      CMatrix4 m;
      m.RotateYXZMatrix(uniform(-3, 3), uniform(-3, 3), uniform(-3, 3));
      m = MatrixMult(m, ScaleMatrix(uniform(0.5f, 10)));
      m.SetTrans(uniform(-600, 600), uniform(-400, 400), uniform(-600, 100));
      placements[i] = m;
      glmPlacements[i] = ToGlm(m);
      // low is drawn from -1 to 0 and high from 0 to 1, so low never exceeds high on any axis and
      // no box is inside out.
      low[i] = CVector3(uniform(-1, 0), uniform(-1, 0), uniform(-1, 0));
      high[i] = CVector3(uniform(0, 1), uniform(0, 1), uniform(0, 1));
      glmLow[i] = glm::vec3(low[i].x, low[i].y, low[i].z);
      glmHigh[i] = glm::vec3(high[i].x, high[i].y, high[i].z);
    }
  }
};

const Boxes& GetBoxes() {
  static const Boxes boxes;
  return boxes;
}

void BM_IsVisibleOBB_Vorn(benchmark::State& state) {
  const Boxes& boxes = GetBoxes();
  // The frustum takes its corners by non-const reference.
  std::vector<CVector3> low = boxes.low, high = boxes.high;
  // Adds up over all passes; dividing by the iterations at the end gives the boxes found in one
  // pass. The GLM twin reports the same counter, so a difference between the two shows that the
  // tests disagree.
  int64_t visible = 0;
  for (auto _ : state) {
    for (int i = 0; i < kBoxes; ++i)
      visible += boxes.frustum.IsVisibleOBB(boxes.placements[i], low[i], high[i]);
    benchmark::DoNotOptimize(visible);
  }
  state.SetItemsProcessed(state.iterations() * kBoxes);
  state.counters["visible"] = static_cast<double>(visible) / state.iterations();
}
void BM_IsVisibleOBB_Glm(benchmark::State& state) {
  const Boxes& boxes = GetBoxes();
  int64_t visible = 0;
  for (auto _ : state) {
    for (int i = 0; i < kBoxes; ++i)
      visible += VornTest::GlmIsVisibleOBB(boxes.glmFrustum, boxes.glmPlacements[i],
                                           boxes.glmLow[i], boxes.glmHigh[i]);
    benchmark::DoNotOptimize(visible);
  }
  state.SetItemsProcessed(state.iterations() * kBoxes);
  state.counters["visible"] = static_cast<double>(visible) / state.iterations();
}
BENCHMARK(BM_IsVisibleOBB_Vorn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IsVisibleOBB_Glm)->Unit(benchmark::kMillisecond);

// Prints the usual console output, then the Vorn / GLM ratio of the CPU times of every pair: of
// the medians when the benchmarks were repeated, of the single runs otherwise. On a busy machine
// run with --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true, so that both
// sides of a pair see the same disturbances.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string name = run.run_name.function_name;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        m_medians[name] = run.GetAdjustedCPUTime();
      else if (run.run_type == Run::RT_Iteration)
        m_singles[name] = run.GetAdjustedCPUTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const std::map<std::string, double>& times = m_medians.empty() ? m_singles : m_medians;
    std::printf("\nVorn / peer CPU time (%s)\n", m_medians.empty() ? "single runs" : "medians");
    std::printf("  %-24s %6s %6s %6s\n", "", "GLM", "libm", "batch");
    for (const auto& [name, time] : times) {
      const std::string suffix = "_Vorn";
      if (name.size() <= suffix.size() + 3 ||
          name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        continue;
      const std::string stem = name.substr(0, name.size() - suffix.size());
      const std::string peer = PeerStem(stem);
      std::printf("  %-24s %6s %6s %6s\n", stem.substr(3).c_str(),
                  Ratio(times, time, peer + "_Glm").c_str(),
                  Ratio(times, time, peer + "_Libm").c_str(),
                  peer == stem ? "-" : Ratio(times, time, peer + "_Vorn").c_str());
    }
  }

private:
  // BM_<Op>Each_Vorn and BM_<Op>Product_Vorn, the same work done one element at a time (with
  // *= and with the binary operator), are measured against the peers of BM_<Op>_Vorn, and
  // against BM_<Op>_Vorn itself (the batch column).
  static std::string PeerStem(const std::string& stem) {
    for (const std::string tail : {"Each", "Product"})
      if (stem.size() > tail.size() &&
          stem.compare(stem.size() - tail.size(), tail.size(), tail) == 0)
        return stem.substr(0, stem.size() - tail.size());
    return stem;
  }
  static std::string Ratio(const std::map<std::string, double>& times, double time,
                           const std::string& peerName) {
    const auto peer = times.find(peerName);
    if (peer == times.end() || peer->second <= 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", time / peer->second);
    return text;
  }

  // CPU times by function name, filled by ReportRuns during the runs and read by Finalize after
  // them.
  std::map<std::string, double> m_medians, m_singles;
};

} // namespace

int main(int argc, char** argv) {
  // Takes the library's own flags out of argv, so what remains can be reported as unrecognized;
  // the order of these two calls matters.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  // Passing the reporter in is what adds the table: the library calls its ReportRuns as results
  // arrive and its Finalize at the end.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
