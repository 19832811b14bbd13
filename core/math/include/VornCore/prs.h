// CPRS: the transform of a placed object, as a position, three rotation angles in degrees and a
// scale per axis, with its full matrix and its rotation-only matrix built on demand.
//
// A point p of the object maps to R * (S * p) + pos: the scale acts first, then the rotation
// R = Ry(ang.y) * Rx(ang.x) * Rz(ang.z), then the translation (column vectors, as CMatrix4).
//
// The matrices are rebuilt lazily: every setter, adder, move and turn only marks them out of date,
// and the next GetMatrix/GetRotMatrix (or CreateMatrix) rebuilds both, once. Writing through the
// references of GetPos/GetAng/GetScale does NOT mark them out of date: follow such a write with a
// setter (SetAng with the same angles will do) before reading the matrices again.
//
// The hand side records whether the scale mirrors the object (an odd number of negative factors);
// it is recomputed by the scale setters and adders only. A zero factor counts as not mirrored.
//
// A plain value: no base class, no virtual function; copies copy every field, matrices included.
#pragma once

#include <VornCore/export.h>
#include <VornCore/matrix.h>
#include <VornCore/vector.h>

#include <cstdint>

namespace VornCore {

enum HAND_SIDE : int32_t {
  HAND_SIDE_DIRECT = 1,
  HAND_SIDE_MIRRORED = -1,
};

class VORN_CORE_API CPRS {
public:
  CVector3 pos;
  // Degrees, about X, Y and Z; never wrapped into a range.
  CVector3 ang;
  CVector3 scale;
  // True while matrix and rotMatrix no longer match pos, ang and scale.
  bool dirty;
  // Translation * rotation * scale.
  CMatrix4 matrix;
  CMatrix4 rotMatrix;
  HAND_SIDE handSide;

  // Position and angles 0, scale 1, both matrices the identity, out of date, not mirrored.
  constexpr CPRS()
      : pos(), ang(), scale(1.0f, 1.0f, 1.0f), dirty(true), matrix(), rotMatrix(),
        handSide(HAND_SIDE_DIRECT) {}
  CPRS(const CPRS&) = default;
  CPRS& operator=(const CPRS&) = default;
  ~CPRS() = default;

  // Direct access to the fields: writing through these marks nothing out of date.
  CVector3& GetPos() { return pos; }
  CVector3& GetAng() { return ang; }
  CVector3& GetScale() { return scale; }

  void SetPos(float x, float y, float z);
  void SetPos(CVector3 p);
  void SetAng(float x, float y, float z);
  void SetAng(const CVector3& a);
  void SetScale(float x, float y, float z);
  void SetScale(const CVector3& s);
  void SetScale(float s);
  void AddPos(float x, float y, float z);
  void AddPos(CVector3 d);
  void AddAng(float x, float y, float z);
  void AddAng(const CVector3& d);
  void AddScale(float x, float y, float z);
  void AddScale(const CVector3& d);
  // Adds s to each of the three factors.
  void AddScale(float s);

  // Rebuilds both matrices if they are out of date; otherwise does nothing.
  void CreateMatrix();
  CMatrix4& GetMatrix() {
    CreateMatrix();
    return matrix;
  }
  CMatrix4& GetRotMatrix() {
    CreateMatrix();
    return rotMatrix;
  }
  HAND_SIDE GetHandSide() const { return handSide; }

  // Moves by d expressed in the object's rotated axes; the scale is not applied.
  void MoveInSelfAxis(const CVector3& d);
  // Turns by the angles d (degrees) about the object's own axes, after its current rotation. The
  // new angles are those GetAnglesYXZ extracts, so they come back normalised to its ranges.
  void RotateInSelfAxis(const CVector3& d);

private:
  void UpdateHandSide();
};

// "((pos), (ang), (scale))": the three values the matrices are built from (the matrices, the
// flag and the hand side follow from them); numbers with the stream's flags, precision and
// locale; a width applies to the whole text.
VORN_CORE_API std::ostream& operator<<(std::ostream& out, const CPRS& prs);

static_assert(sizeof(HAND_SIDE) == 4, "HAND_SIDE is a 32-bit enumeration");
static_assert(std::is_trivially_copyable<CPRS>::value, "CPRS is copied as raw bytes");
static_assert(std::is_standard_layout<CPRS>::value, "CPRS fields lie in declaration order");
static_assert(offsetof(CPRS, pos) == 0 && offsetof(CPRS, ang) == 12 &&
                  offsetof(CPRS, scale) == 24 && offsetof(CPRS, dirty) == 36 &&
                  offsetof(CPRS, matrix) == 40 && offsetof(CPRS, rotMatrix) == 104 &&
                  offsetof(CPRS, handSide) == 168 && sizeof(CPRS) == 172,
              "CPRS fields in order: pos, ang, scale, dirty, matrix, rotMatrix, handSide");

} // namespace VornCore
