// Animation keys: one keyframe of a track each, by the type of the animated value.
//
//   KeyFloat    time, value (float),    params[5], inTangent (float),    outTangent (float)
//   KeyVector3  time, value (CVector3), params[5], inTangent (CVector3), outTangent (CVector3)
//   KeyVector4  time, value (CVector4), params[5], inTangent (CVector3), outTangent (CVector3)
//   KeyQuat     time, value (CQuat),    params[5]                          (no tangents)
//   KeyScale    time, value (CVector3 scale factors), orientation (CQuat of the scale axes),
//               params[5], inTangent (CVector3), outTangent (CVector3)
//
// The library only defines, copies and compares keys; the code that interpolates a track gives
// params and the tangents their meaning. Note that the tangents of KeyVector4 have three
// components, and that a default key is all zeros: its quaternion is (0, 0, 0, 0), its scale
// (0, 0, 0), not the identity.
//
// Equality is exact, field by field in this order, time first: keys are equal only when all their
// components are, except that 0.0 equals -0.0 and a NaN makes a key unequal even to itself. So an
// orientation of (0, 0, 0, 1) differs from (0, 0, 0, -1), though both describe the same rotation.
#pragma once

#include <VornCore/export.h>
#include <VornCore/quaternion.h>
#include <VornCore/vector.h>

#include <cstdint>

namespace VornCore {

namespace detail {
inline bool ParamsEqual(const float (&a)[5], const float (&b)[5]) {
  for (int i = 0; i < 5; ++i)
    if (!(a[i] == b[i])) return false;
  return true;
}
} // namespace detail

class VORN_CORE_API KeyFloat {
public:
  int32_t time;
  float value;
  float params[5];
  float inTangent;
  float outTangent;

  constexpr KeyFloat() : time(0), value(0.0f), params{}, inTangent(0.0f), outTangent(0.0f) {}
  KeyFloat(const KeyFloat&) = default;
  KeyFloat& operator=(const KeyFloat&) = default;
  ~KeyFloat() = default;

  bool operator==(const KeyFloat& o) const {
    return time == o.time && value == o.value && detail::ParamsEqual(params, o.params) &&
           inTangent == o.inTangent && outTangent == o.outTangent;
  }
};

class VORN_CORE_API KeyVector3 {
public:
  int32_t time;
  CVector3 value;
  float params[5];
  CVector3 inTangent;
  CVector3 outTangent;

  constexpr KeyVector3() : time(0), value(), params{}, inTangent(), outTangent() {}
  KeyVector3(const KeyVector3&) = default;
  KeyVector3& operator=(const KeyVector3&) = default;
  ~KeyVector3() = default;

  bool operator==(const KeyVector3& o) const {
    return time == o.time && value == o.value && detail::ParamsEqual(params, o.params) &&
           inTangent == o.inTangent && outTangent == o.outTangent;
  }
};

class VORN_CORE_API KeyVector4 {
public:
  int32_t time;
  CVector4 value;
  float params[5];
  CVector3 inTangent;
  CVector3 outTangent;

  constexpr KeyVector4() : time(0), value(), params{}, inTangent(), outTangent() {}
  KeyVector4(const KeyVector4&) = default;
  KeyVector4& operator=(const KeyVector4&) = default;
  ~KeyVector4() = default;

  bool operator==(const KeyVector4& o) const {
    return time == o.time && value == o.value && detail::ParamsEqual(params, o.params) &&
           inTangent == o.inTangent && outTangent == o.outTangent;
  }
};

class VORN_CORE_API KeyQuat {
public:
  int32_t time;
  CQuat value;
  float params[5];

  constexpr KeyQuat() : time(0), value(), params{} {}
  KeyQuat(const KeyQuat&) = default;
  KeyQuat& operator=(const KeyQuat&) = default;
  ~KeyQuat() = default;

  bool operator==(const KeyQuat& o) const {
    return time == o.time && value == o.value && detail::ParamsEqual(params, o.params);
  }
};

class VORN_CORE_API KeyScale {
public:
  int32_t time;
  CVector3 value;
  CQuat orientation;
  float params[5];
  CVector3 inTangent;
  CVector3 outTangent;

  constexpr KeyScale() : time(0), value(), orientation(), params{}, inTangent(), outTangent() {}
  KeyScale(const KeyScale&) = default;
  KeyScale& operator=(const KeyScale&) = default;
  ~KeyScale() = default;

  bool operator==(const KeyScale& o) const {
    return time == o.time && value == o.value && orientation == o.orientation &&
           detail::ParamsEqual(params, o.params) && inTangent == o.inTangent &&
           outTangent == o.outTangent;
  }
};

// Text forms: the fields in member order, parenthesised and separated by ", ", vectors and
// params nested, e.g. "(10, 1.5, (0, 0, 0, 0, 0), 0, 0)" for a KeyFloat; numbers with the stream's
// flags, precision and locale; a width applies to the whole text.
VORN_CORE_API std::ostream& operator<<(std::ostream& out, const KeyFloat& key);
VORN_CORE_API std::ostream& operator<<(std::ostream& out, const KeyVector3& key);
VORN_CORE_API std::ostream& operator<<(std::ostream& out, const KeyVector4& key);
VORN_CORE_API std::ostream& operator<<(std::ostream& out, const KeyQuat& key);
VORN_CORE_API std::ostream& operator<<(std::ostream& out, const KeyScale& key);

static_assert(sizeof(KeyFloat) == 36 && detail::IsPlainValue<KeyFloat>(), "KeyFloat: 9 words");
static_assert(offsetof(KeyFloat, value) == 4 && offsetof(KeyFloat, params) == 8 &&
                  offsetof(KeyFloat, inTangent) == 28 && offsetof(KeyFloat, outTangent) == 32,
              "KeyFloat fields in order");
static_assert(sizeof(KeyVector3) == 60 && detail::IsPlainValue<KeyVector3>(), "KeyVector3");
static_assert(offsetof(KeyVector3, value) == 4 && offsetof(KeyVector3, params) == 16 &&
                  offsetof(KeyVector3, inTangent) == 36 && offsetof(KeyVector3, outTangent) == 48,
              "KeyVector3 fields in order");
static_assert(sizeof(KeyVector4) == 64 && detail::IsPlainValue<KeyVector4>(), "KeyVector4");
static_assert(offsetof(KeyVector4, value) == 4 && offsetof(KeyVector4, params) == 20 &&
                  offsetof(KeyVector4, inTangent) == 40 && offsetof(KeyVector4, outTangent) == 52,
              "KeyVector4 fields in order");
static_assert(sizeof(KeyQuat) == 40 && detail::IsPlainValue<KeyQuat>(), "KeyQuat");
static_assert(offsetof(KeyQuat, value) == 4 && offsetof(KeyQuat, params) == 20,
              "KeyQuat fields in order");
static_assert(sizeof(KeyScale) == 76 && detail::IsPlainValue<KeyScale>(), "KeyScale");
static_assert(offsetof(KeyScale, value) == 4 && offsetof(KeyScale, orientation) == 16 &&
                  offsetof(KeyScale, params) == 32 && offsetof(KeyScale, inTangent) == 52 &&
                  offsetof(KeyScale, outTangent) == 64,
              "KeyScale fields in order");

} // namespace VornCore
