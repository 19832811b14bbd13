// The text forms of the math types for std::ostream.
#include <VornCore/geometry.h>
#include <VornCore/keys.h>
#include <VornCore/matrix.h>
#include <VornCore/prs.h>
#include <VornCore/quaternion.h>
#include <VornCore/vector.h>

#include <ostream>
#include <sstream>

namespace VornCore {
namespace {

// The parts of one value in parentheses, separated by ", ".
template <class First, class... More>
void Group(std::ostream& s, const First& first, const More&... more);

// Part writes one element: a number goes straight to the stream, while a compound value calls
// Group, which calls Part again for its members, so nesting in the data becomes nested
// parentheses. Argument-dependent lookup does not reach into an unnamed namespace, so an overload
// for a new type must be declared above the templates below, or they will not find it.
void Part(std::ostream& s, float v) { s << v; }
void Part(std::ostream& s, int32_t v) { s << v; }
void Part(std::ostream& s, const CVector3& v) { Group(s, v.x, v.y, v.z); }
void Part(std::ostream& s, const CVector4& v) { Group(s, v.x, v.y, v.z, v.w); }
void Part(std::ostream& s, const CQuat& q) { Group(s, q.x, q.y, q.z, q.w); }
// Taking the array by reference keeps its length in the type, so an array of another length does
// not match this overload.
void Part(std::ostream& s, const float (&params)[5]) {
  Group(s, params[0], params[1], params[2], params[3], params[4]);
}
void Part(std::ostream& s, const CPlane& p) { Group(s, p.normal, p.d); }

// Ends the recursion of the template below once no parts are left, and has to be declared before
// it to be found.
void Rest(std::ostream&) {}

template <class First, class... More>
void Rest(std::ostream& s, const First& first, const More&... more) {
  // The separator goes before each part after the first, so none trails: for 1, 2, 3 Group writes
  // "(1", Rest adds ", 2" and ", 3", and Group closes the parenthesis.
  s << ", ";
  Part(s, first);
  Rest(s, more...);
}

template <class First, class... More>
void Group(std::ostream& s, const First& first, const More&... more) {
  s << '(';
  Part(s, first);
  Rest(s, more...);
  s << ')';
}

// The whole text is made in a stream of its own that takes out's flags, precision and locale, and
// goes to out in one piece, so that a width set on out pads the whole value rather than its first
// number (as std::complex does).
template <class... Parts> std::ostream& Write(std::ostream& out, const Parts&... parts) {
  std::ostringstream text;
  // Width and fill are not among the flags, so the new stream starts with width 0 and the numbers
  // inside are not padded.
  text.flags(out.flags());
  text.imbue(out.getloc());
  text.precision(out.precision());
  Group(text, parts...);
  // Inserting the string applies out's width and fill, then resets the width to 0: at width 10,
  // "(1, 2)" gets four fill characters.
  return out << text.str();
}

} // namespace

std::ostream& operator<<(std::ostream& out, const CVector2& v) { return Write(out, v.x, v.y); }
std::ostream& operator<<(std::ostream& out, const CVector2i& v) { return Write(out, v.x, v.y); }
std::ostream& operator<<(std::ostream& out, const CVector3& v) { return Write(out, v.x, v.y, v.z); }
std::ostream& operator<<(std::ostream& out, const CVector3i& v) {
  return Write(out, v.x, v.y, v.z);
}
std::ostream& operator<<(std::ostream& out, const CVector4& v) {
  return Write(out, v.x, v.y, v.z, v.w);
}
std::ostream& operator<<(std::ostream& out, const CVector4i& v) {
  return Write(out, v.x, v.y, v.z, v.w);
}
std::ostream& operator<<(std::ostream& out, const CUV& uv) { return Write(out, uv.u, uv.v); }

std::ostream& operator<<(std::ostream& out, const CQuat& q) {
  return Write(out, q.x, q.y, q.z, q.w);
}

std::ostream& operator<<(std::ostream& out, const CMatrix4& m) {
  // Rows, as the 16-float constructor takes them.
  const CVector4 rows[4] = {m.GetLine(0), m.GetLine(1), m.GetLine(2), m.GetLine(3)};
  // Each row is a nested group, so the elements m[12], m[13] and m[14] appear as the last numbers
  // of the first three rows.
  return Write(out, rows[0], rows[1], rows[2], rows[3]);
}

std::ostream& operator<<(std::ostream& out, const CPlane& plane) {
  return Write(out, plane.normal, plane.d);
}
std::ostream& operator<<(std::ostream& out, const CRay& ray) {
  return Write(out, ray.origin, ray.dir);
}
std::ostream& operator<<(std::ostream& out, const CFrustum& frustum) {
  const CPlane* p = frustum.planes;
  return Write(out, p[0], p[1], p[2], p[3], p[4], p[5]);
}

std::ostream& operator<<(std::ostream& out, const CPRS& prs) {
  return Write(out, prs.pos, prs.ang, prs.scale);
}

std::ostream& operator<<(std::ostream& out, const KeyFloat& key) {
  return Write(out, key.time, key.value, key.params, key.inTangent, key.outTangent);
}
std::ostream& operator<<(std::ostream& out, const KeyVector3& key) {
  return Write(out, key.time, key.value, key.params, key.inTangent, key.outTangent);
}
std::ostream& operator<<(std::ostream& out, const KeyVector4& key) {
  return Write(out, key.time, key.value, key.params, key.inTangent, key.outTangent);
}
std::ostream& operator<<(std::ostream& out, const KeyQuat& key) {
  // This key's text ends after the five parameters, with no tangents.
  return Write(out, key.time, key.value, key.params);
}
std::ostream& operator<<(std::ostream& out, const KeyScale& key) {
  // The orientation comes before the parameters, which makes them the fourth element here and not
  // the third as in the other keys.
  return Write(out, key.time, key.value, key.orientation, key.params, key.inTangent,
               key.outTangent);
}

} // namespace VornCore
