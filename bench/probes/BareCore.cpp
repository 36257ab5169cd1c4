// The limit for vmb's start-up: a minimal QtCore program that reads its arguments and ends.
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::printf("%d\n", int(QCoreApplication::arguments().size()));
  return 0;
}
