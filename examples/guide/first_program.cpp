// A first program: links Vorn::Core, writes to the log, builds a name, keeps names in an array and
// moves a point with a matrix.
#include <VornCore/VornCore.h>

#include <cstdio>

using namespace VornCore;

int main() {
  // An unattended program: errors and warnings go to the log only, never to a message box.
  DisableMessageBoxOnCriticalLog();
  // The library opened "Vorn.log" in the current directory when the program started.
  Log("first program started\n");

  String name("Crate");
  name += '.';
  name += 7; // numbers are appended as printf writes them: "Crate.7"

  Array<String> names;
  names.Add(name).Add("Lamp").Add("Camera");
  int lamp = names.Find("LAMP"); // 1: String equality ignores the case of ASCII letters

  CMatrix4 move; // a default matrix is the identity
  move.TranslateMatrix(0.0f, 0.0f, -5.0f);
  CVector3 point(1.0f, 2.0f, 3.0f);
  point *= move; // the vector as a point: (1, 2, -2)

  std::printf("%s, %d names, \"LAMP\" found at %d\n", name.Get(), names.Size(), lamp);
  std::printf("moved point: (%g, %g, %g)\n", point.x, point.y, point.z);
  Log("first program done\n");
  return lamp == 1 && point.z == -2.0f ? 0 : 1;
}
