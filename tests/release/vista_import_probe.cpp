// A program that imports GetTickCount64, which Windows XP lacks: the import check's proof
// that it still catches a Vista function (tests/release/CMakeLists.txt). Never run.
#include <windows.h>

int main() { return static_cast<int>(GetTickCount64() & 1); }
