// The program's entry: hands the command line to run() and exits with its code.
#include <cstdio>

int main(int, char**) {
  std::fputs("wizard: the window is not built yet\n", stderr);
  return 1;
}
