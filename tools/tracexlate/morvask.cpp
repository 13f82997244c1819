// morvask: lists a trace file of the first format (11-byte record headers).
#include <cstdio>

#include "tools/tracexlate/tracexlate.h"

int main(int argc, char** argv) {
  return kiptel::tracexlate::RunTranslator(kiptel::tracexlate::MorvaskVariant(), argc, argv, stdout, stderr);
}
