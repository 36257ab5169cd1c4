// The limit for vmb info on large files: a minimal QtCore program, started as vmb is, that
// takes each file given with one of the bare floors of a walk (--mapped: the mapped header
// walk; --read: a plain read of the whole file) and prints the sections or the bytes it met.
#include <QCoreApplication>
#include <cstdio>
#include <cstring>

#include "bench/BareWalk.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) return 2;
  const bool mapped = std::strcmp(argv[1], "--mapped") == 0;
  long long met = 0;
  for (int i = 2; i < argc; ++i)
    met += mapped ? (long long)vmb::bench::MappedWalk(argv[i]) : vmb::bench::PlainRead(argv[i]);
  std::printf("%lld\n", met);
  return 0;
}
