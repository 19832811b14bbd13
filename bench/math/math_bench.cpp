// VornCore math beside GLM: each BM_<Op>_Vorn has a BM_<Op>_Glm twin doing the same work, and
// the program ends with a table of the time ratios Vorn / GLM.
//
// Both sides are compiled without contraction into fused multiply-adds (as the library is), so
// the comparison is of the same arithmetic. Our functions are called out of line through the
// shared library; GLM's are inlined into the loop.
#define GLM_ENABLE_EXPERIMENTAL
#include "math/glm_frustum.h"

#include <VornCore/VornCore.h>

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/euler_angles.hpp>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace VornCore;

namespace {

glm::mat4 ToGlm(const CMatrix4& m) {
  glm::mat4 g;
  std::memcpy(static_cast<void*>(&g), m.m, sizeof g);
  return g;
}

// A few well-conditioned transforms to work on; the loops cycle through them so that no result
// can be computed once and reused.
constexpr int kInputs = 64;

struct Inputs {
  CMatrix4 matrices[kInputs];
  glm::mat4 glmMatrices[kInputs];
  CVector4 vectors[kInputs];
  glm::vec4 glmVectors[kInputs];
  CQuat quats[kInputs];
  glm::quat glmQuats[kInputs];
  float angles[kInputs][3];

  Inputs() {
    std::mt19937 engine(7);
    auto uniform = [&](float lo, float hi) {
      return static_cast<float>(lo + (hi - lo) * (engine() / 4294967296.0));
    };
    for (int i = 0; i < kInputs; ++i) {
      CMatrix4 m;
      m.RotateYXZMatrix(uniform(-3, 3), uniform(-3, 3), uniform(-3, 3));
      m = MatrixMult(m, ScaleMatrix(uniform(0.5f, 2), uniform(0.5f, 2), uniform(0.5f, 2)));
      m.SetTrans(uniform(-10, 10), uniform(-10, 10), uniform(-10, 10));
      m(3, 0) = uniform(-0.1f, 0.1f); // not affine, so that nothing can be skipped
      matrices[i] = m;
      glmMatrices[i] = ToGlm(m);
      vectors[i] = CVector4(uniform(-5, 5), uniform(-5, 5), uniform(-5, 5), 1);
      glmVectors[i] = glm::vec4(vectors[i].x, vectors[i].y, vectors[i].z, vectors[i].w);
      quats[i] = AngToQuat(CVector3(uniform(-180, 180), uniform(-90, 90), uniform(-180, 180)));
      glmQuats[i] = glm::quat(quats[i].w, quats[i].x, quats[i].y, quats[i].z);
      for (float& a : angles[i]) a = uniform(-3, 3);
    }
  }
};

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

// One million placed boxes in front of, around and behind a view frustum.
constexpr int kBoxes = 1 << 20;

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
    std::printf("\nVorn / GLM CPU time (%s)\n", m_medians.empty() ? "single runs" : "medians");
    for (const auto& [name, time] : times) {
      const std::string suffix = "_Vorn";
      if (name.size() <= suffix.size() + 3 ||
          name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        continue;
      const std::string stem = name.substr(0, name.size() - suffix.size());
      const auto peer = times.find(stem + "_Glm");
      if (peer == times.end() || peer->second <= 0) continue;
      std::printf("  %-20s %6.2f\n", stem.substr(3).c_str(), time / peer->second);
    }
  }

private:
  std::map<std::string, double> m_medians, m_singles;
};

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
